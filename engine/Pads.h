// Pads.h - the game controllers SDL reports: opened as they attach, given the
// lowest free number, their buttons and axes passed to the input, closed as
// they go.
#ifndef ORLITH_PADS_H
#define ORLITH_PADS_H

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>

namespace olt {

class Input;

class Pads {
public:
    Pads() = default;
    ~Pads() { stop(); }
    Pads(const Pads&) = delete;
    Pads& operator=(const Pads&) = delete;

    // Starts SDL's controller support; without it the game runs with none,
    // after one line saying why.
    void start();
    // Closes every controller, quietly: the engine is going.
    void stop();
    // True when the event was a controller's or a joystick's.
    bool handle(const SDL_Event& event, Input& input);

private:
    void attach(int deviceIndex, Input& input);
    // The number of the controller with this SDL instance, or -1.
    int numberOf(SDL_JoystickID instance) const;

    bool started_ = false;
    std::array<SDL_GameController*, 8> open_{};
    std::array<SDL_JoystickID, 8> instance_{};
};

}  // namespace olt

#endif
