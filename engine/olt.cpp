// olt.cpp - the flat olt interface over the engine object. Calls made with
// no engine, before System_Initiate where they need it, or outside a scene
// where they draw, do nothing but say so (once per engine and mistake) and
// return the type's empty value; queries (states, input, the timer) answer
// 0 quietly. No call lets an exception out: its caller may be C, or CEGUI
// half way through a load; a failure (std::bad_alloc, mostly) is one stderr
// line and the call's failure value.
#include "olt.h"

#include "Engine.h"
#include "GlTexture.h"
#include "ImageDecoder.h"
#include "Printable.h"
#include "ResourceStore.h"
#include "SignalCatcher.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <vector>

namespace olt {

namespace {

// Plain stdio with no std::string built, so the line can still be written after a std::bad_alloc.
// The catch blocks of guarded() call this inside noexcept functions, where a second exception
// would end the program.
void report(const char* function, const char* what) noexcept {
    std::fprintf(stderr, "orlith: %s: %s\n", function, what);
}

// A call in the wrong order is said once per call and mistake while an
// engine lives (or while none does): a frame that forgets its scene would
// otherwise say so sixty times a second, and a different call's mistake is
// still heard.
// Never destroyed: a game's own static destructor may still call the engine.
std::set<std::string>& said() {
    // Built on the first call, so it is ready even when a static constructor in another file calls
    // the engine before main.
    static auto* const mistakes = new std::set<std::string>;
    return *mistakes;
}

void sayOnce(const char* function, const char* what) {
    // The key is the function and the text together, and insert tells whether it was new. The
    // missing scene is thus said once for Graph_Clear and once more for Graph_SetClipping.
    if (said().insert(std::string(function) + ": " + what).second) {
        report(function, what);
    }
}

// The engine, or null after one line saying what to call first.
Engine* created(const char* function) {
    Engine* engine = Engine::instance();
    if (engine == nullptr) {
        // The text is the same whether no engine was made yet or it is gone already: a null
        // instance cannot tell the two apart.
        sayOnce(function, "there is no engine: call Engine_Create first (or it was released)");
    }
    return engine;
}

// The engine once System_Initiate has opened its window, or null after one
// line saying what to call first.
Engine* initiated(const char* function) {
    Engine* engine = created(function);
    // A null engine has been reported by created() already and passes straight through, so one
    // mistake gives one line, the one naming the earliest step left out.
    if (engine != nullptr && !engine->initiated()) {
        sayOnce(function, "the engine is not initiated: call System_Initiate first");
        return nullptr;
    }
    return engine;
}

// The initiated engine with a scene open to draw into, or null after one line.
Engine* drawing(const char* function) {
    Engine* engine = initiated(function);
    // Graphics is asked for its scene only once the engine is known to be initiated. A drawing
    // call that gets a pointer from here needs no further check of the order of calls.
    if (engine != nullptr && !engine->graphics().inScene()) {
        sayOnce(function, "no scene is open: call Graph_BeginScene first; nothing is drawn outside a scene");
        return nullptr;
    }
    return engine;
}

// Runs the body; an exception becomes a message and the failure value.
template <typename Result, typename Body>
Result guarded(const char* function, Result failure, Body body) noexcept {
    // The function is noexcept, so whatever escaped these two handlers would terminate the
    // program. Result is deduced from the failure value, and the body's own result has to convert
    // to it.
    try {
        return body();
    } catch (const std::exception& e) {
        report(function, e.what());
    } catch (...) {
        report(function, "unknown exception");
    }
    return failure;
}

// The form for calls that return nothing: it takes two arguments instead of three, and a failure
// is only reported.
template <typename Body>
void guarded(const char* function, Body body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        report(function, e.what());
    } catch (...) {
        report(function, "unknown exception");
    }
}

// Why the last Texture_Load gave null.
std::string loadError;
// Why the last Resource_Load gave null.
std::string resourceError;

std::uint64_t dataFileCap(Engine& e) {
    // Megabytes to bytes: 64 becomes 67,108,864. The value is widened before the shift, since 4096
    // MB is already 2^32 bytes and would not fit in 32 bits.
    return static_cast<std::uint64_t>(e.budgets().dataFileMb) << 20;
}

// The engine's texture behind a handle the caller gave, or null after one
// line naming the call: a pointer the engine never made, or one it released
// (the pointer is compared, never read). The same refusal made again at
// once says nothing more, so a frame loop repeating a mistake does not fill
// the log.
GlTexture* checkedTexture(const char* function, const oltTexture* handle) noexcept {
    // Only the latest refusal is remembered, so two bad handles used in turn are reported each
    // time. Both values are compared as addresses; the function's text is not looked at.
    static const char* lastFunction = nullptr;
    static const oltTexture* lastHandle = nullptr;
    Engine* e = Engine::instance();
    // Without an engine the lookup is skipped and the handle counts as unknown. The message below
    // tests for a null handle first, then for a missing engine.
    GlTexture* texture = e != nullptr ? e->graphics().findTexture(handle) : nullptr;
    if (texture == nullptr && (function != lastFunction || handle != lastHandle)) {
        std::fprintf(stderr, "orlith: %s: %p is not a texture of this engine (%s)\n", function,
                     static_cast<const void*>(handle),
                     handle == nullptr ? "a null pointer"
                     : e == nullptr    ? "no engine exists"
                                       : "never made, or already released");
        lastFunction = function;
        lastHandle = handle;
    }
    return texture;
}

// For the calls where null means no texture: false after a refusal.
bool optionalTexture(const char* function, const oltTexture* handle, GlTexture*& texture) noexcept {
    // A null handle gives true with a null texture, an unknown one gives false with a null
    // texture. Callers must therefore look at the result, not at the texture, to notice a refusal.
    texture = handle != nullptr ? checkedTexture(function, handle) : nullptr;
    return handle == nullptr || texture != nullptr;
}

}  // namespace

bool Engine_Create(int colourDepth) {
    return guarded("Engine_Create", false, [&] {
        const bool made = Engine::create(colourDepth);
        if (made) {
            // Cleared only after success; when create fails, what has been said stays said.
            said().clear();  // a new engine hears of its own mistakes
        }
        return made;
    });
}

void Engine_Release() {
    guarded("Engine_Release", [] {
        // Freed under its own loop, the engine would return into freed memory.
        if (Engine* e = Engine::instance(); e != nullptr && e->running()) {
            sayOnce("Engine_Release", "refused while System_Start runs: end the loop (the frame "
                                      "function returns true) and release after System_Start returns");
            return;
        }
        Engine::destroy();
        // The next calls are made without an engine, and their mistakes are counted afresh.
        said().clear();
    });
}

void System_SetState(OLT_STATE_CHAR state, const char* value) {
    guarded("System_SetState", [&] {
        // The title is the one text state handled here; another value is ignored without a line. A
        // missing engine is still reported, as created() runs before the state is compared.
        if (Engine* e = created("System_SetState"); e != nullptr && state == OLT_CHAR_WINDOW_TITLE) {
            e->setTitle(value);
        }
    });
}

void System_SetState(OLT_STATE_BOOL_FUN state, oltBoolFunction value) {
    guarded("System_SetState", [&] {
        // Works as the title does: one state is acted on, others are passed over quietly.
        if (Engine* e = created("System_SetState"); e != nullptr && state == OLT_BOOL_FUN_FRAME) {
            e->setFrameFunction(value);
        }
    });
}

void System_SetState(OLT_STATE_INT state, int value) {
    guarded("System_SetState", [&] {
        if (Engine* e = created("System_SetState")) {
            // Unlike the text and function states, the number and bool states are not filtered
            // here; the engine gets each of them as given.
            e->setState(state, value);
        }
    });
}

void System_SetState(OLT_STATE_BOOL state, bool value) {
    guarded("System_SetState", [&] {
        if (Engine* e = created("System_SetState")) {
            e->setState(state, value);
        }
    });
}

int System_GetState(OLT_STATE_INT state) {
    Engine* e = Engine::instance();
    // Engine::instance() is asked directly instead of created(), which would print a line. The
    // input and timer queries below do the same.
    return e != nullptr ? e->state(state) : 0;
}

bool System_GetState(OLT_STATE_BOOL state) {
    Engine* e = Engine::instance();
    return e != nullptr && e->state(state);
}

bool System_Initiate() {
    return guarded("System_Initiate", false, [] {
        Engine* e = created("System_Initiate");
        // False covers both a missing engine and a failed start; in the first case created() has
        // said why.
        return e != nullptr && e->initiate();
    });
}

bool System_Start() {
    return guarded("System_Start", false, [] {
        Engine* e = created("System_Start");
        // A null engine skips this test and ends as false in the return below, with its line
        // already printed by created().
        if (e != nullptr && e->running()) {
            sayOnce("System_Start", "the loop runs already: System_Start was called from the frame function");
            // Only the nested call fails; nothing here touches the loop that is running.
            return false;
        }
        return e != nullptr && e->start();
    });
}

// ---------------------------------------------------------------- timer and input

float Timer_GetDelta() {
    Engine* e = Engine::instance();
    return e != nullptr ? e->clock().delta() : 0.0f;
}

float Input_GetMousePosX() {
    Engine* e = Engine::instance();
    return e != nullptr ? e->input().mouseX() : 0.0f;
}

float Input_GetMousePosY() {
    Engine* e = Engine::instance();
    return e != nullptr ? e->input().mouseY() : 0.0f;
}

int Input_GetMouseWheel() {
    Engine* e = Engine::instance();
    return e != nullptr ? e->input().wheelUnits() : 0;
}

bool Input_IsMouseDown(int button) {
    Engine* e = Engine::instance();
    return e != nullptr && e->input().buttonDown(button);
}

bool Input_IsMouseUp(int button) {
    Engine* e = Engine::instance();
    // Without an engine this and Input_IsMouseDown both answer false, so a caller must not read
    // one as the opposite of the other. The key calls below behave the same way.
    return e != nullptr && e->input().buttonUp(button);
}

bool Input_IsKeyDown(int key) {
    Engine* e = Engine::instance();
    return e != nullptr && e->input().keyDown(key);
}

bool Input_IsKeyUp(int key) {
    Engine* e = Engine::instance();
    return e != nullptr && e->input().keyUp(key);
}

int Input_GetKeyRepeats(int key) {
    Engine* e = Engine::instance();
    return e != nullptr ? e->input().keyRepeats(key) : 0;
}

bool Input_HasMouseLeft() {
    Engine* e = Engine::instance();
    return e != nullptr && e->input().pointerLeft();
}

bool Input_HasMouseEntered() {
    Engine* e = Engine::instance();
    return e != nullptr && e->input().pointerEntered();
}

const char* Input_GetChar() {
    Engine* e = Engine::instance();
    // An empty string stands for no engine, never null, so the caller can read the result without
    // a test. Input_GetPadName does likewise.
    return e != nullptr ? e->input().text() : "";
}

void Input_SetTextInputRect(int x, int y, int width, int height) {
    // Without an engine the rectangle is dropped, not remembered for an engine made later.
    if (Engine* e = Engine::instance()) {
        e->setTextInputRect(x, y, width, height);
    }
}

bool Input_IsMouseInside() {
    Engine* e = Engine::instance();
    return e != nullptr && e->input().inside();
}

int Input_GetPadCount() {
    Engine* e = Engine::instance();
    return e != nullptr ? e->input().padCount() : 0;
}

bool Input_IsPadAttached(int pad) {
    Engine* e = Engine::instance();
    return e != nullptr && e->input().padAttached(pad);
}

const char* Input_GetPadName(int pad) {
    Engine* e = Engine::instance();
    return e != nullptr ? e->input().padName(pad) : "";
}

bool Input_IsPadButtonDown(int pad, int button) {
    Engine* e = Engine::instance();
    return e != nullptr && e->input().padButtonDown(pad, button);
}

bool Input_IsPadButtonUp(int pad, int button) {
    Engine* e = Engine::instance();
    return e != nullptr && e->input().padButtonUp(pad, button);
}

bool Input_IsPadButtonHeld(int pad, int button) {
    Engine* e = Engine::instance();
    return e != nullptr && e->input().padButtonHeld(pad, button);
}

float Input_GetPadAxis(int pad, int axis) {
    Engine* e = Engine::instance();
    return e != nullptr ? e->input().padAxis(pad, axis) : 0.0f;
}

int Input_GetEventCount() {
    Engine* e = Engine::instance();
    // The interface counts in int. Valid indexes for Input_GetEvent run from 0 to this count less
    // one.
    return e != nullptr ? static_cast<int>(e->input().events().size()) : 0;
}

const oltEvent* Input_GetEvent(int index) {
    Engine* e = Engine::instance();
    // The sign is tested before the index is cast to an unsigned type, where -1 would turn into a
    // huge number. The upper end is tested below, so with 3 events index 2 gives the last one and
    // index 3 gives null.
    if (e == nullptr || index < 0) {
        return nullptr;
    }
    // Held by reference because the address of an element is handed out: it must point into the
    // input's own list, and it is good only until that list changes.
    const std::vector<oltEvent>& events = e->input().events();
    return static_cast<std::size_t>(index) < events.size()
               ? &events[static_cast<std::size_t>(index)]
               : nullptr;
}

// ---------------------------------------------------------------- clipboard

const char* Clipboard_GetText() {
    // Unlike the input queries, the clipboard calls go through initiated(), so using them too
    // early is reported once. The empty string keeps the result readable in that case too.
    Engine* e = initiated("Clipboard_GetText");
    return e != nullptr ? e->clipboardText() : "";
}

bool Clipboard_SetText(const char* text) {
    Engine* e = initiated("Clipboard_SetText");
    // False means either that the engine was not ready or that it did not set the text; only the
    // first is reported here.
    return e != nullptr && e->setClipboardText(text);
}

const char* Clipboard_GetPrimaryText() {
    Engine* e = initiated("Clipboard_GetPrimaryText");
    return e != nullptr ? e->primaryText() : "";
}

bool Clipboard_SetPrimaryText(const char* text) {
    Engine* e = initiated("Clipboard_SetPrimaryText");
    return e != nullptr && e->setPrimaryText(text);
}

// ---------------------------------------------------------------- drawing

bool Graph_BeginScene(oltTexture* target) {
    return guarded("Graph_BeginScene", false, [&] {
        // Asks for initiated() and not drawing(), as this is the call that opens the scene
        // drawing() looks for.
        Engine* e = initiated("Graph_BeginScene");
        GlTexture* texture = nullptr;
        // The engine is tested first, so a missing one gives a single line and the target is not
        // looked up. A target that is refused ends the call instead of falling back to the screen.
        if (e == nullptr || !optionalTexture("Graph_BeginScene", target, texture)) {
            return false;
        }
        // A null texture means the screen here. A render target may begin inside the screen's
        // scene or another target's, but the screen may not begin while any scene is open.
        if (texture == nullptr && e->graphics().inScene()) {
            sayOnce("Graph_BeginScene", "the screen's scene is the outermost: end the scenes open "
                                        "(Graph_EndScene) before beginning it");
            return false;
        }
        if (texture != nullptr && !texture->isRenderTarget()) {
            sayOnce("Graph_BeginScene", "the texture is not a render target "
                                        "(Texture_CreateRenderTarget makes one)");
            return false;
        }
        return e->graphics().beginScene(texture);
    });
}

void Graph_EndScene() {
    guarded("Graph_EndScene", [] {
        // With no scene open drawing() returns null, so one Graph_EndScene too many is reported
        // and does not reach the graphics.
        if (Engine* e = drawing("Graph_EndScene")) {
            e->graphics().endScene();
        }
    });
}

void Graph_Clear(std::uint32_t argb) {
    guarded("Graph_Clear", [&] {
        if (Engine* e = drawing("Graph_Clear")) {
            e->graphics().clear(argb);
        }
    });
}

void Graph_SetClipping(int x, int y, int width, int height) {
    guarded("Graph_SetClipping", [&] {
        if (Engine* e = drawing("Graph_SetClipping")) {
            e->graphics().setClipping(x, y, width, height);
        }
    });
}

void Graph_DisableClipping() {
    guarded("Graph_DisableClipping", [] {
        if (Engine* e = drawing("Graph_DisableClipping")) {
            e->graphics().disableClipping();
        }
    });
}

void Graph_ResetClippingAndTransform() {
    guarded("Graph_ResetClippingAndTransform", [] {
        if (Engine* e = drawing("Graph_ResetClippingAndTransform")) {
            e->graphics().disableClipping();
            // The transform that changes nothing: pivot, translation and rotation are 0, and both
            // scales are 1. A scale of 0 would shrink everything to a point.
            e->graphics().setTransform(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        }
    });
}

void Graph_SetTransform(float pivotX, float pivotY, float translationX, float translationY,
                        float rotation, float scaleX, float scaleY) {
    guarded("Graph_SetTransform", [&] {
        if (Engine* e = drawing("Graph_SetTransform")) {
            e->graphics().setTransform(pivotX, pivotY, translationX, translationY, rotation,
                                       scaleX, scaleY);
        }
    });
}

void Graph_RenderBatch(const oltVertex* vertices, int primitives, oltTexture* texture,
                       BLEND_MODE blend) {
    guarded("Graph_RenderBatch", [&] {
        if (Engine* e = drawing("Graph_RenderBatch")) {
            GlTexture* checked = nullptr;
            // A refused texture drops the whole batch; only a null one is drawn without a texture.
            if (optionalTexture("Graph_RenderBatch", texture, checked)) {
                e->graphics().renderBatch(vertices, primitives, checked, blend);
            }
        }
    });
}

void Graph_RenderQuad(oltTexture* texture, float x, float y, float width, float height,
                      float rotation, std::uint32_t argb) {
    // The quad's x and y give its top left corner before the turn, and the rotation is in degrees
    // about its centre. Its corners are worked out here and sent as an ordinary batch, so the
    // transform and clipping set on the graphics are left untouched.
    guarded("Graph_RenderQuad", [&] {
        Engine* e = drawing("Graph_RenderQuad");
        GlTexture* checked = nullptr;
        if (e == nullptr || !optionalTexture("Graph_RenderQuad", texture, checked)) {
            return;
        }
        // Corners about the centre, turned as Graph_SetTransform turns
        // (clockwise on screen); without a turn the sines are exactly 0.
        const double radians = static_cast<double>(rotation) * 3.14159265358979323846 / 180.0;
        // Take a quad of 100 by 50 at 0, 0 turned by 90: the centre is 50, 25, the cosine about 0
        // and the sine 1. The top left corner, -50, -25 from the centre, lands at 50 + 25, 25 -
        // 50, which is 75, -25: above the centre and to its right.
        const double c = rotation == 0.0f ? 1.0 : std::cos(radians);
        const double s = rotation == 0.0f ? 0.0 : std::sin(radians);
        // Dividing by 2.0 keeps the sums in double; they are rounded to float once, as each vertex
        // is built.
        const double cx = static_cast<double>(x) + width / 2.0, cy = static_cast<double>(y) + height / 2.0;
        const auto corner = [&](double dx, double dy, float u, float v) {
            return oltVertex{static_cast<float>(cx + dx * c - dy * s),
                             static_cast<float>(cy + dx * s + dy * c), 0.0f, argb, u, v};
        };
        const double hw = width / 2.0, hh = height / 2.0;
        // The texture coordinates run from 0 to 1 across the quad, so the whole texture is shown
        // whatever its size in pixels.
        const oltVertex tl = corner(-hw, -hh, 0, 0), tr = corner(hw, -hh, 1, 0);
        const oltVertex br = corner(hw, hh, 1, 1), bl = corner(-hw, hh, 0, 1);
        // Two triangles share the diagonal from top left to bottom right. Both go round in the
        // same direction.
        const oltVertex quad[6] = {tl, tr, br, tl, br, bl};
        // The count is of triangles, not vertices: 6 vertices make 2.
        e->graphics().renderBatch(quad, 2, checked, BLEND_NORMAL);
    });
}

// ---------------------------------------------------------------- textures

namespace {

// What the game is given for a texture: its handle, never its address.
oltTexture* handleOf(const GlTexture* texture) {
    // Null passes through, so a failed creation can be wrapped in this call without a test.
    return texture != nullptr ? texture->handle() : nullptr;
}

// A new texture, or null with why in loadError.
GlTexture* created(Engine& e, int width, int height, bool renderTarget, bool linear) {
    GlTexture* texture = e.graphics().createTexture(width, height, nullptr, renderTarget, linear);
    if (texture == nullptr) {
        // The reason is copied out now, because Texture_GetLoadError reads only loadError.
        loadError = e.graphics().lastError();
    }
    return texture;
}

}  // namespace

oltTexture* Texture_Create(int width, int height) {
    // The cast gives guarded() a pointer type to deduce; a bare nullptr would make the result a
    // std::nullptr_t, which no texture handle converts to.
    return guarded("Texture_Create", static_cast<oltTexture*>(nullptr), [&]() -> oltTexture* {
        loadError.clear();
        Engine* e = initiated("Texture_Create");
        return e != nullptr ? handleOf(created(*e, width, height, false, false)) : nullptr;
    });
}

oltTexture* Texture_CreateRenderTarget(int width, int height, bool, bool linear) {
    return guarded("Texture_CreateRenderTarget", static_cast<oltTexture*>(nullptr),
                   [&]() -> oltTexture* {
                       loadError.clear();
                       Engine* e = initiated("Texture_CreateRenderTarget");
                       // The caller's filter choice is passed on for render targets;
                       // Texture_Create passes false for it.
                       return e != nullptr ? handleOf(created(*e, width, height, true, linear)) : nullptr;
                   });
}

namespace {

// Decoded rows straight into a new texture, which is released when the
// decode fails half way.
class TextureSink final : public ImageSink {
public:
    // Only a reference is kept, so the graphics must outlive the sink.
    explicit TextureSink(Graphics& graphics) : graphics_(graphics) {}
    ~TextureSink() {
        // True unless take() has emptied the pointer or no texture was made. This also covers an
        // exception thrown in the middle of a decode.
        if (texture_ != nullptr) {
            texture_->release();
        }
    }
    TextureSink(const TextureSink&) = delete;
    TextureSink& operator=(const TextureSink&) = delete;

    bool start(int width, int height, std::string& why) override {
        // Makes the texture that rows() writes into without testing it, so rows may come only
        // after a start that returned true.
        texture_ = graphics_.createTexture(width, height, nullptr, false, false);
        if (texture_ == nullptr) {
            why = graphics_.lastError();
            return false;
        }
        return true;
    }
    void rows(int y, int count, const std::uint32_t* argb) override {
        texture_->writeRows(y, count, argb);
    }
    GlTexture* take() {
        // Ownership moves to the caller: with the member cleared, the destructor leaves the
        // texture alone.
        GlTexture* texture = texture_;
        texture_ = nullptr;
        return texture;
    }

private:
    Graphics& graphics_;
    GlTexture* texture_ = nullptr;
};

// The image in memory as a new texture, decoded into it a band at a time;
// null with loadError set.
oltTexture* decodeToTexture(Engine& e, const char* data, std::uint32_t size) {
    DecodeLimits limits;
    // The side limit comes from the graphics, so that an image too large to be a texture can be
    // refused by the decoder. The pixel and scan limits come from the engine's budgets.
    limits.maxSide = e.graphics().maxTextureSize();
    limits.maxPixels = e.budgets().imagePixels;
    limits.maxScans = e.budgets().jpegScans;
    // A function is passed instead of a value, so the decoder can ask again while it works.
    limits.stop = &SignalCatcher::stopRequested;
    TextureSink sink(e.graphics());
    // On failure the sink may hold a partly written texture; its destructor releases it as this
    // function returns. The reason goes straight into loadError.
    if (!ImageDecoder::decode(data, size, limits, sink, loadError)) {
        return nullptr;
    }
    return handleOf(sink.take());
}

}  // namespace

oltTexture* Texture_Load(const char* data, std::uint32_t, std::uint32_t size) {
    return guarded("Texture_Load", static_cast<oltTexture*>(nullptr), [&]() -> oltTexture* {
        loadError.clear();
        Engine* e = initiated("Texture_Load");
        if (e == nullptr) {
            // Set on every such call: initiated() only prints, and only the first time, while
            // Texture_GetLoadError has to have an answer each time.
            loadError = "the engine is not initiated: call System_Initiate first";
            return nullptr;
        }
        return decodeToTexture(*e, data, size);
    });
}

oltTexture* Texture_LoadFile(const char* name) {
    return guarded("Texture_LoadFile", static_cast<oltTexture*>(nullptr), [&]() -> oltTexture* {
        loadError.clear();
        // Says every failure itself, the engine's absence included.
        Engine* e = Engine::instance();
        // An engine that exists but is not initiated becomes null too, so one test below covers
        // both; the message then asks for the instance again to tell them apart.
        e = e != nullptr && e->initiated() ? e : nullptr;
        // The name goes through printable() before it appears in a message, and a null name gets
        // words of its own instead of being read.
        const std::string shown = name != nullptr ? "'" + printable(name, 200) + "'" : "a null name";
        oltTexture* texture = nullptr;
        if (e == nullptr) {
            loadError = Engine::instance() == nullptr
                            ? "there is no engine: call Engine_Create first (or it was released)"
                            : "the engine is not initiated: call System_Initiate first";
        } else if (name == nullptr || !ResourceStore::isSafeName(name)) {
            // The name is judged before the store searches for it, so one refused here never gets
            // as far as find() or load().
            loadError = shown + " is not a name inside the resource directories: " +
                        ResourceStore::outsideFix;
        } else if (std::string missing; e->resources().find(name, missing).empty()) {
            // A FIFO or a directory of that name is said as such.
            loadError = missing.rfind("not found", 0) == 0
                            ? "no resource directory holds " + shown + " (" + e->resources().searched() + ")"
                            : shown + " " + missing;
        } else {
            std::uint32_t size = 0;
            std::string why;
            // The size limit is the same one Resource_Load uses. The bytes belong to this function
            // until they are freed below.
            void* data = e->resources().load(name, &size, dataFileCap(*e), why);
            if (data == nullptr) {
                loadError = shown + " " + why;
            } else {
                texture = decodeToTexture(*e, static_cast<const char*>(data), size);
                // Decoding is finished and the pixels are in the texture, so the file's bytes can
                // go, whether it worked or not.
                ResourceStore::free(data);
                // The decoder knows only bytes, so the file's name is put in front of its reason
                // here.
                if (texture == nullptr) loadError = shown + ": " + loadError;
            }
        }
        if (texture == nullptr) {
            // The branches above only fill loadError, and this one place prints it. It goes
            // through report() and not sayOnce(), so a file that fails twice is reported twice.
            report("Texture_LoadFile", loadError.c_str());
        }
        return texture;
    });
}

const char* Texture_GetLoadError() {
    // The pointer is into the string itself: the next texture creation or load clears it, so a
    // caller that wants to keep the text must copy it. It is empty after a load that worked.
    return loadError.c_str();
}

void Texture_Release(oltTexture* texture) {
    guarded("oltTexture::release", [&] {
        GlTexture* t = checkedTexture("oltTexture::release", texture);
        // A release goes through only while the holder's name is empty. Otherwise the holder would
        // be left with a handle to a texture that is gone.
        if (t != nullptr && !t->holder().empty()) {
            char what[64];
            // With the address in the text, sayOnce() hears of each held texture separately. On a
            // 64-bit system it takes about 30 characters, well within the buffer.
            std::snprintf(what, sizeof what, "%p is held by ", static_cast<const void*>(texture));
            sayOnce("oltTexture::release",
                    (what + t->holder() + ", which releases it itself: not released").c_str());
            return;
        }
        if (t != nullptr) {
            t->release();
        }
    });
}

bool Texture_SetHolder(oltTexture* texture, const char* holder) {
    return guarded("Texture_SetHolder", false, [&] {
        GlTexture* t = checkedTexture("Texture_SetHolder", texture);
        if (t != nullptr) {
            t->setHolder(holder);
        }
        // True means the handle was known, and nothing more.
        return t != nullptr;
    });
}

std::uint32_t* Texture_Lock(oltTexture* texture, bool readOnly, int x, int y, int width,
                            int height) {
    return guarded("oltTexture::lock", static_cast<std::uint32_t*>(nullptr), [&]() -> std::uint32_t* {
        GlTexture* t = checkedTexture("oltTexture::lock", texture);
        // Null stands for a refused handle as well as for a lock that gave nothing; only the
        // refusal is reported here.
        return t != nullptr ? t->lock(readOnly, x, y, width, height) : nullptr;
    });
}

void Texture_Unlock(oltTexture* texture) {
    guarded("oltTexture::unlock", [&] {
        if (GlTexture* t = checkedTexture("oltTexture::unlock", texture)) {
            t->unlock();
        }
    });
}

int Texture_GetWidth(oltTexture* texture, bool imageData) {
    const GlTexture* t = checkedTexture("oltTexture::getWidth", texture);
    // A refused handle measures 0, so a caller that divides by the width has to test it first. The
    // height below answers in the same way.
    return t != nullptr ? t->getWidth(imageData) : 0;
}

int Texture_GetHeight(oltTexture* texture, bool imageData) {
    const GlTexture* t = checkedTexture("oltTexture::getHeight", texture);
    return t != nullptr ? t->getHeight(imageData) : 0;
}

// ---------------------------------------------------------------- resources

void Resource_AddPath(const char* directory) {
    guarded("Resource_AddPath", [&] {
        // Needs an engine but not an initiated one: directories can be added, and files looked up
        // and loaded, before System_Initiate opens the window.
        if (Engine* e = created("Resource_AddPath")) {
            e->resources().addPath(directory);
        }
    });
}

bool Resource_IsExist(const char* name) {
    return guarded("Resource_IsExist", false, [&] {
        Engine* e = created("Resource_IsExist");
        return e != nullptr && e->resources().exists(name);
    });
}

void* Resource_Load(const char* name, std::uint32_t* size) {
    // Zeroed before anything can fail, so a null result never comes with an old size. The caller
    // may pass null when it does not want the size.
    if (size != nullptr) {
        *size = 0;
    }
    return guarded("Resource_Load", static_cast<void*>(nullptr), [&]() -> void* {
        resourceError.clear();
        Engine* e = created("Resource_Load");
        if (e == nullptr) {
            // Worded to follow a file name, as the store's reasons are in Texture_LoadFile, so a
            // caller can print the name and then this text.
            resourceError = "cannot be read: the engine was not created";
            return nullptr;
        }
        // The buffer passes to the caller, who gives it back through Resource_Free.
        return e->resources().load(name, size, dataFileCap(*e), resourceError);
    });
}

const char* Resource_GetLoadError() {
    // Points into the string that the next Resource_Load clears, so it has to be copied to outlast
    // that call.
    return resourceError.c_str();
}

void Resource_Free(void* data) {
    // Does not ask for the engine, so a buffer can still be given back after Engine_Release.
    ResourceStore::free(data);
}

}  // namespace olt
