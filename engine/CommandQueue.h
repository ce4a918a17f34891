// CommandQueue.h - the frame's draw and clear commands over one vertex
// array, in the order GL must carry them out, and the choice of what a
// flush sends. No GL: a flush hands the vertices (in command order) and the
// commands to a Sender, which is GL in the engine and a model in the tests.
//
// What every shortcut guarantees: each surface is left exactly as carrying
// out every call at once, in call order, would leave it. The shortcuts:
// - a clear right after a clear of the same surface replaces it;
// - a draw joins the last command of its state when every command after
//   that one lies elsewhere on the surface (drawn earlier, it changes no
//   pixel), also when one of the two is opaque and the other blends, as
//   long as the opaque part is small (blending it changes none of its
//   pixels; the command blends);
// - triangles wholly under a later opaque rectangle of the same surface,
//   drawn without a scissor, become points, when nothing sampled the
//   surface and nothing cleared it in between (the rectangle paints over
//   every pixel they would have);
// - a clear is dropped when an opaque draw then covers the whole surface
//   and nothing drew into or sampled the surface in between;
// - a flush for one target may leave other surfaces' clears queued when
//   nothing it sends samples those surfaces;
// - a target's scene that repeats what made its pixels (RepeatCache) is not
//   sent, unless something queued reads a state of the target that only
//   the scene's queued commands make;
// - the window's commands at a frame's end that repeat the last frame's,
//   from a clear or an opaque draw over the whole window on, are not sent
//   either once the sender kept the pixels they made: the sender shows
//   that copy instead (the window's pixels do not last from frame to
//   frame, so it is kept on the second frame of a run, and shown from the
//   third on).
// A new shortcut is one more step of draw() (or of targetFinished()) with
// its guarantee stated beside it, and a row in the queue's tables.
//
// Implemented: the above, with textures compared by address and asked only
// for their version (QueuedTexture). Not implemented: reordering across
// clears or surfaces; a draw never moves before a command of another
// surface.
#ifndef ORLITH_COMMAND_QUEUE_H
#define ORLITH_COMMAND_QUEUE_H

#include "BatchGeometry.h"
#include "DrawState.h"
#include "GpuVertex.h"
#include "QueuedTexture.h"
#include "RepeatCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace olt {

class CommandQueue {
public:
    // The queue holds at most this many vertices (28 MiB), a whole number of
    // triangles; a larger batch is queued in pieces of this size.
    static constexpr std::size_t kMaxVertices = 3 * 349525;
    static_assert(kMaxVertices % 3 == 0, "pieces of a batch must be whole triangles");

    struct Command {
        DrawState state;
        bool clear;              // a clear of state.surface instead of a draw
        std::uint32_t argb;      // the clear's colour
        std::size_t firstSpan, lastSpan;
        std::size_t count;       // vertices, all spans together
        std::size_t drawFirst;   // where flush put them in the vertices it sends
        QueuedTexture* sampled;  // the draw's texture, or null
        QueuedTexture* target;   // the surface's texture, null for the window
        float opaqueArea;        // while blending is off: the draws' bounds, pixels
        bool covers;             // its first triangles paint the whole surface, opaque
    };

    // Carries out a flush: the vertices in command order, and the commands
    // (each draw's own at drawFirst), in the order given.
    class Sender {
    public:
        virtual void send(const GpuVertex* vertices, std::size_t count,
                          const std::vector<Command>& commands) = 0;
        // Copies the window's pixels, as everything sent so far left them;
        // false when no copy could be made (none is then kept).
        virtual bool keepWindow(const Surface& window) = 0;
        // Puts the copy last kept back on the window, every pixel of it.
        virtual void showKeptWindow(const Surface& window) = 0;

    protected:
        ~Sender() = default;
    };

    CommandQueue();

    bool empty() const { return commands_.empty(); }

    // Room for `count` more vertices, where the next draws' vertices go;
    // null when the queue cannot hold them until it is flushed.
    GpuVertex* reserve(std::size_t count);

    void clear(const Surface& surface, QueuedTexture* target, std::uint32_t argb);

    // Queues the next `count` reserved vertices as a draw of `state`;
    // `facts` bound them. `coversSurface`: the draw paints every pixel of
    // its surface, opaque, so an earlier clear of it may be dropped.
    void draw(const DrawState& state, std::size_t count, const BatchFacts& facts,
              QueuedTexture* sampled, QueuedTexture* target, bool coversSurface);

    // A draw into the surface is queued.
    bool drawsInto(const Surface& surface) const;
    // A queued command samples or draws into the texture.
    bool uses(const QueuedTexture* texture) const;

    // Hands everything queued to the sender, then empties the queue.
    void flush(Sender& sender);
    // A target's scene ended. When it drew, its commands are sent (and the
    // rest too unless they can wait) and true comes back; a scene that only
    // cleared waits for the drawing that follows into the same target. A
    // scene that clears the target and then repeats the draws that made
    // what it holds, over the same pixels of the same textures, is dropped
    // instead (nothing is sent and false comes back), unless a command
    // queued on another surface sampled the target since its first queued
    // command: that one must see the state the queued commands make.
    // CEGUI redraws a cached window whenever it is invalidated, changed or not.
    bool targetFinished(const Surface& surface, QueuedTexture* target, Sender& sender);
    // The texture goes away: what made its pixels is forgotten.
    void forget(const QueuedTexture* texture) { repeats_.forget(texture); }
    // The frame ends: everything queued goes. When the window's commands
    // repeat the last frame's, from a command that paints all of it on, and
    // the sender holds a copy of what they made, they are dropped and the
    // copy is shown instead; on the first repeat (or a later one, see
    // repeatsBeforeKeeping_) the sender is asked to keep one.
    void endFrame(const Surface& window, Sender& sender);
    // The sender's copy of the window is gone.
    void forgetWindow();

    // Forgets everything queued.
    void discard();

private:
    static constexpr std::size_t kInitialVertices = 4096;
    // How far back a draw may look for a command of its own state, over
    // commands it does not overlap, and how many spans it may test on the way.
    static constexpr std::size_t kLookBack = 16;
    static constexpr std::size_t kMaxOverlapTests = 256;
    // Opaque draws of at most this many pixels (their bounds) share a
    // command with blended ones; a larger one keeps blending off and a
    // command of its own.
    static constexpr float kSmallOpaqueArea = 64.0f * 64.0f;
    // An opaque draw hides earlier triangles under at most this many of its
    // first rectangles, each at least this large (or a sixteenth of a
    // smaller surface), and tests at most this many earlier triangles.
    static constexpr std::size_t kMaxHiders = 4;
    static constexpr std::size_t kMaxHiderQuads = 64;
    static constexpr float kMinHiderArea = 32.0f * 32.0f;
    static constexpr std::size_t kMaxHideTests = 8192;

    // A run of a draw command's vertices in the queue, and the bounds of
    // where they land, for telling whether a later draw may be drawn first.
    struct Span {
        std::size_t first, count;
        float x0, y0, x1, y1;  // target pixels
        std::size_t next;      // the command's next span, or kNoSpan
    };
    static constexpr std::size_t kNoSpan = ~std::size_t{0};

    // The steps of draw(), each one shortcut.
    void dropCoveredClear(const Surface& surface, const QueuedTexture* target);
    bool joinEarlier(const DrawState& state, const Span& vertices, float area);
    // Earlier triangles of the surface wholly under one of the rectangles
    // of the draw at `first` become points.
    void hideUnder(const DrawState& state, std::size_t first, std::size_t count,
                   const QueuedTexture* target);
    // Whether a draw of `state` (bounds of `area` pixels) may join the
    // command, whose blending it then sets.
    static bool mayJoin(Command& command, const DrawState& state, float area);

    void appendSpan(Command& command, const Span& vertices);
    bool overlaps(const Command& command, const Span& vertices) const;
    // Describes the surface's queued commands to the repeat cache; true when
    // they repeat what made the target's pixels (null: the window's).
    bool repeatsWhatItHolds(const Surface& surface, const QueuedTexture* target);
    // A command of another surface that samples the target is queued after
    // the target's first queued command: it reads a state of the target that
    // only the queued commands make, so they cannot be dropped.
    bool sampledBetween(const Surface& surface, const QueuedTexture& target) const;
    // Forgets the surface's queued commands.
    void dropSurface(const Surface& surface);
    // Sends the surface's commands, and the rest too unless they can wait.
    void flushSurface(const Surface& surface, Sender& sender);
    // Puts each command's spans together, in command order, into staged_.
    void gatherVertices();

    // Vertices in the order queued, and the commands that draw them. All
    // keep their storage from frame to frame.
    std::unique_ptr<GpuVertex[]> vertices_;
    std::size_t vertexCount_ = 0;
    std::size_t vertexCapacity_ = 0;
    std::vector<Command> commands_;
    std::vector<Command> kept_;  // what flushSurface leaves queued
    std::vector<Span> spans_;
    // Set when a command's vertices lie in more than one run: they must be
    // put together, in command order, before they are sent.
    bool reordered_ = false;
    std::unique_ptr<GpuVertex[]> staged_;
    std::size_t stagedCapacity_ = 0;
    RepeatCache repeats_;
    // The sender holds a copy of what the window's recipe made, and showed it.
    bool windowKept_ = false;
    bool windowShown_ = false;
    // Frames that repeated the window's recipe since it was made, and how
    // many it takes before a copy is kept: a copy kept and never shown (a
    // window that changes every second frame, an animation at half the
    // frame rate) doubles it, up to kMaxRepeatsBeforeKeeping; a copy shown
    // brings it back to 1. A GUI at rest is kept on its second frame.
    static constexpr int kMaxRepeatsBeforeKeeping = 16;
    int windowRepeats_ = 0;
    int repeatsBeforeKeeping_ = 1;
};

}  // namespace olt

#endif
