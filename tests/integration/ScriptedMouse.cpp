// ScriptedMouse.cpp - reads and replays the mouse lines of an input script.
#include "ScriptedMouse.h"

#include <fstream>
#include <sstream>

namespace {

// Turns a script of mouse lines into events stamped with frame numbers and plays them back. load
// parses the whole file and keeps the frame numbers from going backwards. play relies on that
// order: it walks the list once with m_next, so frames are to be played in ascending order after
// load.
bool parseButton(const std::string& word, int& button) {
    static const char* const names[] = {"left", "right", "middle"};
    for (int b = 0; b < 3; ++b) {
        if (word == names[b] || word == std::to_string(b)) {
            button = b;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ScriptedMouse::load(const std::string& path, std::string& error) {
    m_events.clear();
    m_next = 0;
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read";
        return false;
    }
    int frame = 1;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command[0] == '#')
            continue;
        Event e{frame, Kind::Move, 0.0f, 0.0f, 0};
        std::string rest;
        bool ok = true;
        if (command == "frame") {
            int n = 0;
            // The same frame may be named again but not an earlier one: after "frame 5", "frame 4"
            // is a bad line.
            ok = static_cast<bool>(words >> n) && n >= frame;
            frame = n;
        } else if (command == "move") {
            ok = static_cast<bool>(words >> e.x >> e.y);
        } else if (command == "down" || command == "up") {
            e.kind = command == "down" ? Kind::Down : Kind::Up;
            std::string button;
            ok = (words >> button) && parseButton(button, e.button);
        } else {
            error = path + ":" + std::to_string(number) + ": '" + command +
                    "' is not replayed by the reference";
            return false;
        }
        // A leftover word is a fault too, so "move 1 2 3" is refused.
        if (!ok || (words >> rest)) {
            error = path + ":" + std::to_string(number) + ": bad '" + command + "' line";
            return false;
        }
        if (command != "frame")
            m_events.push_back(e);
    }
    return true;
}

void ScriptedMouse::play(int frame) {
    // Presses and releases last for one call, while the position stays until the next move.
    for (int b = 0; b < 3; ++b)
        m_pressed[b] = m_released[b] = false;
    // Takes in frames that were skipped: play(5) after play(2) applies the events of frames 3 to 5
    // together.
    for (; m_next < m_events.size() && m_events[m_next].frame <= frame; ++m_next) {
        const Event& e = m_events[m_next];
        switch (e.kind) {
        case Kind::Move:
            m_x = e.x;
            m_y = e.y;
            break;
        case Kind::Down: m_pressed[e.button] = true; break;
        case Kind::Up: m_released[e.button] = true; break;
        }
    }
}
