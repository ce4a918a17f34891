// CommandQueue.h - the frame's draw and clear commands over one vertex
// array, in the order GL must carry them out, and the choice of what a
// flush sends. No GL: a flush hands the vertices (in command order) and the
// commands to a sender, which is GL in the engine and a model in the tests.
//
// Implemented: a clear right after a clear of the same surface replaces it;
// a draw joins the last command of its state when every command after that
// one lies elsewhere on the surface; a clear is dropped when an opaque draw
// then covers the whole surface; a flush for one surface may leave other
// surfaces' clears queued; a target's scene that repeats the commands that
// made what it holds is not sent at all. Textures are compared by address,
// and asked only for contentVersion(), a number that changes whenever
// their pixels may have, which is why the queue is a template over their type.
#ifndef ORLITH_COMMAND_QUEUE_H
#define ORLITH_COMMAND_QUEUE_H

#include "BatchGeometry.h"
#include "DrawState.h"
#include "GpuVertex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace olt {

template <typename Texture>
class CommandQueue {
public:
    // The queue holds at most this many vertices (28 MiB), a whole number of
    // triangles; a larger batch is queued in pieces of this size.
    static constexpr std::size_t kMaxVertices = 3 * 349525;
    static_assert(kMaxVertices % 3 == 0, "pieces of a batch must be whole triangles");
    // A target's scene is kept for telling whether the next one repeats it
    // only up to this many vertices (1.75 MiB); a larger one is sent every time.
    static constexpr std::size_t kMaxKeptVertices = 65536;

    struct Command {
        DrawState state;
        bool clear;            // a clear of state.surface instead of a draw
        std::uint32_t argb;    // the clear's colour
        std::size_t firstSpan, lastSpan;
        std::size_t count;     // vertices, all spans together
        std::size_t drawFirst; // where flush put them in the vertices it sends
        Texture* sampled;      // the draw's texture, or null
        Texture* target;       // the surface's texture, null for the window
    };

    CommandQueue()
        : vertices_(std::make_unique<GpuVertex[]>(kInitialVertices)), vertexCapacity_(kInitialVertices) {
        commands_.reserve(256);
        kept_.reserve(64);
        spans_.reserve(1024);
    }

    bool empty() const { return commands_.empty(); }

    // Room for `count` more vertices, where the next draws' vertices go;
    // null when the queue cannot hold them until it is flushed.
    GpuVertex* reserve(std::size_t count) {
        if (vertexCount_ + count > kMaxVertices) {
            return nullptr;
        }
        if (vertexCount_ + count > vertexCapacity_) {
            const std::size_t capacity =
                std::min(kMaxVertices, std::max(vertexCount_ + count, 2 * vertexCapacity_));
            auto grown = std::make_unique<GpuVertex[]>(capacity);
            std::copy(vertices_.get(), vertices_.get() + vertexCount_, grown.get());
            vertices_ = std::move(grown);
            vertexCapacity_ = capacity;
        }
        return vertices_.get() + vertexCount_;
    }

    void clear(const Surface& surface, Texture* target, std::uint32_t argb);

    // Queues the next `count` reserved vertices as a draw of `state`;
    // `facts` bound them. `coversSurface`: the draw paints every pixel of
    // its surface, opaque, so an earlier clear of it may be dropped.
    void draw(const DrawState& state, std::size_t count, const BatchFacts& facts, Texture* sampled,
              Texture* target, bool coversSurface);

    // A draw into the surface is queued.
    bool drawsInto(const Surface& surface) const {
        return std::any_of(commands_.begin(), commands_.end(), [&surface](const Command& c) {
            return !c.clear && c.state.surface == surface;
        });
    }
    // A queued command samples or draws into the texture.
    bool uses(const Texture* texture) const {
        return std::any_of(commands_.begin(), commands_.end(), [texture](const Command& c) {
            return c.sampled == texture || c.target == texture;
        });
    }

    // Hands everything queued to send(const GpuVertex*, std::size_t count,
    // const std::vector<Command>&), then empties the queue.
    template <typename Send>
    void flush(Send&& send);
    // A target's scene ended. When it drew, its commands are sent (and the
    // rest too unless they can wait) and true comes back; a scene that only
    // cleared waits for the drawing that follows into the same target. A
    // scene that clears the target and then repeats the draws that made
    // what it holds, over the same pixels of the same textures, is dropped
    // instead (nothing is sent and false comes back), unless a command
    // queued on another surface sampled the target since its first queued
    // command: that one must see the state the queued commands make. CEGUI redraws a cached
    // window whenever it is invalidated, changed or not.
    template <typename Send>
    bool targetFinished(const Surface& surface, Texture* target, Send&& send) {
        if (!drawsInto(surface)) {
            return false;
        }
        if (target != nullptr && repeatsWhatItHolds(surface, *target) && !sampledBetween(surface, *target)) {
            dropSurface(surface);
            return false;
        }
        flushSurface(surface, send);
        if (target != nullptr) {
            keepRecipe(*target);
        }
        return true;
    }
    // The texture goes away: what made its pixels is forgotten.
    void forget(const Texture* texture) { recipes_.erase(texture); }

    // Forgets everything queued.
    void discard() {
        commands_.clear();
        spans_.clear();
        reordered_ = false;
        vertexCount_ = 0;
    }

private:
    static constexpr std::size_t kInitialVertices = 4096;
    // How far back a draw may look for a command of its own state, over
    // commands it does not overlap, and how many spans it may test on the way.
    static constexpr std::size_t kLookBack = 16;
    static constexpr std::size_t kMaxOverlapTests = 256;

    // A run of a draw command's vertices in the queue, and the bounds of
    // where they land, for telling whether a later draw may be drawn first.
    struct Span {
        std::size_t first, count;
        float x0, y0, x1, y1;  // target pixels
        std::size_t next;      // the command's next span, or kNoSpan
    };
    static constexpr std::size_t kNoSpan = ~std::size_t{0};

    // What one command did to a target, as far as its pixels go.
    struct Step {
        bool clear;
        std::uint32_t argb;
        DrawState state;
        std::size_t count;
        const Texture* sampled;
        std::uint64_t sampledVersion;
        bool operator==(const Step& o) const {
            return clear == o.clear && argb == o.argb && state == o.state && count == o.count &&
                   sampled == o.sampled && sampledVersion == o.sampledVersion;
        }
    };
    // The commands that made a target's pixels, from a clear of all of them,
    // their vertices, and the target's content version they left.
    struct Recipe {
        std::vector<Step> steps;
        std::vector<GpuVertex> vertices;
        std::uint64_t result = 0;
        bool usable = false;
    };

    void appendSpan(Command& command, const Span& vertices);
    // Gathers the surface's queued commands into candidate_; true when they
    // are the target's recipe and the target holds what that left.
    bool repeatsWhatItHolds(const Surface& surface, const Texture& target);
    // A command of another surface that samples the target is queued after
    // the target's first queued command: it reads a state of the target that
    // only the queued commands make, so they cannot be dropped.
    bool sampledBetween(const Surface& surface, const Texture& target) const;
    // Takes candidate_ as the target's recipe, now that it was sent.
    void keepRecipe(const Texture& target);
    // Forgets the surface's queued commands.
    void dropSurface(const Surface& surface);
    bool overlaps(const Command& command, const Span& vertices) const;
    // Sends the surface's commands, and the rest too unless they can wait.
    template <typename Send>
    void flushSurface(const Surface& surface, Send&& send);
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
    // Set when a draw joined a command before the last: the vertices must
    // be put in command order before they are sent.
    bool reordered_ = false;
    std::unique_ptr<GpuVertex[]> staged_;
    std::size_t stagedCapacity_ = 0;
    std::unordered_map<const Texture*, Recipe> recipes_;
    Recipe candidate_;
};

template <typename Texture>
void CommandQueue<Texture>::clear(const Surface& surface, Texture* target, std::uint32_t argb) {
    // A clear right after a clear of the same surface replaces it.
    if (!commands_.empty() && commands_.back().clear && commands_.back().state.surface == surface) {
        commands_.back().argb = argb;
        return;
    }
    Command c{};
    c.state.surface = surface;
    c.clear = true;
    c.argb = argb;
    c.target = target;
    commands_.push_back(c);
}

template <typename Texture>
void CommandQueue<Texture>::draw(const DrawState& state, std::size_t count, const BatchFacts& facts,
                                 Texture* sampled, Texture* target, bool coversSurface) {
    // Bounds that are not numbers overlap everything.
    const float inf = std::numeric_limits<float>::infinity();
    const Span vertices = facts.finite
                              ? Span{vertexCount_, count, facts.minX, facts.minY, facts.maxX, facts.maxY, kNoSpan}
                              : Span{vertexCount_, count, -inf, -inf, inf, inf, kNoSpan};
    vertexCount_ += count;
    // A clear that the draw paints over entirely, opaque, is not needed when
    // nothing drew into the surface since and nothing sampled it since: a
    // scene that only cleared stays queued, so a draw elsewhere may have
    // used the cleared target before this one covers it.
    if (coversSurface) {
        for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
            if (it->state.surface == state.surface) {
                if (it->clear) {
                    commands_.erase(std::next(it).base());
                }
                break;
            }
            if (target != nullptr && it->sampled == target) {
                break;
            }
        }
    }
    // The draw joins the last command of its state if every command after
    // that one lies elsewhere on the surface: drawn before them instead of
    // after, it changes no pixel.
    std::size_t looked = 0;
    for (std::size_t i = commands_.size(); i-- > 0 && looked < kLookBack; ++looked) {
        Command& c = commands_[i];
        if (c.clear || c.state.surface != state.surface) {
            break;
        }
        if (c.state == state) {
            appendSpan(c, vertices);
            reordered_ = reordered_ || i + 1 < commands_.size();
            return;
        }
        if (overlaps(c, vertices)) {
            break;
        }
    }
    spans_.push_back(vertices);
    Command c{};
    c.state = state;
    c.firstSpan = c.lastSpan = spans_.size() - 1;
    c.count = vertices.count;
    c.sampled = state.shading != Shading::VertexColour ? sampled : nullptr;
    c.target = target;
    commands_.push_back(c);
}

template <typename Texture>
void CommandQueue<Texture>::appendSpan(Command& command, const Span& vertices) {
    Span& last = spans_[command.lastSpan];
    command.count += vertices.count;
    if (last.first + last.count == vertices.first) {
        last.count += vertices.count;
        last.x0 = std::min(last.x0, vertices.x0);
        last.y0 = std::min(last.y0, vertices.y0);
        last.x1 = std::max(last.x1, vertices.x1);
        last.y1 = std::max(last.y1, vertices.y1);
        return;
    }
    spans_.push_back(vertices);
    spans_[command.lastSpan].next = spans_.size() - 1;
    command.lastSpan = spans_.size() - 1;
}

// Touching counts: a pixel centre on a shared edge may belong to either.
// So does a span whose bounds are not numbers, and a command too long to test.
template <typename Texture>
bool CommandQueue<Texture>::overlaps(const Command& command, const Span& b) const {
    std::size_t tests = 0;
    for (std::size_t i = command.firstSpan; i != kNoSpan; i = spans_[i].next) {
        const Span& a = spans_[i];
        if (++tests > kMaxOverlapTests ||
            !(a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0)) {
            return true;
        }
    }
    return false;
}

template <typename Texture>
bool CommandQueue<Texture>::repeatsWhatItHolds(const Surface& surface, const Texture& target) {
    candidate_.steps.clear();
    candidate_.vertices.clear();
    // Only a scene that starts from a clear makes pixels of its commands
    // alone; one that samples a texture still being drawn into, or the
    // target itself, depends on more.
    candidate_.usable = true;
    for (const Command& c : commands_) {
        if (c.state.surface != surface) {
            continue;
        }
        if (candidate_.steps.empty() && !c.clear) {
            candidate_.usable = false;
        }
        if (c.sampled != nullptr &&
            (c.sampled == &target ||
             std::any_of(commands_.begin(), commands_.end(),
                         [&c](const Command& d) { return d.target == c.sampled; }))) {
            candidate_.usable = false;
        }
        candidate_.steps.push_back(Step{c.clear, c.clear ? c.argb : 0u, c.state, c.count, c.sampled,
                                        c.sampled != nullptr ? c.sampled->contentVersion() : 0u});
        if (candidate_.vertices.size() + c.count > kMaxKeptVertices) {
            candidate_.usable = false;
        }
        for (std::size_t i = c.clear || !candidate_.usable ? kNoSpan : c.firstSpan; i != kNoSpan;
             i = spans_[i].next) {
            const Span& span = spans_[i];
            candidate_.vertices.insert(candidate_.vertices.end(), vertices_.get() + span.first,
                                       vertices_.get() + span.first + span.count);
        }
    }
    const auto it = recipes_.find(&target);
    return candidate_.usable && it != recipes_.end() && it->second.usable &&
           it->second.result == target.contentVersion() && it->second.steps == candidate_.steps &&
           it->second.vertices.size() == candidate_.vertices.size() &&
           std::memcmp(it->second.vertices.data(), candidate_.vertices.data(),
                       candidate_.vertices.size() * sizeof(GpuVertex)) == 0;
}

template <typename Texture>
bool CommandQueue<Texture>::sampledBetween(const Surface& surface, const Texture& target) const {
    const auto first = std::find_if(commands_.begin(), commands_.end(),
                                    [&surface](const Command& c) { return c.state.surface == surface; });
    return std::any_of(first, commands_.end(), [&](const Command& c) {
        return c.state.surface != surface && c.sampled == &target;
    });
}

template <typename Texture>
void CommandQueue<Texture>::keepRecipe(const Texture& target) {
    if (!candidate_.usable) {
        recipes_.erase(&target);
        return;
    }
    Recipe& kept = recipes_[&target];
    kept.steps.swap(candidate_.steps);
    kept.vertices.swap(candidate_.vertices);
    kept.result = target.contentVersion();
    kept.usable = true;
}

template <typename Texture>
void CommandQueue<Texture>::dropSurface(const Surface& surface) {
    // The dropped vertices are given back when nothing kept lies after them.
    std::size_t firstDropped = vertexCount_, keptEnd = 0;
    for (const Command& c : commands_) {
        for (std::size_t i = c.clear ? kNoSpan : c.firstSpan; i != kNoSpan; i = spans_[i].next) {
            if (c.state.surface == surface) {
                firstDropped = std::min(firstDropped, spans_[i].first);
            } else {
                keptEnd = std::max(keptEnd, spans_[i].first + spans_[i].count);
            }
        }
    }
    commands_.erase(std::remove_if(commands_.begin(), commands_.end(),
                                   [&surface](const Command& c) { return c.state.surface == surface; }),
                    commands_.end());
    if (commands_.empty()) {
        discard();
    } else if (keptEnd <= firstDropped) {
        vertexCount_ = std::min(vertexCount_, firstDropped);
    }
}

template <typename Texture>
void CommandQueue<Texture>::gatherVertices() {
    if (stagedCapacity_ < vertexCount_) {
        staged_ = std::make_unique<GpuVertex[]>(vertexCapacity_);
        stagedCapacity_ = vertexCapacity_;
    }
    std::size_t next = 0;
    for (Command& c : commands_) {
        c.drawFirst = next;
        for (std::size_t i = c.clear ? kNoSpan : c.firstSpan; i != kNoSpan; i = spans_[i].next) {
            const Span& span = spans_[i];
            std::copy(vertices_.get() + span.first, vertices_.get() + span.first + span.count,
                      staged_.get() + next);
            next += span.count;
        }
    }
}

template <typename Texture>
template <typename Send>
void CommandQueue<Texture>::flush(Send&& send) {
    if (commands_.empty()) {
        vertexCount_ = 0;
        return;
    }
    if (reordered_) {
        gatherVertices();
    } else {
        for (Command& c : commands_) {
            c.drawFirst = c.clear ? 0 : spans_[c.firstSpan].first;
        }
    }
    send(static_cast<const GpuVertex*>(reordered_ ? staged_.get() : vertices_.get()), vertexCount_,
         static_cast<const std::vector<Command>&>(commands_));
    discard();
}

// When the rest of the queue is clears of other surfaces that nothing here
// samples, only this surface's commands go: the clears wait for their own
// surfaces' drawing (a clear and the drawing after it are one pass for
// llvmpipe instead of two), and the window's may still be painted over.
template <typename Texture>
template <typename Send>
void CommandQueue<Texture>::flushSurface(const Surface& surface, Send&& send) {
    const auto others = [&surface](const Command& c) { return c.state.surface != surface; };
    const bool apart = std::all_of(commands_.begin(), commands_.end(), [&](const Command& c) {
        if (others(c)) {
            return c.clear;
        }
        return c.sampled == nullptr ||
               std::none_of(commands_.begin(), commands_.end(), [&c](const Command& d) {
                   return d.clear && d.target == c.sampled;
               });
    });
    if (!apart || std::none_of(commands_.begin(), commands_.end(), others)) {
        flush(send);
        return;
    }
    kept_.clear();
    std::copy_if(commands_.begin(), commands_.end(), std::back_inserter(kept_), others);
    commands_.erase(std::remove_if(commands_.begin(), commands_.end(), others), commands_.end());
    flush(send);
    commands_.swap(kept_);
}

}  // namespace olt

#endif
