// InputScript.h - scripted input for headless runs (ORLITH_INPUT): a
// line-based file of per-frame mouse, wheel, key, repeat, text, focus,
// pointer, resize, clipboard, primary selection and game controller events,
// replayed into the engine in their order as if the user had made them.
#ifndef ORLITH_INPUT_SCRIPT_H
#define ORLITH_INPUT_SCRIPT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace olt {

class Input;

class InputScript {
public:
    // Scripts are read whole; a larger file is refused rather than read
    // without end (ORLITH_INPUT=/dev/zero).
    static constexpr std::size_t kMaxBytes = 8u << 20;

    static constexpr int kMaxWindowEdge = 16384;

    enum class Kind {
        Frame, Move, Down, Up, Wheel, KeyDown, KeyUp, Repeat, Text, FocusLost, FocusGained,
        Leave, Enter, Resize, Clipboard, Primary, Close, PadAdd, PadRemove, PadDown, PadUp,
        PadAxis
    };
    // What one command line says. `frame` is the frame it happens in; a
    // Frame command only moves the current frame and is not kept.
    struct Event {
        std::uint64_t frame = 0;
        Kind kind = Kind::Move;
        float x = 0.0f, y = 0.0f;    // Move; x: PadAxis's position
        int value = 0;               // button, wheel units, key code, pad button or axis
        int pad = 0;                 // Pad*: the controller's number
        int count = 0;               // Repeat: how many
        int width = 0, height = 0;   // Resize
        std::string text;            // Text, Clipboard, Primary
    };

    // What a frame's events ask of the window, beyond its input.
    struct WindowActions {
        bool close = false;
        int width = 0, height = 0;              // a new size when width > 0
        const std::string* clipboard = nullptr;  // text for the system clipboard
        const std::string* primary = nullptr;    // and for the primary selection
    };

    // Reads a regular file of at most kMaxBytes. False after one stderr
    // line naming the file (and the line and the fault, for a bad command).
    bool load(const std::string& path);
    // The same for a script already in memory; `name` names it in messages.
    bool parse(std::string_view script, const std::string& name);

    // Replays the events of frame `frame` (1 is the first) into input, in
    // the order of their lines, and returns what they ask of the window (the
    // last of each kind wins).
    WindowActions play(std::uint64_t frame, Input& input);
    // Frame `frame`, not yet played, closes the window.
    bool closesIn(std::uint64_t frame) const;
    bool empty() const { return events_.empty(); }
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
    std::size_t next_ = 0;
    // Controllers whose number a real one had when the script attached it.
    std::array<bool, 8> dropped_{};
};

}  // namespace olt

#endif
