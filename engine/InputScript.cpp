// InputScript.cpp - reading the script, its commands' parsers, and replay.
#include "InputScript.h"

#include "Input.h"
#include "KeyTable.h"
#include "Printable.h"

#include <SDL_gamecontroller.h>
#include <SDL_keyboard.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace olt {

namespace {

using Event = InputScript::Event;
using Kind = InputScript::Kind;

// Far more than any run reaches, and still exact in a long long.
constexpr long long kLastFrame = 1000000000000000000;

// Blanks are the space and the tab. A carriage return is not one, so parse takes off the one
// before a newline itself.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The range comparison works for every char value, where std::isdigit is undefined for negative
// ones.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only the ends of the view move, so the result still points into the caller's characters. A
// string of nothing but blanks gives an empty view.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// What follows the command word on its line.
class Arguments {
public:
    explicit Arguments(std::string_view rest) : rest_(rest) {}

    // The next blank-separated word; "" when none is left.
    std::string_view word() {
        // Leading blanks go first, so a line may be indented and its words may stand several
        // blanks apart.
        rest_ = trimmed(rest_);
        std::size_t end = 0;
        while (end < rest_.size() && !isBlank(rest_[end])) {
            ++end;
        }
        const std::string_view w = rest_.substr(0, end);
        // The blank after the word stays in rest_, where raw() drops exactly one: once "text" is
        // taken from "text  hi", rest_ is "  hi" and raw() gives " hi".
        rest_.remove_prefix(end);
        return w;
    }
    // Everything not yet taken, without blanks around it.
    std::string_view rest() const { return trimmed(rest_); }
    // Everything not yet taken after one separator, exactly as written.
    std::string_view raw() const {
        return !rest_.empty() && isBlank(rest_.front()) ? rest_.substr(1) : rest_;
    }
    bool done() const { return rest().empty(); }

private:
    // A view into the script's line. Copying an Arguments copies only this position, which lets a
    // parser read ahead and still go back.
    std::string_view rest_;
};

// A whole number, decimal or hexadecimal after "0x", with an optional minus
// sign. Never octal: "010" is ten.
bool parseInteger(std::string_view s, long long min, long long max, long long& out) {
    // The sign comes off before the prefix is looked for, so "-0x10" is -16.
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) {
        s.remove_prefix(1);
    }
    int base = 10;
    // With only two characters, "0x" stays decimal; from_chars then stops at the x and the word is
    // refused.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // from_chars takes no sign or prefix of its own for an unsigned type.
    unsigned long long magnitude = 0;
    const char* const end = s.data() + s.size();
    const auto [stop, error] = std::from_chars(s.data(), end, magnitude, base);
    // In "12a" the parse stops before the end, so the word is refused. The bound on the magnitude
    // keeps the conversion and the negation below from overflowing.
    if (s.empty() || error != std::errc() || stop != end ||
        magnitude > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
        return false;
    }
    const long long value = negative ? -static_cast<long long>(magnitude)
                                     : static_cast<long long>(magnitude);
    if (value < min || value > max) {
        return false;
    }
    // Written only on success; a refused word leaves the caller's value as it was.
    out = value;
    return true;
}

// Whether the word is meant as a number, so that a bad one is reported as a
// number and never taken for a key named by its digits.
bool looksNumeric(std::string_view s) {
    // Only the first character after a minus counts: "5x" and "-1" are meant as numbers, while "-"
    // alone is not and can still be looked up as a key's name.
    if (!s.empty() && s.front() == '-') {
        s.remove_prefix(1);
    }
    return !s.empty() && isDigit(s.front());
}

// The whole word must be one number. from_chars also accepts "inf" and "nan", which the isfinite
// test turns away.
bool parseFloat(std::string_view s, float& out) {
    float value = 0.0f;
    const char* const end = s.data() + s.size();
    const auto [stop, error] = std::from_chars(s.data(), end, value);
    if (s.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// Each parser fills in the event from the arguments, or says what is wrong.
using Parser = std::string (*)(Arguments& args, Event& event);

// Puts the new number in the event itself; parse compares it with the current frame and then lets
// the event go. Reading the whole rest at once also refuses "frame 5 6".
std::string parseFrame(Arguments& args, Event& event) {
    long long n = 0;
    if (!parseInteger(args.rest(), 1, kLastFrame, n)) {
        return "expected a frame number from 1 to 10^18";
    }
    event.kind = Kind::Frame;
    event.frame = static_cast<std::uint64_t>(n);
    return {};
}

std::string parseMove(Arguments& args, Event& event) {
    event.kind = Kind::Move;
    // The tests run from left to right, so the first word is x and the second y. A missing word
    // comes back empty, which parseFloat refuses, and done() catches a third.
    if (!parseFloat(args.word(), event.x) || !parseFloat(args.word(), event.y) || !args.done()) {
        return "expected 'move X Y'";
    }
    return {};
}

std::string parseButton(Arguments& args, Event& event, Kind kind) {
    event.kind = kind;
    const std::string_view s = args.rest();
    // A name's place in this list is the button number handed to Input::press, so the order must
    // not change: "right" is 1, the same as writing 1.
    static const char* const names[] = {"left", "right", "middle"};
    for (int i = 0; i < 3; ++i) {
        if (s == names[i]) {
            event.value = i;
            return {};
        }
    }
    long long n = 0;
    if (!parseInteger(s, 0, 2, n)) {
        return "expected a button: left, right, middle or 0-2";
    }
    event.value = static_cast<int>(n);
    return {};
}

std::string parseWheel(Arguments& args, Event& event) {
    event.kind = Kind::Wheel;
    long long notches = 0;
    if (!parseInteger(args.rest(), -1000, 1000, notches)) {
        return "expected a whole number of notches from -1000 to 1000";
    }
    // Input counts the wheel in units, 120 to a notch here: -2 notches become -240. The limit of
    // 1000 keeps the product at 120000 at most, well within an int.
    event.value = static_cast<int>(notches) * 120;
    return {};
}

// A key code 1-255, or an SDL key name ("Return", "Left Shift", "Keypad 1").
std::string parseKey(Arguments& args, Event& event, Kind kind) {
    event.kind = kind;
    // The whole rest is the name, not one word, since names such as "Left Shift" contain blanks.
    const std::string_view s = args.rest();
    // Digits are read as a code before SDL sees them: "8" is key code 8, not the key labelled 8.
    if (looksNumeric(s)) {
        long long code = 0;
        if (!parseInteger(s, 1, 255, code)) {
            return "a key code is a whole number from 1 to 255, decimal or 0x hex";
        }
        event.value = static_cast<int>(code);
        return {};
    }
    // SDL needs a zero-terminated string, which a view into the script is not.
    const std::string name(s);
    const SDL_Scancode scancode = SDL_GetScancodeFromName(name.c_str());
    // Zero is "no key" in Input, so it serves for both failures: a name SDL does not know, and a
    // key for which KeyTable gives no code.
    event.value = scancode == SDL_SCANCODE_UNKNOWN ? 0 : KeyTable::codeOf(scancode);
    if (event.value == 0) {
        return "expected a key code 1-255 or an SDL key name";
    }
    return {};
}

// How often a held key repeats, then the key: "repeat 20 Backspace";
// "repeat Backspace" is once.
std::string parseRepeat(Arguments& args, Event& event) {
    event.count = 1;
    // Reads ahead on a copy. If the first word turns out not to be a count, args still holds it
    // for parseKey.
    Arguments key = args;
    const std::string_view first = key.word();
    // A number is a count only when something follows it: "repeat 3 8" repeats key 8 three times,
    // while "repeat 8" repeats key 8 once.
    if (looksNumeric(first) && !key.done()) {
        long long count = 0;
        if (!parseInteger(first, 1, 1000, count)) {
            return "expected a repeat count from 1 to 1000";
        }
        event.count = static_cast<int>(count);
        return parseKey(key, event, Kind::Repeat);
    }
    return parseKey(args, event, Kind::Repeat);
}

std::string parseResize(Arguments& args, Event& event) {
    event.kind = Kind::Resize;
    long long width = 0, height = 0;
    // Both sizes are read into locals and checked before the event takes either. Zero is refused,
    // which leaves a width of 0 in WindowActions free to mean "no new size".
    if (!parseInteger(args.word(), 1, InputScript::kMaxWindowEdge, width) ||
        !parseInteger(args.word(), 1, InputScript::kMaxWindowEdge, height) || !args.done()) {
        return "expected 'resize WIDTH HEIGHT', each from 1 to " +
               std::to_string(InputScript::kMaxWindowEdge);
    }
    event.width = static_cast<int>(width);
    event.height = static_cast<int>(height);
    return {};
}

// The text is the rest of the line after one separator, as typed.
std::string parseText(Arguments& args, Event& event) {
    event.kind = Kind::Text;
    // The event needs its own copy, because the script's buffer in load is gone once parsing ends.
    event.text = std::string(args.raw());
    if (event.text.empty()) {
        return "expected text after 'text '";
    }
    return {};
}

// As for text, but an empty clipboard is a clipboard too.
std::string parseSelection(Arguments& args, Event& event, Kind kind) {
    event.kind = kind;
    event.text = std::string(args.raw());
    return {};
}

// A command of one word.
std::string parseBare(Arguments& args, Event& event, Kind kind, const char* word) {
    // `word` serves only the message; the command word itself was already taken from args.
    event.kind = kind;
    return args.done() ? std::string() : "'" + std::string(word) + "' takes nothing";
}

// "paddown a", "paddown 1 a": the controller's number first, 0 when left
// out.
std::string parsePadNumber(Arguments& args, Event& event) {
    // Works on a copy, so that a first word that is no number stays in args for the caller to read
    // as a button or axis name.
    Arguments after = args;
    const std::string_view first = after.word();
    // A missing word is not numeric either, so a bare "padadd" means controller 0. "-1" does look
    // numeric and gets the message about numbers, not the one about names.
    if (!looksNumeric(first)) {
        event.pad = 0;
        return {};
    }
    long long pad = 0;
    if (!parseInteger(first, 0, Input::kPads - 1, pad)) {
        return "a controller's number is 0 to " + std::to_string(Input::kPads - 1);
    }
    event.pad = static_cast<int>(pad);
    // Only now is the number consumed: for "paddown 1 a" the caller goes on with "a".
    args = after;
    return {};
}

std::string parsePad(Arguments& args, Event& event, Kind kind) {
    event.kind = kind;
    std::string why = parsePadNumber(args, event);
    // Whatever is left after the optional number is an error, including a word that was not a
    // number, as in "padadd x".
    if (why.empty() && !args.done()) {
        why = kind == Kind::PadAdd ? "expected 'padadd [N]'" : "expected 'padremove [N]'";
    }
    return why;
}

// SDL's names: a, b, x, y, back, guide, start, leftstick, rightstick,
// leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, misc1,
// paddle1-4, touchpad.
std::string parsePadButton(Arguments& args, Event& event, Kind kind) {
    event.kind = kind;
    if (std::string why = parsePadNumber(args, event); !why.empty()) {
        return why;
    }
    const std::string name(args.word());
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    // The bound matters beyond SDL's own check: an SDL with more buttons than the engine has could
    // name one that Input has no slot for.
    if (name.empty() || button == SDL_CONTROLLER_BUTTON_INVALID || static_cast<int>(button) >= OLT_PAD_BUTTONS ||
        !args.done()) {
        return "expected a controller button: a, b, x, y, back, guide, start, leftstick, "
               "rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, misc1, "
               "paddle1-4 or touchpad";
    }
    // SDL's number for the button is used unchanged as the engine's.
    event.value = static_cast<int>(button);
    return {};
}

// "padaxis leftx -0.5": where the axis is, before the dead zone.
std::string parsePadAxis(Arguments& args, Event& event) {
    event.kind = Kind::PadAxis;
    if (std::string why = parsePadNumber(args, event); !why.empty()) {
        return why;
    }
    const std::string name(args.word());
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
    if (name.empty() || axis == SDL_CONTROLLER_AXIS_INVALID || static_cast<int>(axis) >= OLT_PAD_AXES) {
        return "expected a controller axis: leftx, lefty, rightx, righty, lefttrigger or "
               "righttrigger";
    }
    event.value = static_cast<int>(axis);
    // Triggers travel one way, from 0 to 1, and sticks both ways, so "lefttrigger -0.5" is refused
    // while "leftx -0.5" is accepted.
    const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                         axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // parseFloat has already refused NaN, which would slip through both range comparisons.
    if (!parseFloat(args.word(), event.x) || !args.done() || event.x > 1.0f ||
        event.x < (trigger ? 0.0f : -1.0f)) {
        return trigger ? "expected a trigger's position from 0 to 1"
                       : "expected a stick's position from -1 to 1";
    }
    return {};
}

// One script word and the function that reads its arguments. The views in the table point at
// string literals, which live as long as the program.
struct Command {
    std::string_view word;
    Parser parse;
};

// The lambdas capture nothing, so they convert to plain Parser pointers; they bind the Kind where
// one parser serves several commands. A new command needs an entry here and a case in play, and a
// new controller command must be in isPadKind too.
const Command kCommands[] = {
    {"frame", parseFrame},
    {"move", parseMove},
    {"down", [](Arguments& a, Event& e) { return parseButton(a, e, Kind::Down); }},
    {"up", [](Arguments& a, Event& e) { return parseButton(a, e, Kind::Up); }},
    {"wheel", parseWheel},
    {"keydown", [](Arguments& a, Event& e) { return parseKey(a, e, Kind::KeyDown); }},
    {"keyup", [](Arguments& a, Event& e) { return parseKey(a, e, Kind::KeyUp); }},
    {"repeat", parseRepeat},
    {"text", parseText},
    {"focuslost", [](Arguments& a, Event& e) { return parseBare(a, e, Kind::FocusLost, "focuslost"); }},
    {"focusgained",
     [](Arguments& a, Event& e) { return parseBare(a, e, Kind::FocusGained, "focusgained"); }},
    {"leave", [](Arguments& a, Event& e) { return parseBare(a, e, Kind::Leave, "leave"); }},
    {"enter", [](Arguments& a, Event& e) { return parseBare(a, e, Kind::Enter, "enter"); }},
    {"resize", parseResize},
    {"clipboard", [](Arguments& a, Event& e) { return parseSelection(a, e, Kind::Clipboard); }},
    {"primary", [](Arguments& a, Event& e) { return parseSelection(a, e, Kind::Primary); }},
    {"close", [](Arguments& a, Event& e) { return parseBare(a, e, Kind::Close, "close"); }},
    {"padadd", [](Arguments& a, Event& e) { return parsePad(a, e, Kind::PadAdd); }},
    {"padremove", [](Arguments& a, Event& e) { return parsePad(a, e, Kind::PadRemove); }},
    {"paddown", [](Arguments& a, Event& e) { return parsePadButton(a, e, Kind::PadDown); }},
    {"padup", [](Arguments& a, Event& e) { return parsePadButton(a, e, Kind::PadUp); }},
    {"padaxis", parsePadAxis},
};

// Picks the events whose `pad` counts, for parse to check against the controllers attached so far.
// A kind left out here would skip that check.
bool isPadKind(Kind kind) {
    return kind == Kind::PadAdd || kind == Kind::PadRemove || kind == Kind::PadDown ||
           kind == Kind::PadUp || kind == Kind::PadAxis;
}

// The match is exact, so "Move" is unknown. Null means no such command, and parse must test for it
// before calling.
Parser parserOf(std::string_view word) {
    for (const Command& c : kCommands) {
        if (c.word == word) {
            return c.parse;
        }
    }
    return nullptr;
}

// Reads the whole of a regular file, refusing anything else before it can
// block (a FIFO with no writer) or grow without end (a device).
bool readScript(const std::string& path, std::string& text) {
    // Made before the file is opened, so that building it cannot disturb the errno reported below.
    const std::string shown = printable(path, 200);
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer; the test
    // of the file type then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "orlith: ORLITH_INPUT: cannot read '%s': %s\n", shown.c_str(),
                     std::strerror(errno));
        return false;
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file tested is the one that is read.
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "orlith: ORLITH_INPUT: '%s' is not a regular file\n", shown.c_str());
        ::close(fd);
        return false;
    }
    // Read in pieces until the end: the size fstat gave may be stale. One
    // byte past the limit is enough to refuse the file.
    text.clear();
    char piece[65536];
    // At exactly kMaxBytes the loop goes round once more, and only a read of 0 shows that the file
    // ends there. The text can pass the limit by one piece at most.
    while (text.size() <= InputScript::kMaxBytes) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        // A signal came before any data did; nothing was lost, so the read is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            std::fprintf(stderr, "orlith: ORLITH_INPUT: cannot read '%s': %s\n", shown.c_str(),
                         std::strerror(errno));
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        text.append(piece, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // The shift turns bytes into MiB: 8388608 >> 20 is 8.
    if (ok && text.size() > InputScript::kMaxBytes) {
        std::fprintf(stderr, "orlith: ORLITH_INPUT: '%s' is larger than %zu MiB\n", shown.c_str(),
                     InputScript::kMaxBytes >> 20);
        return false;
    }
    return ok;
}

}  // namespace

// When the file cannot be read, parse is not reached and the events of an earlier load stay; a bad
// line, by contrast, empties them.
bool InputScript::load(const std::string& path) {
    std::string text;
    return readScript(path, text) && parse(text, path);
}

bool InputScript::parse(std::string_view script, const std::string& name) {
    // Starts afresh, so that an object used twice keeps neither the old place in the events nor
    // dropped controllers.
    events_.clear();
    next_ = 0;
    dropped_.fill(false);
    // Commands before the first "frame" line happen in frame 1.
    std::uint64_t frame = 1;
    std::size_t number = 0;
    // Which controllers the lines so far have attached: a line for one that
    // is not is a mistake in the script, not a press to lose.
    bool attached[Input::kPads] = {};
    while (!script.empty()) {
        ++number;
        // The last line may lack its newline: find then gives npos, substr takes all that is left,
        // and the script is emptied below, which ends the loop.
        const std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        // Lets files with CRLF line ends through; otherwise the carriage return would become part
        // of the last argument.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Reports the line and drops every event read so far, so a faulty script is never replayed
        // in part. It returns false for the caller to pass on.
        auto fail = [&](const std::string& why) {
            std::fprintf(stderr, "orlith: ORLITH_INPUT %s:%zu: %s: '%s'\n",
                         printable(name, 200).c_str(), number, why.c_str(),
                         printable(line).c_str());
            events_.clear();
            return false;
        };
        // A NUL would cut the line short wherever it is used as a C string.
        if (line.find('\0') != std::string_view::npos) {
            return fail("a NUL byte in the line");
        }
        Arguments args(line);
        const std::string_view word = args.word();
        // A # starts a comment only as the first thing on a line; in "text #1" it is text.
        if (word.empty() || word.front() == '#') {
            continue;
        }
        const Parser parser = parserOf(word);
        if (parser == nullptr) {
            return fail("unknown command");
        }
        Event event;
        // Set before the parser runs, because parseFrame replaces it with the new number.
        event.frame = frame;
        if (const std::string why = parser(args, event); !why.empty()) {
            return fail(why);
        }
        if (event.kind == Kind::Frame) {
            // Naming the current frame again is allowed. Refusing smaller numbers keeps events_
            // sorted by frame, and both play and closesIn stop at the first later event.
            if (event.frame < frame) {
                return fail("frames must not go back");
            }
            frame = event.frame;
            continue;
        }
        if (isPadKind(event.kind)) {
            // parsePadNumber has limited the number to 0 to kPads - 1, so it can index the array.
            bool& pad = attached[event.pad];
            if (event.kind == Kind::PadAdd && pad) {
                return fail("controller " + std::to_string(event.pad) + " is attached already");
            }
            if (event.kind != Kind::PadAdd && !pad) {
                return fail("controller " + std::to_string(event.pad) +
                            " is not attached (padadd " + std::to_string(event.pad) + " first)");
            }
            // Attaching sets the flag, removing clears it, and buttons and axes leave it set, so a
            // controller can be added again after "padremove".
            pad = event.kind != Kind::PadRemove;
        }
        events_.push_back(std::move(event));
    }
    return true;
}

// Looks ahead from next_ without moving it, so it must be asked before play has taken the frame's
// events. Unplayed events of earlier frames count too.
bool InputScript::closesIn(std::uint64_t frame) const {
    for (std::size_t i = next_; i < events_.size() && events_[i].frame <= frame; ++i) {
        if (events_[i].kind == Kind::Close) {
            return true;
        }
    }
    return false;
}

InputScript::WindowActions InputScript::play(std::uint64_t frame, Input& input) {
    WindowActions actions;
    // Frames must be asked for in rising order, as next_ only moves forward. If some were skipped,
    // their events are played now, still in order.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const Event& e = events_[next_++];
        switch (e.kind) {
        // Not reached, since parse does not keep Frame events; the case only completes the switch.
        case Kind::Frame: break;
        case Kind::Move: input.moveTo(e.x, e.y); break;
        case Kind::Down: input.press(e.value, true); break;
        case Kind::Up: input.press(e.value, false); break;
        case Kind::Wheel: input.wheel(e.value); break;
        // Without a `mod` argument, Input works out the modifiers from the keys held, so a script
        // gets Shift by holding it down first.
        case Kind::KeyDown: input.key(e.value, true); break;
        case Kind::KeyUp: input.key(e.value, false); break;
        case Kind::Repeat: input.repeat(e.value, e.count); break;
        case Kind::Text: input.type(e.text.c_str()); break;
        case Kind::FocusLost: input.loseFocus(); break;
        case Kind::FocusGained: input.gainFocus(); break;
        case Kind::Leave: input.pointerInside(false); break;
        case Kind::Enter: input.pointerInside(true); break;
        case Kind::Resize:
            actions.width = e.width;
            actions.height = e.height;
            break;
        // Points at the text inside events_, so the returned actions are good only until the next
        // parse clears or refills the list.
        case Kind::Clipboard: actions.clipboard = &e.text; break;
        case Kind::Primary: actions.primary = &e.text; break;
        // Later events of the same frame are still played after a close.
        case Kind::Close: actions.close = true; break;
        case Kind::PadAdd:
            // A real controller has the number: the script's lines for it
            // must not press its buttons, nor remove it.
            dropped_[static_cast<std::size_t>(e.pad)] = input.padAttached(e.pad);
            if (dropped_[static_cast<std::size_t>(e.pad)]) {
                std::fprintf(stderr,
                             "orlith: ORLITH_INPUT: controller %d is a real one; the script's "
                             "lines for it are left out until 'padremove %d'\n",
                             e.pad, e.pad);
            } else {
                input.padAttached(e.pad, "Scripted controller");
            }
            break;
        case Kind::PadRemove:
            // parse lets a "padremove" through only after a "padadd", so the flag was set for this
            // very controller.
            if (!dropped_[static_cast<std::size_t>(e.pad)]) input.padRemoved(e.pad);
            // Ends the leaving out, so a later "padadd" looks afresh at whether the number is
            // taken.
            dropped_[static_cast<std::size_t>(e.pad)] = false;
            break;
        case Kind::PadDown:
        case Kind::PadUp:
            if (!dropped_[static_cast<std::size_t>(e.pad)]) {
                input.padButton(e.pad, e.value, e.kind == Kind::PadDown);
            }
            break;
        case Kind::PadAxis:
            if (!dropped_[static_cast<std::size_t>(e.pad)]) input.padAxis(e.pad, e.value, e.x);
            break;
        }
    }
    return actions;
}

}  // namespace olt
