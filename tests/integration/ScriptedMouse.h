// ScriptedMouse.h - the mouse part of the engine's ORLITH_INPUT script
// ("frame N", "move X Y", "down B", "up B", "#" comments), read by the
// reference program so it can give CEGUI the same input, frame by frame, as
// the engine gives the demo.
#ifndef ORLITH_TESTS_INTEGRATION_SCRIPTEDMOUSE_H
#define ORLITH_TESTS_INTEGRATION_SCRIPTEDMOUSE_H

#include <string>
#include <vector>

class ScriptedMouse {
public:
    // False with the file, line and fault in `error`; other commands of the
    // engine's script are refused, since the reference would not replay them.
    bool load(const std::string& path, std::string& error);

    // Plays the events of `frame` (1 is the first). Afterwards the position
    // is current and pressed(b)/released(b) tell whether button b (0 left,
    // 1 right, 2 middle) went down/up in this frame.
    void play(int frame);
    float x() const { return m_x; }
    float y() const { return m_y; }
    bool pressed(int button) const { return m_pressed[button]; }
    bool released(int button) const { return m_released[button]; }

private:
    enum class Kind { Move, Down, Up };
    struct Event {
        int frame;
        Kind kind;
        float x, y;
        int button;
    };

    std::vector<Event> m_events;
    std::size_t m_next = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    bool m_pressed[3] = {};
    bool m_released[3] = {};
};

#endif
