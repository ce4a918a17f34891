// InputScript.h - scripted input for headless runs (ORLITH_INPUT): a
// line-based file of per-frame mouse, wheel, key and text events, replayed
// into the engine's input as if the user had made them.
#ifndef ORLITH_INPUT_SCRIPT_H
#define ORLITH_INPUT_SCRIPT_H

#include <istream>
#include <string>
#include <vector>

namespace olt {

class Input;

class InputScript {
public:
    // False after one stderr line naming the file, the line and the fault.
    bool load(const std::string& path);
    bool parse(std::istream& in, const std::string& name);

    // Replays the events of frame `frame` (1 is the first) into input; true
    // when the script closes the window in that frame.
    bool play(int frame, Input& input);
    bool empty() const { return events_.empty(); }

private:
    enum class Kind { Move, Down, Up, Wheel, KeyDown, KeyUp, Text, Close };
    struct Event {
        int frame;
        Kind kind;
        float x, y;
        int value;
        std::string text;
    };

    std::vector<Event> events_;
    std::size_t next_ = 0;
};

}  // namespace olt

#endif
