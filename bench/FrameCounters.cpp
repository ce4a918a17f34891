// FrameCounters.cpp - the interposed allocation functions and GL entry points.
// GL functions reach a library in three ways: linked directly against libGL
// (CEGUI's renderers call glDrawArrays so), through glXGetProcAddress or
// eglGetProcAddress (GLEW), or through dlsym on libGL (libepoxy). Each way
// ends in a function defined here, which counts and calls the real one. No
// GL header is included: the functions below are those headers' names.
#include "FrameCounters.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro; Clang answers through __has_feature in the branch
// below.
#define ORLITH_BENCH_NO_INTERPOSING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested rather than joined with &&, because a preprocessor without __has_feature
// could not parse the call even behind a defined() check.
#define ORLITH_BENCH_NO_INTERPOSING 1
#endif
#endif

#ifndef ORLITH_BENCH_NO_INTERPOSING
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#endif

namespace bench {

namespace {

// Running totals that are never reset: a frame's cost is the difference of two counts() snapshots.
// They are atomic because any thread may allocate, and constant-initialized, so allocations made
// before main() can already be counted.
std::atomic<std::uint64_t> drawCalls{0};
std::atomic<std::uint64_t> uploadBytes{0};
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> ownAllocations{0};
std::atomic<bool> attributing{false};
std::atomic<std::uint64_t> pixelsWritten{0};
std::atomic<std::uint64_t> pixelsBlended{0};
std::atomic<std::uint64_t> surfacePixels{0};
std::atomic<bool> countingPixels{false};
// Number of surfacesSeen entries in use. It stands outside the #ifndef because newFrame() is built
// in both configurations.
int surfacesSeenCount = 0;
#ifndef ORLITH_BENCH_NO_INTERPOSING
// Framebuffers a draw wrote into since newFrame(); a frame uses a few.
constexpr int kMaxSurfaces = 256;
// Fixed storage, so noting a surface does not itself allocate.
unsigned surfacesSeen[kMaxSurfaces];
#endif

}  // namespace

void countPixels(bool on) { countingPixels.store(on); }
// Empties the set but leaves surfacePixels running, so a framebuffer drawn into in two frames adds
// its pixels once in each.
void newFrame() { surfacesSeenCount = 0; }

#ifdef ORLITH_BENCH_NO_INTERPOSING

bool available() { return false; }
void setOwnLibraries(const std::vector<std::string>&) {}
void attributeAllocations(bool) {}

#else

namespace {

// One executable segment in memory, half-open: begin belongs to it, end does not.
struct Range {
    std::uintptr_t begin, end;
};
constexpr int kMaxRanges = 64;
Range ownRanges[kMaxRanges];
int ownCount = 0;
// libc, libstdc++, libgcc and this executable: frames to look through.
Range runtimeRanges[kMaxRanges];
int runtimeCount = 0;
// Kept at namespace scope for collectRanges, which reads it while dl_iterate_phdr walks the
// modules.
std::vector<std::string> ownNames;

bool inRanges(const Range* ranges, int count, const void* address) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    for (int i = 0; i < count; ++i)
        if (a >= ranges[i].begin && a < ranges[i].end) return true;
    return false;
}

// dl_iterate_phdr reports the main program with an empty name, so the empty string stands for this
// executable, where the counting wrappers live.
bool isRuntime(const char* name) {
    return name[0] == '\0' || std::strstr(name, "/libc.so") || std::strstr(name, "/libstdc++.so") ||
           std::strstr(name, "/libgcc_s.so");
}

// Called once per loaded module. It returns 0 in every case, since any other value would end the
// walk early.
int collectRanges(dl_phdr_info* info, std::size_t, void*) {
    const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    bool own = false;
    // A name part matches anywhere in the module's path. The executable, having no name, can never
    // count as own.
    for (const std::string& part : ownNames)
        own = own || (name[0] != '\0' && std::strstr(name, part.c_str()) != nullptr);
    const bool runtime = isRuntime(name);
    if (!own && !runtime) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        // Return addresses point into code, so only loaded segments with execute permission
        // matter.
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        // Segment addresses are relative to where the module was loaded: base 0x7f0000000000 with
        // p_vaddr 0x1000 and p_memsz 0x2000 gives 0x7f0000001000 up to 0x7f0000003000.
        const Range range{info->dlpi_addr + segment.p_vaddr,
                          info->dlpi_addr + segment.p_vaddr + segment.p_memsz};
        // Once a table is full, further ranges are dropped. A module may land in both tables;
        // askedByOwnLibrary tests the runtime table first, so it is then looked through.
        if (own && ownCount < kMaxRanges) ownRanges[ownCount++] = range;
        if (runtime && runtimeCount < kMaxRanges) runtimeRanges[runtimeCount++] = range;
    }
    return 0;
}

// Who asked: the first frames above the allocator and the C++ runtime.
// Library code the renderer calls back (a CEGUI event, a driver function)
// counts as theirs unless the renderer is among the next frames.
bool askedByOwnLibrary() {
    // On the stack, because this runs inside malloc.
    void* frames[32];
    const int depth = backtrace(frames, 32);
    int looked = 0;
    // Frame 0 is this function itself. Runtime frames do not use up the budget of three: with
    // malloc, operator new, a CEGUI function and then the renderer, the first two are skipped,
    // CEGUI makes looked 1, and the renderer gives true. Three foreign frames in a row give false.
    for (int i = 1; i < depth && looked < 3; ++i) {
        if (inRanges(runtimeRanges, runtimeCount, frames[i])) continue;
        if (inRanges(ownRanges, ownCount, frames[i])) return true;
        ++looked;
    }
    return false;
}

// backtrace may allocate, which comes back into countAllocation on the same thread; without this
// flag that would recurse. It is per thread so that one thread's walk does not suppress
// attribution in another.
thread_local bool insideCounter = false;

void countAllocation() {
    // The total is raised before the guard is tested, so allocations made by backtrace itself
    // still enter allocations, though never ownAllocations.
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (!attributing.load(std::memory_order_relaxed) || insideCounter) return;
    insideCounter = true;
    if (askedByOwnLibrary()) ownAllocations.fetch_add(1, std::memory_order_relaxed);
    insideCounter = false;
}

}  // namespace

bool available() { return true; }

// Sees only the modules loaded at the time of the call, so it has to follow whatever loads the
// renderer; runBench calls it after rig->open().
void setOwnLibraries(const std::vector<std::string>& nameParts) {
    ownNames = nameParts;
    // collectRanges appends, so both tables must be emptied first or a second call would pile new
    // ranges on old ones.
    ownCount = runtimeCount = 0;
    dl_iterate_phdr(collectRanges, nullptr);
    // The first backtrace loads the unwinder, which allocates: not in a frame.
    void* frames[4];
    backtrace(frames, 4);
}

void attributeAllocations(bool on) { attributing.store(on); }

#endif

// Each counter is loaded on its own, so while other threads allocate the fields may be from
// slightly different moments.
Counts counts() {
    Counts c;
    c.drawCalls = drawCalls.load();
    c.uploadBytes = uploadBytes.load();
    c.allocations = allocations.load();
    c.ownAllocations = ownAllocations.load();
    c.pixelsWritten = pixelsWritten.load();
    c.pixelsBlended = pixelsBlended.load();
    c.surfacePixels = surfacePixels.load();
    return c;
}

}  // namespace bench

#ifndef ORLITH_BENCH_NO_INTERPOSING

// ---------------------------------------------------------------- allocation

extern "C" {
// glibc's own names for its allocator. Calling them needs no symbol lookup, which matters because
// a lookup could allocate and re-enter the functions below.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* __libc_memalign(std::size_t, std::size_t);

// The request is counted before it is made, so one that fails counts too.
void* malloc(std::size_t size) {
    bench::countAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    bench::countAllocation();
    return __libc_calloc(count, size);
}

// Counts as one allocation whether the block grows, shrinks, moves or stays in place.
void* realloc(void* pointer, std::size_t size) {
    bench::countAllocation();
    return __libc_realloc(pointer, size);
}

// Not counted, but defined with the rest so that blocks go back to the same allocator that
// __libc_malloc and __libc_memalign took them from.
void free(void* pointer) { __libc_free(pointer); }

void* memalign(std::size_t alignment, std::size_t size) {
    bench::countAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    bench::countAllocation();
    return __libc_memalign(alignment, size);
}

// Reports errors by return value and leaves *result untouched on failure. The alignment must be a
// power of two no smaller than a pointer: 16 & 15 is 0 and passes, 24 & 23 is 16 and is refused,
// before anything is counted.
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    bench::countAllocation();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *result = p;
    return 0;
}
}

// ---------------------------------------------------------------- GL

namespace {

using GLenum = unsigned int;
using GLint = int;
using GLsizei = int;
using GLuint = unsigned int;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;
using GLubyte = unsigned char;
using AnyFunction = void (*)();

// These go to the driver as they are, so they must equal the values in GL's headers.
constexpr GLenum kArrayBuffer = 0x8892;
constexpr GLenum kVertexArray = 0x8074;
constexpr GLenum kFloat = 0x1406;
constexpr GLenum kSamplesPassed = 0x8914;
constexpr GLenum kQueryResult = 0x8866;
constexpr GLenum kBlend = 0x0BE2;
constexpr GLenum kDrawFramebufferBinding = 0x8CA6;
constexpr GLenum kViewport = 0x0BA2;
constexpr GLuint kColorBufferBit = 0x4000;

using DlsymFunction = void* (*)(void*, const char*);

// This program replaces dlsym, so the real one cannot be found by asking dlsym. dlvsym is not
// replaced and finds it by symbol version; the static keeps the answer after the first call.
DlsymFunction realDlsym() {
    static DlsymFunction real = [] {
        void* f = dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
        // Where libdl is still separate from libc, x86-64 glibc carries dlsym under this older
        // version tag.
        if (f == nullptr) f = dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
        return reinterpret_cast<DlsymFunction>(f);
    }();
    return real;
}

// The real entry point behind each wrapper, filled by whichever way a
// library looked the function up first.
struct Slot {
    const char* name;
    // Null for functions the counters call but do not intercept; wrap() passes over those rows.
    AnyFunction wrapper;
    void* real;
};

void* realOf(Slot& slot) {
    // RTLD_NEXT searches the libraries after this executable, so it skips the wrapper of the same
    // name. The lookup must go through realDlsym(): the dlsym defined below would return the
    // wrapper, which would then call itself.
    if (slot.real == nullptr) slot.real = realDlsym()(RTLD_NEXT, slot.name);
    return slot.real;
}

template <typename F>
F real(Slot& slot) {
    // Nothing checks F against the real function, so each caller must spell out the exact
    // signature.
    return reinterpret_cast<F>(realOf(slot));
}

// Client-side vertex arrays (the legacy renderer): the bytes a draw reads.
GLuint boundArrayBuffer = 0;
bool vertexArrayEnabled = false;
// Settled when glVertexPointer is called, not at the draw, because GL ties the array to the buffer
// bound at that moment.
bool vertexArrayFromClient = false;
GLsizei vertexStride = 0;

}  // namespace

extern "C" {
void glDrawArrays(GLenum mode, GLint first, GLsizei count);
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                       GLint dstX1, GLint dstY1, GLuint mask, GLenum filter);
void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
void glBindBuffer(GLenum target, GLuint buffer);
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void glEnableClientState(GLenum array);
void glDisableClientState(GLenum array);
AnyFunction glXGetProcAddressARB(const GLubyte* name);
AnyFunction glXGetProcAddress(const GLubyte* name);
AnyFunction eglGetProcAddress(const char* name);
// noexcept has to agree with the declaration in dlfcn.h.
void* dlsym(void* handle, const char* name) noexcept;
}

namespace {

// Indexed by SlotIndex, so rows and enumerators must keep the same order; a row added to one alone
// shifts the later ones onto wrong functions. The lookup functions have rows too, so that a
// library fetching glXGetProcAddress through dlsym still gets the wrapper.
Slot slots[] = {
    {"glDrawArrays", reinterpret_cast<AnyFunction>(&glDrawArrays), nullptr},
    {"glDrawElements", reinterpret_cast<AnyFunction>(&glDrawElements), nullptr},
    {"glBlitFramebuffer", reinterpret_cast<AnyFunction>(&glBlitFramebuffer), nullptr},
    {"glBufferData", reinterpret_cast<AnyFunction>(&glBufferData), nullptr},
    {"glBufferSubData", reinterpret_cast<AnyFunction>(&glBufferSubData), nullptr},
    {"glBindBuffer", reinterpret_cast<AnyFunction>(&glBindBuffer), nullptr},
    {"glVertexPointer", reinterpret_cast<AnyFunction>(&glVertexPointer), nullptr},
    {"glEnableClientState", reinterpret_cast<AnyFunction>(&glEnableClientState), nullptr},
    {"glDisableClientState", reinterpret_cast<AnyFunction>(&glDisableClientState), nullptr},
    {"glXGetProcAddressARB", reinterpret_cast<AnyFunction>(&glXGetProcAddressARB), nullptr},
    {"glXGetProcAddress", reinterpret_cast<AnyFunction>(&glXGetProcAddress), nullptr},
    {"eglGetProcAddress", reinterpret_cast<AnyFunction>(&eglGetProcAddress), nullptr},
    // Called by the counters only, never wrapped.
    {"glGenQueries", nullptr, nullptr},
    {"glBeginQuery", nullptr, nullptr},
    {"glEndQuery", nullptr, nullptr},
    {"glGetQueryObjectuiv", nullptr, nullptr},
    {"glIsEnabled", nullptr, nullptr},
    {"glGetIntegerv", nullptr, nullptr},
};

enum SlotIndex {
    kDrawArrays, kDrawElements, kBlitFramebuffer, kBufferData, kBufferSubData, kBindBuffer, kVertexPointer,
    kEnableClientState, kDisableClientState, kGlxGetProcAddressArb, kGlxGetProcAddress,
    kEglGetProcAddress, kGenQueries, kBeginQuery, kEndQuery, kGetQueryObjectuiv, kIsEnabled,
    kGetIntegerv
};

// A wrapper in place of the real function when it is one of ours.
void* wrap(const char* name, void* found) {
    // A function that was not found stays null, so the library can tell it is missing instead of
    // receiving a wrapper with nothing behind it.
    if (found == nullptr || name == nullptr) return found;
    for (Slot& slot : slots) {
        if (slot.wrapper != nullptr && std::strcmp(slot.name, name) == 0) {
            // Every successful lookup stores its pointer again, so the wrapper calls the one found
            // most recently.
            slot.real = found;
            return reinterpret_cast<void*>(slot.wrapper);
        }
    }
    return found;
}

// Bytes are element count times stride: 6 vertices at stride 20 make 120. For glDrawElements the
// count is that of indices, so a quad of 4 vertices drawn with 6 indices also gives 120, not 80.
void countClientArrays(GLsizei count) {
    if (vertexArrayEnabled && vertexArrayFromClient && count > 0)
        bench::uploadBytes.fetch_add(static_cast<std::uint64_t>(count) *
                                         static_cast<std::uint64_t>(vertexStride),
                                     std::memory_order_relaxed);
}

// While pixels are counted, a draw call runs inside an occlusion query and
// waits for its count: what it wrote, past the scissor, whatever the renderer.
class PixelCount {
public:
    // The switch is read once into on_, so the destructor ends a query exactly when this
    // constructor began one, even if counting is toggled in between.
    PixelCount() : on_(bench::countingPixels.load(std::memory_order_relaxed)) {
        if (!on_) return;
        // One query object serves all draws. It can be reused at once because the destructor waits
        // for the result before another draw can begin it.
        static GLuint query = 0;
        if (query == 0) real<void (*)(GLsizei, GLuint*)>(slots[kGenQueries])(1, &query);
        query_ = query;
        real<void (*)(GLenum, GLuint)>(slots[kBeginQuery])(kSamplesPassed, query_);
    }
    ~PixelCount() {
        if (!on_) return;
        real<void (*)(GLenum)>(slots[kEndQuery])(kSamplesPassed);
        GLuint written = 0;
        // Asking for the result, rather than whether it is ready, blocks until the draw has
        // finished; that wait is why these frames are not timed.
        real<void (*)(GLuint, GLenum, GLuint*)>(slots[kGetQueryObjectuiv])(query_, kQueryResult, &written);
        bench::pixelsWritten.fetch_add(written, std::memory_order_relaxed);
        // Read after the draw, which does not alter blend state. The whole draw counts as blended
        // or not at all.
        if (real<unsigned char (*)(GLenum)>(slots[kIsEnabled])(kBlend) != 0)
            bench::pixelsBlended.fetch_add(written, std::memory_order_relaxed);
        // A draw that was entirely clipped or scissored away does not make its framebuffer one of
        // the frame's surfaces.
        if (written == 0) return;
        GLint viewport[4] = {0, 0, 0, 0};
        real<void (*)(GLenum, GLint*)>(slots[kGetIntegerv])(kViewport, viewport);
        // Width times height: an 800x600 viewport gives 480000.
        noteSurface(static_cast<std::uint64_t>(viewport[2]) * static_cast<std::uint64_t>(viewport[3]));
    }

    // The framebuffer drawn into joins the frame's surfaces, with its pixels.
    static void noteSurface(std::uint64_t pixels) {
        GLint framebuffer = 0;
        real<void (*)(GLenum, GLint*)>(slots[kGetIntegerv])(kDrawFramebufferBinding, &framebuffer);
        const auto fb = static_cast<unsigned>(framebuffer);
        const int n = bench::surfacesSeenCount;
        // A framebuffer counts once a frame, with the size at its first sighting. Two full 800x600
        // draws into one framebuffer write 960000 pixels against 480000 of surface, which leaves
        // 480000 overdrawn. When the table is full, new framebuffers are left out.
        if (std::find(bench::surfacesSeen, bench::surfacesSeen + n, fb) != bench::surfacesSeen + n ||
            n == bench::kMaxSurfaces)
            return;
        bench::surfacesSeen[bench::surfacesSeenCount++] = fb;
        bench::surfacePixels.fetch_add(pixels, std::memory_order_relaxed);
    }
    // A copy would end the same query a second time.
    PixelCount(const PixelCount&) = delete;
    PixelCount& operator=(const PixelCount&) = delete;

private:
    bool on_;
    GLuint query_ = 0;
};

}  // namespace

extern "C" {

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    bench::drawCalls.fetch_add(1, std::memory_order_relaxed);
    countClientArrays(count);
    // Must be a named object: it lives to the closing brace, so the query spans the real call. A
    // temporary would end the query before anything was drawn.
    const PixelCount pixels;
    real<void (*)(GLenum, GLint, GLsizei)>(slots[kDrawArrays])(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    bench::drawCalls.fetch_add(1, std::memory_order_relaxed);
    countClientArrays(count);
    const PixelCount pixels;
    real<void (*)(GLenum, GLsizei, GLenum, const void*)>(slots[kDrawElements])(mode, count, type,
                                                                              indices);
}

// A copy between framebuffers is no draw call, but its pixels are written:
// the destination rectangle's, none blended.
void glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                       GLint dstX1, GLint dstY1, GLuint mask, GLenum filter) {
    // Occlusion queries do not see blits, so the pixels are worked out from the rectangle. Copies
    // of depth or stencil alone are left out.
    if (bench::countingPixels.load(std::memory_order_relaxed) && (mask & kColorBufferBit) != 0) {
        // A mirrored copy has its corners swapped, hence the absolute values: X from 800 to 0 and
        // Y from 0 to 600 still give 480000.
        const auto pixels = static_cast<std::uint64_t>(std::abs(dstX1 - dstX0)) *
                            static_cast<std::uint64_t>(std::abs(dstY1 - dstY0));
        bench::pixelsWritten.fetch_add(pixels, std::memory_order_relaxed);
        PixelCount::noteSurface(pixels);
    }
    real<void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLuint, GLenum)>(
        slots[kBlitFramebuffer])(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}

void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // Null data only reserves storage, so nothing has been uploaded yet.
    if (data != nullptr && size > 0)
        bench::uploadBytes.fetch_add(static_cast<std::uint64_t>(size), std::memory_order_relaxed);
    real<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>(slots[kBufferData])(target, size,
                                                                               data, usage);
}

void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    if (size > 0)
        bench::uploadBytes.fetch_add(static_cast<std::uint64_t>(size), std::memory_order_relaxed);
    real<void (*)(GLenum, GLintptr, GLsizeiptr, const void*)>(slots[kBufferSubData])(target, offset,
                                                                                    size, data);
}

void glBindBuffer(GLenum target, GLuint buffer) {
    // Only this target decides whether a later glVertexPointer means client memory or a buffer
    // offset.
    if (target == kArrayBuffer) boundArrayBuffer = buffer;
    real<void (*)(GLenum, GLuint)>(slots[kBindBuffer])(target, buffer);
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    vertexArrayFromClient = boundArrayBuffer == 0;
    // Stride 0 is GL's way of saying tightly packed, so the real distance is computed: 3 floats
    // give 12 bytes.
    vertexStride = stride != 0 ? stride : size * (type == kFloat ? 4 : 2);
    real<void (*)(GLint, GLenum, GLsizei, const void*)>(slots[kVertexPointer])(size, type, stride,
                                                                              pointer);
}

void glEnableClientState(GLenum array) {
    // Only the position array is tracked; other client arrays pass straight through.
    if (array == kVertexArray) vertexArrayEnabled = true;
    real<void (*)(GLenum)>(slots[kEnableClientState])(array);
}

void glDisableClientState(GLenum array) {
    if (array == kVertexArray) vertexArrayEnabled = false;
    real<void (*)(GLenum)>(slots[kDisableClientState])(array);
}

AnyFunction glXGetProcAddressARB(const GLubyte* name) {
    // The real lookup runs first, so that wrap() can store the driver's pointer before handing out
    // the wrapper.
    auto found = real<AnyFunction (*)(const GLubyte*)>(slots[kGlxGetProcAddressArb])(name);
    return reinterpret_cast<AnyFunction>(
        wrap(reinterpret_cast<const char*>(name), reinterpret_cast<void*>(found)));
}

AnyFunction glXGetProcAddress(const GLubyte* name) {
    auto found = real<AnyFunction (*)(const GLubyte*)>(slots[kGlxGetProcAddress])(name);
    return reinterpret_cast<AnyFunction>(
        wrap(reinterpret_cast<const char*>(name), reinterpret_cast<void*>(found)));
}

AnyFunction eglGetProcAddress(const char* name) {
    auto found = real<AnyFunction (*)(const char*)>(slots[kEglGetProcAddress])(name);
    return reinterpret_cast<AnyFunction>(wrap(name, reinterpret_cast<void*>(found)));
}

// Serves every dlsym call that binds to this definition, for any library and symbol; names without
// a wrapper in slots get the real result unchanged.
void* dlsym(void* handle, const char* name) noexcept {
    return wrap(name, realDlsym()(handle, name));
}

}  // extern "C"

#endif
