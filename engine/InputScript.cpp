// InputScript.cpp - the script's parser and replay.
#include "InputScript.h"

#include "Input.h"
#include "KeyTable.h"

#include <SDL_keyboard.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace olt {

namespace {

bool parseInt(const std::string& s, long min, long max, int& out) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 0);  // decimal or 0x hex
    if (errno != 0 || *end != '\0' || v < min || v > max) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

bool parseButton(const std::string& s, int& out) {
    static const char* const names[] = {"left", "right", "middle"};
    for (int i = 0; i < 3; ++i) {
        if (s == names[i]) {
            out = i;
            return true;
        }
    }
    return parseInt(s, 0, 2, out);
}

// A key code 1-255, or an SDL key name ("Return", "Left Shift", "Keypad 1").
bool parseKey(const std::string& s, int& out) {
    if (parseInt(s, 1, 255, out)) {
        return true;
    }
    const SDL_Scancode scancode = SDL_GetScancodeFromName(s.c_str());
    out = scancode == SDL_SCANCODE_UNKNOWN ? 0 : KeyTable::codeOf(scancode);
    return out != 0;
}

// Splits off the first word; the rest has its leading spaces removed.
std::string firstWord(std::string& line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) {
        line.clear();
        return std::string();
    }
    const std::size_t end = line.find_first_of(" \t", start);
    std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t rest = end == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", end);
    line = rest == std::string::npos ? std::string() : line.substr(rest);
    return word;
}

}  // namespace

bool InputScript::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "orlith: ORLITH_INPUT: cannot read '%s'\n", path.c_str());
        return false;
    }
    return parse(in, path);
}

bool InputScript::parse(std::istream& in, const std::string& name) {
    events_.clear();
    next_ = 0;
    int frame = 1;
    int number = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string rest = line;
        const std::string command = firstWord(rest);
        if (command.empty() || command[0] == '#') {
            continue;
        }
        auto fail = [&](const char* why) {
            std::fprintf(stderr, "orlith: ORLITH_INPUT %s:%d: %s: %s\n", name.c_str(), number, why,
                         line.c_str());
            events_.clear();
            return false;
        };
        Event e{frame, Kind::Move, 0.0f, 0.0f, 0, std::string()};
        if (command == "frame") {
            int n = 0;
            if (!parseInt(rest, 1, 1000000000, n)) {
                return fail("expected a frame number of 1 or more");
            }
            if (n < frame) {
                return fail("frames must not go back");
            }
            frame = n;
            continue;
        } else if (command == "move") {
            const std::string x = firstWord(rest);
            const std::string y = firstWord(rest);
            if (!parseFloat(x, e.x) || !parseFloat(y, e.y) || !rest.empty()) {
                return fail("expected 'move X Y'");
            }
        } else if (command == "down" || command == "up") {
            e.kind = command == "down" ? Kind::Down : Kind::Up;
            if (!parseButton(rest, e.value)) {
                return fail("expected a button: left, right, middle or 0-2");
            }
        } else if (command == "wheel") {
            e.kind = Kind::Wheel;
            if (!parseInt(rest, -1000, 1000, e.value)) {
                return fail("expected a whole number of notches");
            }
            e.value *= 120;
        } else if (command == "keydown" || command == "keyup") {
            e.kind = command == "keydown" ? Kind::KeyDown : Kind::KeyUp;
            if (!parseKey(rest, e.value)) {
                return fail("expected a key code 1-255 or an SDL key name");
            }
        } else if (command == "text") {
            // The text is the rest of the line after one separator, as typed.
            e.kind = Kind::Text;
            const std::size_t at = line.find("text") + 4;
            e.text = at < line.size() ? line.substr(at + 1) : std::string();
            if (e.text.empty()) {
                return fail("expected text after 'text '");
            }
        } else if (command == "close") {
            e.kind = Kind::Close;
            if (!rest.empty()) {
                return fail("'close' takes nothing");
            }
        } else {
            return fail("unknown command");
        }
        events_.push_back(e);
    }
    if (in.bad()) {
        std::fprintf(stderr, "orlith: ORLITH_INPUT %s: read error\n", name.c_str());
        events_.clear();
        return false;
    }
    return true;
}

bool InputScript::play(int frame, Input& input) {
    bool close = false;
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const Event& e = events_[next_++];
        switch (e.kind) {
        case Kind::Move: input.moveTo(e.x, e.y); break;
        case Kind::Down: input.press(e.value, true); break;
        case Kind::Up: input.press(e.value, false); break;
        case Kind::Wheel: input.wheel(e.value); break;
        case Kind::KeyDown: input.key(e.value, true); break;
        case Kind::KeyUp: input.key(e.value, false); break;
        case Kind::Text: input.type(e.text.c_str()); break;
        case Kind::Close: close = true; break;
        }
    }
    return close;
}

}  // namespace olt
