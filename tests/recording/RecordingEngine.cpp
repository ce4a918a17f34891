// RecordingEngine.cpp - the recording engine's state and its olt functions.
#include "RecordingEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace rec {

namespace {

// Plays the engine's part in tests: the olt functions write their calls to a log and answer from
// state the test has set up. A test resets the one shared engine, scripts frames, files and
// failures, and runs the code under test; System_Start then gives each frame to the frame function
// through `input`. FrameInput's builders fill both the per-frame state and the event list, so
// either way of reading input sees the same script. Wrong use goes to a separate error list
// instead of stopping the run.
bool startsWithAny(const std::string& name, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (name.compare(0, std::strlen(p), p) == 0) return true;
    return false;
}

// Null is logged without quotes, so it differs from a string that reads "null".
std::string quoted(const char* s) { return s ? "\"" + std::string(s) + "\"" : "null"; }

std::string boolText(bool b) { return b ? "true" : "false"; }

// Width and height from a PNG or TGA header, so images served from disk
// decode to their real size. Anything else does not decode.
bool imageSize(const unsigned char* d, std::uint32_t n, int& w, int& h) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are the signature, the first chunk's length and type, then width and height,
    // most significant byte first: 0, 0, 1, 0 is 256.
    if (n >= 24 && std::memcmp(d, png, 8) == 0) {
        w = (d[16] << 24) | (d[17] << 16) | (d[18] << 8) | d[19];
        h = (d[20] << 24) | (d[21] << 16) | (d[22] << 8) | d[23];
        return w > 0 && h > 0;
    }
    // TGA has no signature at its start, so the header fields decide: uncompressed or run-length
    // true colour, no colour map, 24 or 32 bits a pixel.
    const bool tgaType = n >= 18 && (d[2] == 2 || d[2] == 10) && d[1] == 0 &&
                         (d[16] == 24 || d[16] == 32);
    if (tgaType) {
        // Least significant byte first here, so the bytes 0, 1 are 256.
        w = d[12] | (d[13] << 8);
        h = d[14] | (d[15] << 8);
        return w > 0 && h > 0;
    }
    return false;
}

}  // namespace

// Gives the shortest decimal that reads back as the same float, so logs show 0.1f as "0.1" and not
// as its long double expansion. Nine digits are enough for any float. A double that no float
// equals, such as 0.1 itself, is printed with 17 digits: "0.10000000000000001".
std::string num(double value) {
    char buf[64];
    const float f = static_cast<float>(value);
    if (static_cast<double>(f) == value) {
        for (int p = 1; p <= 9; ++p) {
            std::snprintf(buf, sizeof buf, "%.*g", p, value);
            if (std::strtof(buf, nullptr) == f) return buf;
        }
    }
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

// Built on first use and shared by the whole process, so state carries over from one test to the
// next until reset.
RecordingEngine& RecordingEngine::instance() {
    static RecordingEngine engine;
    return engine;
}

// Returns the shared engine to its starting state. Texture pointers, Call pointers and loaded
// resources obtained earlier are invalid afterwards.
void RecordingEngine::reset() {
    calls_.clear();
    errors_.clear();
    failures_.clear();
    sizes_.clear();
    textures_.clear();
    frames.clear();
    files_.clear();
    directories_.clear();
    refused_.clear();
    resourceError_.clear();
    // Frees what the code under test loaded and did not give back.
    for (void* p : resources_) std::free(p);
    resources_.clear();
    loadError_.clear();
    paths_.clear();
    // sizeAllowed reads entry 6 as the largest texture size; without it each texture creation
    // would be refused.
    intStates = {{2, 800}, {3, 600}, {6, 2048}};
    boolStates.clear();
    title_.clear();
    clipboard.clear();
    primary.clear();
    served_.clear();
    servedTexts_.clear();
    servedFor_ = nullptr;
    frameFunction_ = nullptr;
    scenes_.clear();
    input = nullptr;
}

std::vector<std::string> RecordingEngine::log() const {
    std::vector<std::string> out;
    for (const Call& c : calls_) out.push_back(c.str());
    return out;
}

// Matches the start of the name, so "Graph_" selects the whole group while callsNamed wants the
// full name.
std::vector<std::string> RecordingEngine::logOf(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const Call& c : calls_)
        if (startsWithAny(c.name, prefixes)) out.push_back(c.str());
    return out;
}

std::vector<std::string> RecordingEngine::logWithout(
    std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const Call& c : calls_)
        if (!startsWithAny(c.name, prefixes)) out.push_back(c.str());
    return out;
}

// The pointers lead into the log itself and dangle after reset.
std::vector<const Call*> RecordingEngine::callsNamed(const std::string& name) const {
    std::vector<const Call*> out;
    for (const Call& c : calls_)
        if (c.name == name) out.push_back(&c);
    return out;
}

std::size_t RecordingEngine::count(const std::string& name) const {
    return callsNamed(name).size();
}

// Counts add up: failNext("Texture_Create", 2) after an earlier 1 makes the next three calls fail.
void RecordingEngine::failNext(const std::string& function, int times) {
    failures_[function] += times;
}

// Asking uses up one scripted failure, so a function must ask once per call.
bool RecordingEngine::fails(const std::string& function) {
    auto it = failures_.find(function);
    if (it == failures_.end() || it->second == 0) return false;
    --it->second;
    return true;
}

// Stamps the call with the innermost open scene: -1 for none, 0 for a scene on the null target,
// otherwise the target texture's id. The caller fills in values, pointer and texture through the
// returned reference.
Call& RecordingEngine::record(std::string name, std::string args) {
    Call c;
    c.name = std::move(name);
    c.args = std::move(args);
    c.scene = scenes_.empty() ? -1 : scenes_.back();
    calls_.push_back(std::move(c));
    return calls_.back();
}

// Ids start at 1, so texture 1 is element 0; an id out of range gives null.
RecordedTexture* RecordingEngine::texture(int id) const {
    if (id < 1 || id > static_cast<int>(textures_.size())) return nullptr;
    return textures_[static_cast<std::size_t>(id - 1)].get();
}

RecordedTexture* RecordingEngine::lastTexture() const {
    return textures_.empty() ? nullptr : textures_.back().get();
}

// A texture whose release was refused by its holder still counts as live.
int RecordingEngine::liveTextures() const {
    int live = 0;
    for (const auto& t : textures_) live += t->releases() == 0 ? 1 : 0;
    return live;
}

// For textures passed as arguments. A released one is reported but still named and returned, so
// the log stays readable; null is allowed, and a foreign pointer is reported and leaves *recorded
// null.
std::string RecordingEngine::describe(olt::oltTexture* texture, RecordedTexture** recorded) {
    if (recorded) *recorded = nullptr;
    if (!texture) return "null";
    for (const auto& t : textures_) {
        if (t.get() == texture) {
            if (t->releases() > 0) error("use of released " + t->name());
            if (recorded) *recorded = t.get();
            return t->name();
        }
    }
    error("foreign texture pointer");
    return "tex#?";
}

// For calls made on a texture. Unlike describe it does not look at releases, because the texture's
// own methods do that, and null counts as foreign here.
RecordedTexture* RecordingEngine::own(olt::oltTexture* texture) {
    for (const auto& t : textures_) {
        if (t.get() == texture) return t.get();
    }
    error("method called on a foreign texture pointer");
    return nullptr;
}

// Takes the next queued size if there is one, in place of the requested size; this is how a test
// gets a buffer larger than the texture's nominal size. Textures stay in the list after release,
// so ids are not reused before reset.
RecordedTexture* RecordingEngine::makeTexture(int width, int height, bool renderTarget) {
    TextureSize size{width, height, width, height};
    if (!sizes_.empty()) {
        size = sizes_.front();
        sizes_.pop_front();
    }
    const int id = static_cast<int>(textures_.size()) + 1;
    textures_.push_back(std::make_unique<RecordedTexture>(
        *this, id, size.width, size.height, size.dataWidth, size.dataHeight, renderTarget));
    return textures_.back().get();
}

// ------------------------------------------------------------------ frame input

olt::oltEvent& FrameInput::add(olt::OLT_EVENT type, const std::string& eventText) {
    olt::oltEvent e{};
    e.type = type;
    // The event keeps the pointer position of this moment, so a press added before a move carries
    // the old place.
    e.x = mouseX;
    e.y = mouseY;
    // The real text waits in eventTexts at the same index; serveEvents links the two once the
    // strings have settled.
    e.text = "";
    events.push_back(e);
    eventTexts.push_back(eventText);
    // Valid until the next add, which may move the vector's elements.
    return events.back();
}

FrameInput& FrameInput::move(float x, float y) {
    // Set before add, which copies the position into the event.
    mouseX = x;
    mouseY = y;
    add(olt::OLT_EVENT_MOUSE_MOVE);
    return *this;
}

// Fills the set that Input_IsMouseDown reads and the list that Input_GetEvent serves; the other
// builders with state work the same way.
FrameInput& FrameInput::buttonDown(int button) {
    buttonsDown.insert(button);
    add(olt::OLT_EVENT_BUTTON_DOWN).button = button;
    return *this;
}

FrameInput& FrameInput::buttonUp(int button) {
    // Does not take the button out of buttonsDown: a click within one frame shows as both down and
    // up.
    buttonsUp.insert(button);
    add(olt::OLT_EVENT_BUTTON_UP).button = button;
    return *this;
}

// The frame holds the sum and each event its own part: wheelBy(1) then wheelBy(2) leaves wheel at
// 3 and events of 1 and 2.
FrameInput& FrameInput::wheelBy(int units) {
    wheel += units;
    add(olt::OLT_EVENT_WHEEL).wheel = units;
    return *this;
}

FrameInput& FrameInput::keyDown(int code) {
    keysDown.insert(code);
    add(olt::OLT_EVENT_KEY_DOWN).key = code;
    return *this;
}

FrameInput& FrameInput::keyUp(int code) {
    keysUp.insert(code);
    add(olt::OLT_EVENT_KEY_UP).key = code;
    return *this;
}

FrameInput& FrameInput::repeat(int code, int count) {
    keyRepeats[code] += count;
    olt::oltEvent& e = add(olt::OLT_EVENT_KEY_REPEAT);
    e.key = code;
    e.repeats = count;
    return *this;
}

FrameInput& FrameInput::type(const std::string& typed) {
    // The frame's text is the joined string, while each event keeps the piece typed with it.
    text += typed;
    add(olt::OLT_EVENT_TEXT, typed);
    return *this;
}

FrameInput& FrameInput::leave() {
    mouseLeft = true;
    mouseInside = false;
    add(olt::OLT_EVENT_MOUSE_LEFT);
    return *this;
}

FrameInput& FrameInput::enter() {
    mouseEntered = true;
    mouseInside = true;
    add(olt::OLT_EVENT_MOUSE_ENTERED);
    return *this;
}

FrameInput& FrameInput::focusLost() {
    add(olt::OLT_EVENT_FOCUS_LOST);
    return *this;
}

FrameInput& FrameInput::padAttach(int pad, const std::string& name) {
    pads[pad] = name;
    add(olt::OLT_EVENT_PAD_ATTACHED).pad = pad;
    return *this;
}

FrameInput& FrameInput::padRemove(int pad) {
    pads.erase(pad);
    add(olt::OLT_EVENT_PAD_REMOVED).pad = pad;
    return *this;
}

FrameInput& FrameInput::padDown(int pad, int button) {
    // Down marks the press in this frame; held stays set until padUp on the same frame object.
    padButtonsDown.insert({pad, button});
    padButtonsHeld.insert({pad, button});
    olt::oltEvent& e = add(olt::OLT_EVENT_PAD_BUTTON_DOWN);
    e.pad = pad;
    e.button = button;
    return *this;
}

FrameInput& FrameInput::padUp(int pad, int button) {
    padButtonsUp.insert({pad, button});
    padButtonsHeld.erase({pad, button});
    olt::oltEvent& e = add(olt::OLT_EVENT_PAD_BUTTON_UP);
    e.pad = pad;
    e.button = button;
    return *this;
}

FrameInput& FrameInput::padAxis(int pad, int axis, float value) {
    // The last value wins in the state, though each change remains as an event.
    padAxes[{pad, axis}] = value;
    olt::oltEvent& e = add(olt::OLT_EVENT_PAD_AXIS);
    e.pad = pad;
    e.axis = axis;
    e.value = value;
    return *this;
}

// Events added by the builders are served as they are. If there are none, a test may have set the
// fields directly, and a list is made from them by replaying the fields through the builders of a
// scratch frame. Pad fields are not turned into events here.
std::vector<olt::oltEvent> FrameInput::servedEvents() const {
    if (!events.empty()) return events;
    FrameInput made;
    made.mouseX = mouseX;
    made.mouseY = mouseY;
    if (mouseLeft) made.leave();
    if (mouseEntered) made.enter();
    if (wheel != 0) made.wheelBy(wheel);
    // The fields hold no order between events, so a fixed one is used: buttons 0 to 2, then key
    // codes 1 to 255, each with its press before its release, and text at the end.
    for (int b = 0; b < 3; ++b) {
        if (buttonsDown.count(b)) made.buttonDown(b);
        if (buttonsUp.count(b)) made.buttonUp(b);
    }
    for (int k = 1; k < 256; ++k) {
        if (keysDown.count(k)) made.keyDown(k);
        const auto repeats = keyRepeats.find(k);
        if (repeats != keyRepeats.end() && repeats->second > 0) made.repeat(k, repeats->second);
        if (keysUp.count(k)) made.keyUp(k);
    }
    if (!text.empty()) made.type(text);
    return made.events;
}

// Takes a snapshot of the current frame's events and remembers which frame it was for. Pointers
// handed out from the previous snapshot become invalid.
void RecordingEngine::serveEvents() {
    served_.clear();
    servedTexts_.clear();
    servedFor_ = input;
    if (!input) return;
    served_ = input->servedEvents();
    if (input->events.empty()) {
        // Made from the fields: the only text is the frame's.
        for (const olt::oltEvent& e : served_)
            servedTexts_.push_back(e.type == olt::OLT_EVENT_TEXT ? input->text : "");
    } else {
        servedTexts_ = input->eventTexts;
    }
    // Linked after servedTexts_ is complete, because growing it could move the strings and leave
    // earlier text pointers dangling.
    for (std::size_t i = 0; i < served_.size(); ++i) served_[i].text = servedTexts_[i].c_str();
}

}  // namespace rec

// ------------------------------------------------------------------ olt

namespace rec {
// As the real engine: positive and at most the maximum texture size (state 6).
bool sizeAllowed(int width, int height) {
    // With the preset of 2048, a 2048 x 1 texture is allowed and 2049 x 1 is refused. A missing
    // entry counts as 0 and refuses each size.
    const auto it = engine().intStates.find(6);
    const int max = it == engine().intStates.end() ? 0 : it->second;
    return width > 0 && height > 0 && width <= max && height <= max;
}
}  // namespace rec

namespace olt {

using rec::engine;
using rec::num;

bool Engine_Create(int colourDepth) {
    // Recorded before the failure is asked for, so the log shows failed calls too.
    engine().record("Engine_Create", std::to_string(colourDepth)).values = {double(colourDepth)};
    return !engine().fails("Engine_Create");
}

void Engine_Release() {
    engine().record("Engine_Release");
}

void System_SetState(OLT_STATE_CHAR state, const char* value) {
    engine().record("System_SetState", "CHAR " + std::to_string(state) + ", " + rec::quoted(value));
    if (state == OLT_CHAR_WINDOW_TITLE) engine().title_ = value ? value : "";
}

void System_SetState(OLT_STATE_BOOL_FUN state, oltBoolFunction value) {
    engine().record("System_SetState", "BOOL_FUN " + std::to_string(state) + ", " +
                                           (value ? "function" : "null"))
        .pointer = reinterpret_cast<const void*>(value);
    // Kept for System_Start, which calls it once a frame.
    if (state == OLT_BOOL_FUN_FRAME) engine().frameFunction_ = value;
}

void System_SetState(OLT_STATE_INT state, int value) {
    engine().record("System_SetState", "INT " + std::to_string(state) + ", " +
                                           std::to_string(value)).values = {double(state), double(value)};
    engine().intStates[state] = value;
}

void System_SetState(OLT_STATE_BOOL state, bool value) {
    engine().record("System_SetState", "BOOL " + std::to_string(state) + ", " + rec::boolText(value))
        .values = {double(state), double(value)};
    engine().boolStates[state] = value;
}

int System_GetState(OLT_STATE_INT state) {
    engine().record("System_GetState", "INT " + std::to_string(state));
    auto it = engine().intStates.find(state);
    // A state that was neither preset nor set reads as 0.
    return it == engine().intStates.end() ? 0 : it->second;
}

bool System_GetState(OLT_STATE_BOOL state) {
    engine().record("System_GetState", "BOOL " + std::to_string(state));
    auto it = engine().boolStates.find(state);
    return it != engine().boolStates.end() && it->second;
}

bool System_Initiate() {
    engine().record("System_Initiate");
    return !engine().fails("System_Initiate");
}

// Runs the scripted frames in order, logging a "frame" entry before each one. Without a frame
// function the frames are logged and nothing else happens.
bool System_Start() {
    auto& e = engine();
    e.record("System_Start");
    const std::vector<rec::FrameInput> frames = e.frames;  // a frame may not change the script under us
    for (std::size_t i = 0; i < frames.size(); ++i) {
        e.record("frame", std::to_string(i));
        // Set just while the frame function runs; outside it the input functions give their
        // neutral answers.
        e.input = &frames[i];
        const bool end = e.frameFunction_ && e.frameFunction_();
        e.input = nullptr;
        // The scene stack must be empty again after each frame. A scene left open is reported but
        // stays on the stack, so later calls are still stamped with it.
        if (!e.scenes_.empty()) e.error("frame " + std::to_string(i) + " left a scene open");
        // A true result from the frame function ends the run, leaving the remaining frames
        // unplayed.
        if (end) break;
    }
    // Asked after the loop, so a scripted failure changes the result but not the frames played.
    return !e.fails("System_Start");
}

float Timer_GetDelta() {
    engine().record("Timer_GetDelta");
    return engine().input ? engine().input->delta : 0.0f;
}

float Input_GetMousePosX() {
    engine().record("Input_GetMousePosX");
    return engine().input ? engine().input->mouseX : 0.0f;
}

float Input_GetMousePosY() {
    engine().record("Input_GetMousePosY");
    return engine().input ? engine().input->mouseY : 0.0f;
}

int Input_GetMouseWheel() {
    engine().record("Input_GetMouseWheel");
    return engine().input ? engine().input->wheel : 0;
}

namespace {
// The member pointer selects which of the frame's sets to search; without a current frame nothing
// is down or up.
bool inSet(const std::set<int> rec::FrameInput::*member, int code) {
    const rec::FrameInput* in = engine().input;
    return in && (in->*member).count(code) > 0;
}
}  // namespace

bool Input_IsMouseDown(int button) {
    engine().record("Input_IsMouseDown", std::to_string(button));
    return inSet(&rec::FrameInput::buttonsDown, button);
}

bool Input_IsMouseUp(int button) {
    engine().record("Input_IsMouseUp", std::to_string(button));
    return inSet(&rec::FrameInput::buttonsUp, button);
}

bool Input_IsKeyDown(int key) {
    engine().record("Input_IsKeyDown", std::to_string(key));
    return inSet(&rec::FrameInput::keysDown, key);
}

bool Input_IsKeyUp(int key) {
    engine().record("Input_IsKeyUp", std::to_string(key));
    return inSet(&rec::FrameInput::keysUp, key);
}

int Input_GetKeyRepeats(int key) {
    engine().record("Input_GetKeyRepeats", std::to_string(key));
    const rec::FrameInput* in = engine().input;
    if (!in) return 0;
    const auto it = in->keyRepeats.find(key);
    return it == in->keyRepeats.end() ? 0 : it->second;
}

bool Input_HasMouseLeft() {
    engine().record("Input_HasMouseLeft");
    return engine().input && engine().input->mouseLeft;
}

bool Input_HasMouseEntered() {
    engine().record("Input_HasMouseEntered");
    return engine().input && engine().input->mouseEntered;
}

const char* Input_GetChar() {
    engine().record("Input_GetChar");
    // Points into the current frame's own string, so no copy has to be kept.
    return engine().input ? engine().input->text.c_str() : "";
}

void Input_SetTextInputRect(int x, int y, int width, int height) {
    engine().record("Input_SetTextInputRect", std::to_string(x) + ", " + std::to_string(y) + ", " +
                                                  std::to_string(width) + ", " +
                                                  std::to_string(height))
        .values = {double(x), double(y), double(width), double(height)};
}

bool Input_IsMouseInside() {
    engine().record("Input_IsMouseInside");
    // Without a frame the pointer counts as inside, unlike the other yes-or-no queries, which
    // answer false.
    return engine().input ? engine().input->mouseInside : true;
}

namespace {
// Same lookup as inSet, keyed by pad and button together.
bool padHas(const std::set<std::pair<int, int>> rec::FrameInput::*member, int pad, int button) {
    const rec::FrameInput* in = engine().input;
    return in && (in->*member).count({pad, button}) > 0;
}
}  // namespace

int Input_GetPadCount() {
    engine().record("Input_GetPadCount");
    return engine().input ? static_cast<int>(engine().input->pads.size()) : 0;
}

bool Input_IsPadAttached(int pad) {
    engine().record("Input_IsPadAttached", std::to_string(pad));
    return engine().input && engine().input->pads.count(pad) > 0;
}

const char* Input_GetPadName(int pad) {
    engine().record("Input_GetPadName", std::to_string(pad));
    const rec::FrameInput* in = engine().input;
    if (!in) return "";
    const auto it = in->pads.find(pad);
    return it == in->pads.end() ? "" : it->second.c_str();
}

bool Input_IsPadButtonDown(int pad, int button) {
    engine().record("Input_IsPadButtonDown", std::to_string(pad) + ", " + std::to_string(button));
    return padHas(&rec::FrameInput::padButtonsDown, pad, button);
}

bool Input_IsPadButtonUp(int pad, int button) {
    engine().record("Input_IsPadButtonUp", std::to_string(pad) + ", " + std::to_string(button));
    return padHas(&rec::FrameInput::padButtonsUp, pad, button);
}

bool Input_IsPadButtonHeld(int pad, int button) {
    engine().record("Input_IsPadButtonHeld", std::to_string(pad) + ", " + std::to_string(button));
    return padHas(&rec::FrameInput::padButtonsHeld, pad, button);
}

float Input_GetPadAxis(int pad, int axis) {
    engine().record("Input_GetPadAxis", std::to_string(pad) + ", " + std::to_string(axis));
    const rec::FrameInput* in = engine().input;
    if (!in) return 0.0f;
    const auto it = in->padAxes.find({pad, axis});
    return it == in->padAxes.end() ? 0.0f : it->second;
}

int Input_GetEventCount() {
    auto& e = engine();
    e.record("Input_GetEventCount");
    // Takes a fresh snapshot at each count, so event pointers fetched before this call are no
    // longer valid.
    e.serveEvents();
    return static_cast<int>(e.served_.size());
}

const oltEvent* Input_GetEvent(int index) {
    auto& e = engine();
    e.record("Input_GetEvent", std::to_string(index));
    // Serves events even if the count was not asked for first. Within one frame the snapshot is
    // kept, so pointers from several calls can be used together.
    if (e.servedFor_ != e.input) e.serveEvents();
    return index >= 0 && static_cast<std::size_t>(index) < e.served_.size()
               ? &e.served_[static_cast<std::size_t>(index)]
               : nullptr;
}

const char* Clipboard_GetPrimaryText() {
    auto& e = engine();
    e.record("Clipboard_GetPrimaryText");
    return e.primary.c_str();
}

bool Clipboard_SetPrimaryText(const char* text) {
    auto& e = engine();
    e.record("Clipboard_SetPrimaryText", rec::quoted(text));
    if (!text) return false;
    e.primary = text;
    return true;
}

const char* Clipboard_GetText() {
    auto& e = engine();
    e.record("Clipboard_GetText");
    // A scripted failure looks to the caller like an empty clipboard.
    return e.fails("Clipboard_GetText") ? "" : e.clipboard.c_str();
}

bool Clipboard_SetText(const char* text) {
    auto& e = engine();
    e.record("Clipboard_SetText", rec::quoted(text)).pointer = text;
    // On failure the old clipboard text stays. Failure is asked first, so a null text also uses up
    // a scripted one.
    if (e.fails("Clipboard_SetText") || !text) return false;
    e.clipboard = text;
    return true;
}

// Recorded before the scene is pushed, so the call itself bears the enclosing scene. If it fails
// nothing is pushed, and a matching Graph_EndScene would then be an error or close an outer scene.
bool Graph_BeginScene(oltTexture* target) {
    auto& e = engine();
    rec::RecordedTexture* t = nullptr;
    const std::string name = e.describe(target, &t);
    e.record("Graph_BeginScene", name).texture = t;
    if (e.fails("Graph_BeginScene")) return false;
    if (t && !t->isRenderTarget()) e.error("scene begun on a texture that is no render target");
    e.scenes_.push_back(t ? t->id() : 0);
    return true;
}

void Graph_EndScene() {
    auto& e = engine();
    // Recorded before the pop, so the call bears the scene it ends.
    e.record("Graph_EndScene");
    if (e.scenes_.empty())
        e.error("Graph_EndScene without a scene");
    else
        e.scenes_.pop_back();
}

void Graph_Clear(std::uint32_t argb) {
    char buf[16];
    // Padded to eight digits, so 0x80 is logged as 0x00000080 and the alpha digits are always
    // visible.
    std::snprintf(buf, sizeof buf, "0x%08X", argb);
    engine().record("Graph_Clear", buf).values = {double(argb)};
}

void Graph_SetClipping(int x, int y, int width, int height) {
    engine().record("Graph_SetClipping", std::to_string(x) + ", " + std::to_string(y) + ", " +
                                             std::to_string(width) + ", " + std::to_string(height))
        .values = {double(x), double(y), double(width), double(height)};
}

void Graph_ResetClippingAndTransform() {
    engine().record("Graph_ResetClippingAndTransform");
}

void Graph_DisableClipping() {
    engine().record("Graph_DisableClipping");
}

void Graph_SetTransform(float pivotX, float pivotY, float translationX, float translationY,
                        float rotation, float scaleX, float scaleY) {
    const float v[] = {pivotX, pivotY, translationX, translationY, rotation, scaleX, scaleY};
    std::string args;
    // The separator goes before each number except the first.
    for (float f : v) args += (args.empty() ? "" : ", ") + num(f);
    engine().record("Graph_SetTransform", args).values.assign(std::begin(v), std::end(v));
}

// Logs the batch with a copy of its vertices, three for each primitive: 2 primitives copy 6. The
// copy lets a test look at them after the caller has reused its buffer.
void Graph_RenderBatch(const oltVertex* vertices, int primitives, oltTexture* texture,
                       BLEND_MODE blend) {
    auto& e = engine();
    rec::RecordedTexture* t = nullptr;
    // Named before recording, so a released or foreign texture is reported and the batch still
    // appears in the log.
    const std::string name = e.describe(texture, &t);
    if (t && t->isLocked()) e.error("batch drawn with a locked texture");
    rec::Call& c = e.record("Graph_RenderBatch", std::to_string(primitives) + ", " + name + ", " +
                                                     std::to_string(blend));
    c.values = {double(primitives), double(blend)};
    c.pointer = vertices;
    c.texture = t;
    if (primitives > 0) {
        if (!vertices)
            e.error("Graph_RenderBatch with null vertices");
        else  // reading them lets AddressSanitizer check the range
            c.vertices.assign(vertices, vertices + 3 * primitives);
    }
}

oltTexture* Texture_Create(int width, int height) {
    auto& e = engine();
    rec::Call& c = e.record("Texture_Create", std::to_string(width) + ", " + std::to_string(height));
    c.values = {double(width), double(height)};
    // A size that is not allowed gives null just as a scripted failure does, without an entry in
    // the error list.
    if (e.fails("Texture_Create") || !rec::sizeAllowed(width, height)) return nullptr;
    rec::RecordedTexture* t = e.makeTexture(width, height, false);
    return t;
}

oltTexture* Texture_CreateRenderTarget(int width, int height, bool mipmaps, bool linear) {
    auto& e = engine();
    e.record("Texture_CreateRenderTarget", std::to_string(width) + ", " + std::to_string(height) +
                                               ", " + rec::boolText(mipmaps) + ", " +
                                               rec::boolText(linear))
        .values = {double(width), double(height), double(mipmaps), double(linear)};
    if (e.fails("Texture_CreateRenderTarget") || !rec::sizeAllowed(width, height)) return nullptr;
    // The flag is what lets Graph_BeginScene accept this texture without an error.
    return e.makeTexture(width, height, true);
}

// Reads just the size from the image header; the texture's pixels stay zero.
oltTexture* Texture_Load(const char* data, std::uint32_t flags, std::uint32_t size) {
    auto& e = engine();
    rec::Call& c = e.record("Texture_Load", std::to_string(flags) + ", " + std::to_string(size));
    c.pointer = data;
    c.values = {double(flags), double(size)};
    // Set in advance and cleared on success, so each way of failing below leaves a reason for
    // Texture_GetLoadError.
    e.loadError_ = "not an image the recording engine reads";
    if (e.fails("Texture_Load") || !data) return nullptr;
    int w = 0, h = 0;
    if (!rec::imageSize(reinterpret_cast<const unsigned char*>(data), size, w, h)) return nullptr;
    e.loadError_.clear();
    return e.makeTexture(w, h, false);
}

void Texture_Release(oltTexture* texture) {
    // The texture logs the call itself. A foreign or null pointer adds an error and no log entry,
    // as with the other texture functions below.
    if (rec::RecordedTexture* t = engine().own(texture)) t->release();
}

bool Texture_SetHolder(oltTexture* texture, const char* holder) {
    rec::RecordedTexture* t = engine().own(texture);
    if (t) t->setHolder(holder);
    // Tells whether the texture belongs to this engine, not whether it was still unreleased.
    return t != nullptr;
}

std::uint32_t* Texture_Lock(oltTexture* texture, bool readOnly, int x, int y, int width,
                            int height) {
    rec::RecordedTexture* t = engine().own(texture);
    // Null can mean a foreign texture or a scripted "lock" failure; the error list tells them
    // apart.
    return t ? t->lock(readOnly, x, y, width, height) : nullptr;
}

void Texture_Unlock(oltTexture* texture) {
    if (rec::RecordedTexture* t = engine().own(texture)) t->unlock();
}

int Texture_GetWidth(oltTexture* texture, bool imageData) {
    rec::RecordedTexture* t = engine().own(texture);
    return t ? t->getWidth(imageData) : 0;
}

int Texture_GetHeight(oltTexture* texture, bool imageData) {
    rec::RecordedTexture* t = engine().own(texture);
    return t ? t->getHeight(imageData) : 0;
}

// A query about the last Texture_Load, which the log already shows.
const char* Texture_GetLoadError() {
    return engine().loadError_.c_str();
}

void Resource_AddPath(const char* directory) {
    engine().record("Resource_AddPath", rec::quoted(directory));
    engine().paths_.push_back(directory ? directory : "");
}

namespace {
// Files held in memory come first, then the directories in their order; the first match wins. If
// nothing is found, bytes is left as it was.
bool findFile(const std::string& name, std::string& bytes) {
    auto& e = engine();
    auto it = e.files_.find(name);
    if (it != e.files_.end()) {
        bytes = it->second;
        return true;
    }
    for (const std::string& dir : e.directories_) {
        // Binary mode keeps line endings as they are on disk, so sizes and image headers stay
        // right.
        std::ifstream in(dir + "/" + name, std::ios::binary);
        if (!in) continue;
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
        return true;
    }
    return false;
}
}  // namespace

bool Resource_IsExist(const char* name) {
    engine().record("Resource_IsExist", rec::quoted(name));
    std::string bytes;
    // Does not look at the refused names, so a file can exist here and still be refused by
    // Resource_Load.
    return name && findFile(name, bytes);
}

// Hands out a copy that the caller gives back through Resource_Free. On failure the result is
// null, *size is 0 and Resource_GetLoadError has the reason.
void* Resource_Load(const char* name, std::uint32_t* size) {
    auto& e = engine();
    e.record("Resource_Load", rec::quoted(name));
    e.resourceError_.clear();
    std::string bytes;
    // Looked up before the files, so a test can refuse a name that would otherwise be found.
    if (const auto refused = e.refused_.find(name ? name : ""); refused != e.refused_.end()) {
        e.resourceError_ = refused->second;
        if (size) *size = 0;
        return nullptr;
    }
    if (!name || !findFile(name, bytes)) {
        e.resourceError_ = "not found (searched the recording engine's files)";
        if (size) *size = 0;
        return nullptr;
    }
    // The extra byte keeps the request above zero for an empty file, where malloc(0) may return
    // null. It is not set and not counted in *size.
    void* p = std::malloc(bytes.size() + 1);
    std::memcpy(p, bytes.data(), bytes.size());
    // Remembered so that Resource_Free can tell its own pointers and reset can free those left
    // over.
    e.resources_.insert(p);
    if (size) *size = static_cast<std::uint32_t>(bytes.size());
    return p;
}

const char* Resource_GetLoadError() {
    return engine().resourceError_.c_str();
}

void Resource_Free(void* data) {
    auto& e = engine();
    e.record("Resource_Free").pointer = data;
    if (!data) return;
    // Taken off the list before the memory is freed, so freeing the same pointer again finds no
    // entry and is reported instead of reaching std::free.
    if (e.resources_.erase(data) == 0) {
        e.error("Resource_Free of a pointer the engine did not hand out");
        return;
    }
    std::free(data);
}

}  // namespace olt
