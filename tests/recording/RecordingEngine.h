// RecordingEngine.h - an engine for unit tests: it implements every olt
// function, logs each call with its arguments in order, and lets a test
// script results, input, files and texture sizes. Tests link it in place of
// the real engine.
#ifndef ORLITH_TESTS_RECORDING_ENGINE_H
#define ORLITH_TESTS_RECORDING_ENGINE_H

#include "RecordedTexture.h"
#include <orlith/olt.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rec {

// One engine call. str() gives "Name(arg, arg)", textures as "tex#N" or "null".
struct Call {
    std::string name;
    std::string args;
    std::vector<double> values;          // the numeric arguments, in order
    const void* pointer = nullptr;       // the first pointer argument
    RecordedTexture* texture = nullptr;  // the texture argument, or the texture called
    std::vector<olt::oltVertex> vertices;  // Graph_RenderBatch: the vertices drawn
    int scene = -1;  // innermost scene when called: texture id, 0 = screen, -1 = none
    std::string str() const { return name + "(" + args + ")"; }
};

// What the input functions report during one frame of System_Start.
struct FrameInput {
    float delta = 1.0f / 60.0f;
    float mouseX = 0.0f, mouseY = 0.0f;
    bool mouseLeft = false, mouseEntered = false;
    bool mouseInside = true;
    int wheel = 0;
    std::set<int> buttonsDown, buttonsUp, keysDown, keysUp;
    std::map<int, int> keyRepeats;  // key -> auto-repeats in the frame
    std::string text;
    // Controllers: those attached (number -> name), their buttons (pad,
    // button) pressed, released and held this frame, their axes' readings.
    std::map<int, std::string> pads;
    std::set<std::pair<int, int>> padButtonsDown, padButtonsUp, padButtonsHeld;
    std::map<std::pair<int, int>, float> padAxes;

    // The frame's events for Input_GetEvent, in order, each with its text.
    // Left empty, a frame's events are made from the fields above in the
    // order the frame pump of old polled them: the pointer leaving and
    // entering, the wheel, each button down then up, each key down, its
    // repeats and up, then the text.
    std::vector<olt::oltEvent> events;
    std::vector<std::string> eventTexts;

    // Each adds its event and sets the fields above as the engine would.
    FrameInput& move(float x, float y);
    FrameInput& buttonDown(int button);
    FrameInput& buttonUp(int button);
    FrameInput& click(int button = 0) { return buttonDown(button).buttonUp(button); }
    FrameInput& wheelBy(int units);
    FrameInput& keyDown(int key);
    FrameInput& keyUp(int key);
    FrameInput& key(int key) { return keyDown(key).keyUp(key); }
    FrameInput& repeat(int key, int count = 1);
    FrameInput& type(const std::string& typed);
    FrameInput& leave();
    FrameInput& enter();
    FrameInput& focusLost();  // just the event: the releases are the test's
    FrameInput& padAttach(int pad, const std::string& name = "Test Pad");
    FrameInput& padRemove(int pad);  // just the event: the releases are the test's
    FrameInput& padDown(int pad, int button);
    FrameInput& padUp(int pad, int button);
    FrameInput& padPress(int pad, int button) { return padDown(pad, button).padUp(pad, button); }
    FrameInput& padAxis(int pad, int axis, float value);

    // The events Input_GetEvent serves: `events`, or those made from the fields.
    std::vector<olt::oltEvent> servedEvents() const;

private:
    olt::oltEvent& add(olt::OLT_EVENT type, const std::string& eventText = "");
};

// Size of the next texture the engine hands out.
struct TextureSize {
    int width, height;          // getWidth(false), getHeight(false)
    int dataWidth, dataHeight;  // getWidth(true), getHeight(true)
};

class RecordingEngine {
public:
    static RecordingEngine& instance();

    // Forgets everything: log, scripts, states, files and textures.
    void reset();

    // ---- the log
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<std::string> log() const;
    // Only the calls whose names start with one of the prefixes.
    std::vector<std::string> logOf(std::initializer_list<const char*> prefixes) const;
    // Every call except those whose names start with one of the prefixes.
    std::vector<std::string> logWithout(std::initializer_list<const char*> prefixes) const;
    std::vector<const Call*> callsNamed(const std::string& name) const;
    std::size_t count(const std::string& name) const;
    void clearLog() { calls_.clear(); }

    // ---- scripting
    // The next `times` calls of `function` fail: Engine_Create,
    // System_Initiate, System_Start (after its frames), Graph_BeginScene and
    // Clipboard_SetText return false; Clipboard_GetText returns "";
    // Texture_Create,
    // Texture_CreateRenderTarget, Texture_Load and lock return null.
    void failNext(const std::string& function, int times = 1);
    // The next texture made (by any Texture_ function) has this size.
    void queueTextureSize(TextureSize size) { sizes_.push_back(size); }
    // System_Start runs one frame per entry, or until the frame function returns true.
    std::vector<FrameInput> frames;
    // Files for Resource_*: names served first, then directories in order.
    void serveFile(const std::string& name, const std::string& bytes) { files_[name] = bytes; }
    void serveDirectory(const std::string& directory) { directories_.push_back(directory); }
    // Resource_Load of the name gives null, and Resource_GetLoadError why.
    void refuseFile(const std::string& name, const std::string& why) { refused_[name] = why; }

    // ---- inspection
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::unique_ptr<RecordedTexture>>& textures() const { return textures_; }
    RecordedTexture* texture(int id) const;  // by 1-based id, or null
    RecordedTexture* lastTexture() const;
    int liveTextures() const;  // made and not yet released
    std::size_t liveResources() const { return resources_.size(); }
    const std::vector<std::string>& resourcePaths() const { return paths_; }
    std::string title() const { return title_; }
    olt::oltBoolFunction frameFunction() const { return frameFunction_; }
    int sceneDepth() const { return static_cast<int>(scenes_.size()); }

    // ---- used by the olt functions and the textures
    Call& record(std::string name, std::string args = "");
    bool fails(const std::string& function);
    // Names a texture argument and reports foreign or released ones.
    std::string describe(olt::oltTexture* texture, RecordedTexture** recorded = nullptr);
    // The texture a method was called on, released ones included; null,
    // recorded as an error, for a pointer this engine did not make.
    RecordedTexture* own(olt::oltTexture* texture);
    void error(const std::string& message) { errors_.push_back(message); }
    RecordedTexture* makeTexture(int width, int height, bool renderTarget);

    // The system clipboard: Clipboard_GetText reads it, Clipboard_SetText
    // writes it (unless failNext("Clipboard_SetText")).
    std::string clipboard;

    std::map<int, int> intStates;
    std::map<int, bool> boolStates;
    std::string title_;
    olt::oltBoolFunction frameFunction_ = nullptr;
    std::vector<int> scenes_;  // texture ids, 0 for the screen
    const FrameInput* input = nullptr;
    std::vector<std::string> paths_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> directories_;
    std::set<void*> resources_;
    std::map<std::string, std::string> refused_;
    std::string loadError_;      // what Texture_GetLoadError reports
    std::string resourceError_;  // what Resource_GetLoadError reports
    // The events of `input` as Input_GetEvent hands them out, and the
    // texts their pointers point into.
    std::vector<olt::oltEvent> served_;
    std::vector<std::string> servedTexts_;
    const FrameInput* servedFor_ = nullptr;
    void serveEvents();
    // The primary selection: Clipboard_GetPrimaryText and SetPrimaryText.
    std::string primary;

private:
    RecordingEngine() { reset(); }
    std::vector<Call> calls_;
    std::vector<std::string> errors_;
    std::map<std::string, int> failures_;
    std::deque<TextureSize> sizes_;
    std::vector<std::unique_ptr<RecordedTexture>> textures_;
};

inline RecordingEngine& engine() { return RecordingEngine::instance(); }

// Formats a float as the log shows it (shortest form that reads back exactly).
std::string num(double value);

}  // namespace rec

#endif
