// PlayerSteps.cpp - the steps' builders and the key names.
#include "PlayerSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace rec {

// Builds input scripts as lists of small functions, each adding one event to a frame. keys, text,
// clickAt and drag make such lists, operator+ joins them in order, and framesOf finally runs them
// against real frames. Nothing touches a frame before framesOf, so the same steps can be played in
// either way.
Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

namespace {

// Tries the named keys first, then single characters by keyboard row. The key codes of a row must
// be consecutive: "e" is at offset 2 in "qwertyuiop", which gives OLT_KEY_Q + 2. An unknown name
// fails the running test and yields 0.
int codeOf(const std::string& name) {
    static const std::map<std::string, int> named = {
        {"BackSpace", olt::OLT_KEY_BACKSPACE}, {"Return", olt::OLT_KEY_RETURN},
        {"Left", olt::OLT_KEY_LEFT},           {"Right", olt::OLT_KEY_RIGHT},
        {"Up", olt::OLT_KEY_UP},               {"Down", olt::OLT_KEY_DOWN},
        {"Home", olt::OLT_KEY_HOME},           {"End", olt::OLT_KEY_END},
        {"Delete", olt::OLT_KEY_DELETE},       {"Insert", olt::OLT_KEY_INSERT},
        {"Tab", olt::OLT_KEY_TAB},             {"Escape", olt::OLT_KEY_ESCAPE},
        {"space", olt::OLT_KEY_SPACE},         {"shift", olt::OLT_KEY_LSHIFT},
        {"ctrl", olt::OLT_KEY_LCTRL},          {"alt", olt::OLT_KEY_LALT}};
    static const char* const rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int firsts[] = {olt::OLT_KEY_1, olt::OLT_KEY_Q, olt::OLT_KEY_A, olt::OLT_KEY_Z};
    const auto it = named.find(name);
    if (it != named.end()) return it->second;
    for (int r = 0; r < 4; ++r)
        if (const char* at = name.size() == 1 ? std::strchr(rows[r], name[0]) : nullptr)
            return firsts[r] + static_cast<int>(at - rows[r]);
    ADD_FAILURE() << "no key named '" << name << "'";
    return 0;
}

}  // namespace

// Splits at spaces, then at "+". "shift+a" becomes shift down, a down, text "A", a up, shift up.
Steps keys(const std::string& names) {
    Steps steps;
    std::size_t at = 0;
    while (at < names.size()) {
        // min turns npos into the string's length, so the last name is taken whole and the loop
        // then ends.
        const std::size_t end = std::min(names.find(' ', at), names.size());
        std::string name = names.substr(at, end - at);
        at = end + 1;
        if (name.empty()) continue;
        std::vector<int> modifiers;
        for (std::size_t plus; (plus = name.find('+')) != std::string::npos;) {
            modifiers.push_back(codeOf(name.substr(0, plus)));
            name.erase(0, plus + 1);
        }
        const int code = codeOf(name);
        for (const int m : modifiers) steps.push_back([m](FrameInput& in) { in.keyDown(m); });
        steps.push_back([code](FrameInput& in) { in.keyDown(code); });
        // Shift alone still types; with ctrl, alt or several modifiers the key sends no text, so
        // "ctrl+v" does not type a "v".
        const bool shift = modifiers.size() == 1 && modifiers[0] == olt::OLT_KEY_LSHIFT;
        if (name.size() == 1 && (modifiers.empty() || shift)) {
            const std::string typed(
                1, shift ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))
                         : name[0]);
            steps.push_back([typed](FrameInput& in) { in.type(typed); });
        }
        if (name == "space" && modifiers.empty())
            steps.push_back([](FrameInput& in) { in.type(" "); });
        steps.push_back([code](FrameInput& in) { in.keyUp(code); });
        // Modifiers are released in the reverse of the order they were pressed.
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
            steps.push_back([m = *m](FrameInput& in) { in.keyUp(m); });
    }
    return steps;
}

Steps text(const std::string& typed) { return {[typed](FrameInput& in) { in.type(typed); }}; }

Steps clickAt(float x, float y, int button) {
    return {[x, y](FrameInput& in) { in.move(x, y); },
            [button](FrameInput& in) { in.buttonDown(button); },
            [button](FrameInput& in) { in.buttonUp(button); }};
}

// dx and dy are offsets from the start: drag(10, 20, 5, 0) presses at (10, 20) and releases at
// (15, 20).
Steps drag(float x, float y, float dx, float dy) {
    return {[x, y](FrameInput& in) { in.move(x, y); }, [](FrameInput& in) { in.buttonDown(0); },
            [x, y, dx, dy](FrameInput& in) { in.move(x + dx, y + dy); },
            [](FrameInput& in) { in.buttonUp(0); }};
}

std::vector<FrameInput> framesOf(const Steps& steps, bool onePerFrame) {
    std::vector<FrameInput> frames(1);
    for (const Step& step : steps) {
        // The first step fills the frame that already exists, so no empty frame leads. Without
        // steps the result is still one empty frame.
        if (onePerFrame && !frames.back().events.empty()) {
            // Just the pointer state carries over; key and button sets start empty, since they
            // hold what happened within one frame.
            FrameInput next;
            next.mouseX = frames.back().mouseX;
            next.mouseY = frames.back().mouseY;
            next.mouseInside = frames.back().mouseInside;
            frames.push_back(next);
        }
        step(frames.back());
    }
    return frames;
}

}  // namespace rec
