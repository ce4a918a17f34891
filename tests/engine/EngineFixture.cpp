// EngineFixture.cpp - the shared helpers of the real-engine tests.
#include "EngineFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// The GL driver's libraries (Mesa's, LLVM's) keep dynamic thread-local
// blocks that this toolchain's LeakSanitizer misreads when it scans at exit
// ("Tracer caught signal 11" on a DTLS range starting at 0x10a0): whether it
// happens depends on little more than where the test binary's code lies.
// Without tracking dynamic TLS through __tls_get_addr the scan is sound; the
// driver's own blocks are suppressed either way.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

namespace enginetest {

namespace {
// Holds the callable of the run in progress. The engine is handed the bare address of trampoline,
// which takes no arguments, so the callable has to be reachable from namespace scope, and there is
// room for one run at a time.
Frame currentFrame;
bool trampoline() {
    return currentFrame();
}
}  // namespace

void EngineFixture::TearDown() {
    if (created_) {
        olt::Engine_Release();
        created_ = false;
    }
}

::testing::AssertionResult EngineFixture::startEngine(int width, int height) {
    if (!olt::Engine_Create(32)) {
        return ::testing::AssertionFailure() << "Engine_Create failed";
    }
    // Set before the steps below can fail, so that TearDown also releases an engine whose
    // System_Initiate failed. If Engine_Create itself fails, the flag stays as it was.
    created_ = true;
    olt::System_SetState(olt::OLT_CHAR_WINDOW_TITLE, "engine test");
    olt::System_SetState(olt::OLT_INT_SCREEN_WIDTH, width);
    olt::System_SetState(olt::OLT_INT_SCREEN_HEIGHT, height);
    olt::System_SetState(olt::OLT_INT_FRAME_RATE, 0);
    if (!olt::System_Initiate()) {
        return ::testing::AssertionFailure() << "System_Initiate failed";
    }
    return ::testing::AssertionSuccess();
}

// Returns what System_Start returned. The callable is in place only while System_Start runs, so
// frames have to be called from within it; afterwards it is dropped together with anything it
// captured.
bool EngineFixture::run(Frame frame) {
    currentFrame = std::move(frame);
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, &trampoline);
    const bool result = olt::System_Start();
    currentFrame = nullptr;
    return result;
}

// When the lock fails, width and height are still filled in but argb stays empty, so callers
// should look at argb to tell whether the pixels were read.
Pixels readTexture(olt::oltTexture* texture) {
    Pixels p;
    p.width = texture->getWidth(true);
    p.height = texture->getHeight(true);
    const std::uint32_t* data = texture->lock(true, 0, 0, 0, 0);
    if (data != nullptr) {
        // The copy takes width * height consecutive values, so it relies on the lock exposing rows
        // without padding. It must happen before unlock, as the result may not depend on the
        // locked memory.
        p.argb.assign(data, data + static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
        texture->unlock();
    }
    return p;
}

// The ASSERT macros return from this function only, which is why it returns void; the calling test
// carries on unless it checks for a fatal failure. A vector of the wrong size is rejected before
// the texture is locked.
void writeTexture(olt::oltTexture* texture, const std::vector<std::uint32_t>& argb) {
    ASSERT_EQ(argb.size(), static_cast<std::size_t>(texture->getWidth(true) * texture->getHeight(true)));
    std::uint32_t* data = texture->lock(false, 0, 0, 0, 0);
    ASSERT_NE(data, nullptr);
    std::copy(argb.begin(), argb.end(), data);
    texture->unlock();
}

// A file that cannot be loaded gives a default Pixels with no pixel data.
Pixels readPng(const std::string& path) {
    Pixels p;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return p;
    }
    // Whatever format the file has, each pixel becomes one 32-bit value laid out as 0xAARRGGBB, so
    // the rows can be read as integers.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    p.width = argb->w;
    p.height = argb->h;
    // Rows are copied one at a time because pitch counts bytes and may include padding: with a
    // width of 3 and a pitch of 16, 12 bytes are copied and 4 skipped.
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(argb->pixels) + y * argb->pitch);
        p.argb.insert(p.argb.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return p;
}

// Two triangles that share the diagonal from (x0, y0) to (x1, y1), six vertices in all, since draw
// passes on plain triples without indices.
std::vector<olt::oltVertex> quad(float x0, float y0, float x1, float y1, std::uint32_t colour,
                                 float u0, float v0, float u1, float v1) {
    return {
        {x0, y0, 0.0f, colour, u0, v0}, {x1, y0, 0.0f, colour, u1, v0},
        {x1, y1, 0.0f, colour, u1, v1}, {x0, y0, 0.0f, colour, u0, v0},
        {x1, y1, 0.0f, colour, u1, v1}, {x0, y1, 0.0f, colour, u0, v1},
    };
}

void draw(const std::vector<olt::oltVertex>& vertices, olt::oltTexture* texture,
          olt::BLEND_MODE blend) {
    // The batch is counted in triangles: the 6 vertices of a quad give 2.
    olt::Graph_RenderBatch(vertices.data(), static_cast<int>(vertices.size() / 3), texture, blend);
}

std::string describe(const olt::oltEvent& e) {
    using namespace olt;
    // Indexed by the event's type number, so the order must follow the OLT_EVENT constants; entry
    // 0 stands for a type outside their range.
    static const char* const names[] = {
        "?",         "KeyDown",    "KeyUp",       "KeyRepeat", "ButtonDown", "ButtonUp",
        "Wheel",     "Move",       "Text",        "FocusLost", "FocusGained", "Left",
        "Entered",   "Resized",    "Minimised",   "Restored",  "Composition",
        "PadAttached", "PadRemoved", "PadDown",   "PadUp",     "PadAxis"};
    const int type = e.type >= 1 && e.type <= OLT_EVENT_PAD_AXIS ? e.type : 0;
    std::string s = names[type];
    switch (e.type) {
    case OLT_EVENT_KEY_DOWN:
    case OLT_EVENT_KEY_UP: s += " " + std::to_string(e.key); break;
    case OLT_EVENT_KEY_REPEAT: s += " " + std::to_string(e.key) + " x" + std::to_string(e.repeats); break;
    case OLT_EVENT_BUTTON_DOWN:
    case OLT_EVENT_BUTTON_UP: s += " " + std::to_string(e.button); break;
    case OLT_EVENT_WHEEL: s += " " + std::to_string(e.wheel); break;
    case OLT_EVENT_TEXT: s += std::string(" '") + e.text + "'"; break;
    case OLT_EVENT_COMPOSITION:
        s += std::string(" '") + e.text + "' " + std::to_string(e.start) + "+" +
             std::to_string(e.length);
        break;
    case OLT_EVENT_RESIZED: s += " " + std::to_string(e.width) + "x" + std::to_string(e.height); break;
    case OLT_EVENT_PAD_ATTACHED:
    case OLT_EVENT_PAD_REMOVED: s += " " + std::to_string(e.pad); break;
    case OLT_EVENT_PAD_BUTTON_DOWN:
    case OLT_EVENT_PAD_BUTTON_UP: s += " " + std::to_string(e.pad) + " " + std::to_string(e.button); break;
    case OLT_EVENT_PAD_AXIS: {
        char value[16];
        // Three fixed decimals keep the text predictable: 0.5 on axis 1 of pad 0 gives "PadAxis 0
        // 1 0.500" before the position.
        std::snprintf(value, sizeof value, "%.3f", static_cast<double>(e.value));
        s += " " + std::to_string(e.pad) + " " + std::to_string(e.axis) + " " + value;
        break;
    }
    default: break;
    }
    // Positions are whole pixels wherever the engine makes them.
    return s + " at " + std::to_string(static_cast<int>(e.x)) + "," +
           std::to_string(static_cast<int>(e.y));
}

// Also probes the indices just past both ends, which must yield null. If either does not, an extra
// entry makes a comparison with the expected list fail.
std::vector<std::string> frameEvents() {
    std::vector<std::string> events;
    const int count = olt::Input_GetEventCount();
    for (int i = 0; i < count; ++i) events.push_back(describe(*olt::Input_GetEvent(i)));
    if (olt::Input_GetEvent(count) != nullptr || olt::Input_GetEvent(-1) != nullptr)
        events.push_back("an event outside the list");
    return events;
}

// The largest difference in any one channel, alpha included: 0xFF102030 against 0xFF122F30 differs
// by 0, 15, 2 and 0, giving 15.
int channelDistance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Both channels become signed before the subtraction, so a negative difference does not
        // wrap around.
        const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
        worst = std::max(worst, std::abs(d));
    }
    return worst;
}

std::string hex(std::uint32_t argb) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", argb);
    return text;
}

::testing::AssertionResult paintedExactly(const Pixels& image, int x0, int y0, int x1, int y1,
                                          std::uint32_t in, std::uint32_t out) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The right and bottom edges are exclusive: x0 = 2 and x1 = 5 cover columns 2, 3 and
            // 4.
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            const std::uint32_t want = inside ? in : out;
            if (image.at(x, y) != want) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << hex(image.at(x, y))
                       << ", expected " << hex(want);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A null value removes the variable for the lifetime of the object. had_ keeps a variable that was
// unset apart from one set to an empty string, and the old text is copied before setenv can
// invalidate the pointer from getenv.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    old_ = had_ ? old : "";
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orlith-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) {
        // The trailing slash lets write append a name directly. If no directory could be made,
        // path_ stays empty and the destructor removes nothing.
        path_ = std::string(buffer.data()) + "/";
    }
}

TempDir::~TempDir() {
    if (!path_.empty()) {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(path_, ignored);
    }
}

// The name may contain subdirectories, which are created first. The stream closes on return, so
// the caller can open the returned path at once.
std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return file;
}

}  // namespace enginetest
