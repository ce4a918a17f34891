// CommandQueue.cpp - storing, joining and dropping queued commands.
#include "CommandQueue.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace olt {

CommandQueue::CommandQueue()
    : vertices_(std::make_unique<GpuVertex[]>(kInitialVertices)), vertexCapacity_(kInitialVertices) {
    commands_.reserve(256);
    kept_.reserve(64);
    spans_.reserve(1024);
}

GpuVertex* CommandQueue::reserve(std::size_t count) {
    if (vertexCount_ + count > kMaxVertices) {
        return nullptr;
    }
    if (vertexCount_ + count > vertexCapacity_) {
        const std::size_t capacity = std::min(kMaxVertices, std::max(vertexCount_ + count, 2 * vertexCapacity_));
        auto grown = std::make_unique<GpuVertex[]>(capacity);
        std::copy(vertices_.get(), vertices_.get() + vertexCount_, grown.get());
        vertices_ = std::move(grown);
        vertexCapacity_ = capacity;
    }
    return vertices_.get() + vertexCount_;
}

bool CommandQueue::drawsInto(const Surface& surface) const {
    return std::any_of(commands_.begin(), commands_.end(),
                       [&surface](const Command& c) { return !c.clear && c.state.surface == surface; });
}

bool CommandQueue::uses(const QueuedTexture* texture) const {
    return std::any_of(commands_.begin(), commands_.end(),
                       [texture](const Command& c) { return c.sampled == texture || c.target == texture; });
}

void CommandQueue::discard() {
    commands_.clear();
    spans_.clear();
    reordered_ = false;
    vertexCount_ = 0;
}

// ---------------------------------------------------------------- queuing

void CommandQueue::clear(const Surface& surface, QueuedTexture* target, std::uint32_t argb) {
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

void CommandQueue::draw(const DrawState& state, std::size_t count, const BatchFacts& facts,
                        QueuedTexture* sampled, QueuedTexture* target, bool coversSurface) {
    // Bounds that are not numbers overlap everything.
    const float inf = std::numeric_limits<float>::infinity();
    const Span vertices = facts.finite
                              ? Span{vertexCount_, count, facts.minX, facts.minY, facts.maxX, facts.maxY, kNoSpan}
                              : Span{vertexCount_, count, -inf, -inf, inf, inf, kNoSpan};
    const std::size_t first = vertexCount_;
    vertexCount_ += count;
    const float area = facts.finite ? (facts.maxX - facts.minX) * (facts.maxY - facts.minY) : inf;
    if (state.blend == Blend::Off && !state.scissor && facts.finite) {
        hideUnder(state, first, count, target);
    }
    if (coversSurface) {
        dropCoveredClear(state.surface, target);
    }
    if (joinEarlier(state, vertices, area)) {
        return;
    }
    spans_.push_back(vertices);
    Command c{};
    c.state = state;
    c.firstSpan = c.lastSpan = spans_.size() - 1;
    c.count = vertices.count;
    c.sampled = state.shading != Shading::VertexColour ? sampled : nullptr;
    c.target = target;
    c.opaqueArea = state.blend == Blend::Off ? area : 0.0f;
    c.covers = coversSurface;
    commands_.push_back(c);
}

// Triangles that a later opaque rectangle paints over need not be drawn: it
// covers every pixel centre they would have, and replaces what they leave
// (blending off, or, joined to a blending command, with opaque texels and
// colours). Only the rectangle's surface, and only back to what read it
// (a command that samples it) or cleared it. The rectangle is the part its
// quad surely covers (surelyCovered), which leaves out a pixel centre GL's
// rounding may give either way; a scissor would uncover parts of it.
// Commands after one this draw joins lie elsewhere, so every triangle it
// hides is drawn before it.
void CommandQueue::hideUnder(const DrawState& state, std::size_t first, std::size_t count,
                             const QueuedTexture* target) {
    SurfaceRect hiders[kMaxHiders];
    std::size_t found = 0;
    const float least = std::min(kMinHiderArea, static_cast<float>(state.surface.width) *
                                                    static_cast<float>(state.surface.height) / 16.0f);
    for (std::size_t q = 0; q + 6 <= count && q < 6 * kMaxHiderQuads && found < kMaxHiders; q += 6) {
        SurfaceRect r{};
        if (surelyCovered(vertices_.get() + first + q, state.toClip, state.surface, r) &&
            (r.x1 - r.x0) * (r.y1 - r.y0) >= least) {
            hiders[found++] = r;
        }
    }
    std::size_t tests = 0;
    for (std::size_t i = commands_.size(); found > 0 && i-- > 0;) {
        const Command& c = commands_[i];
        if ((target != nullptr && c.sampled == target) || (c.clear && c.state.surface == state.surface)) {
            return;
        }
        if (c.clear || c.state.surface != state.surface) {
            continue;
        }
        for (std::size_t k = c.firstSpan; k != kNoSpan; k = spans_[k].next) {
            GpuVertex* v = vertices_.get() + spans_[k].first;
            for (std::size_t t = 0; t + 3 <= spans_[k].count; t += 3) {
                if (++tests > kMaxHideTests) {
                    return;
                }
                for (std::size_t h = 0; h < found; ++h) {
                    if (triangleInside(v + t, c.state.toClip, state.surface, hiders[h])) {
                        v[t + 1] = v[t];
                        v[t + 2] = v[t];
                        break;
                    }
                }
            }
        }
    }
}

// A clear that a draw paints over entirely, opaque, is not needed when
// nothing drew into the surface since and nothing sampled it since: a
// scene that only cleared stays queued, so a draw elsewhere may have used
// the cleared target before this one covers it.
void CommandQueue::dropCoveredClear(const Surface& surface, const QueuedTexture* target) {
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
        if (it->state.surface == surface) {
            if (it->clear) {
                commands_.erase(std::next(it).base());
            }
            return;
        }
        if (target != nullptr && it->sampled == target) {
            return;
        }
    }
}

// The draw joins the last command of its state if every command after that
// one lies elsewhere on the surface: drawn before them instead of after, it
// changes no pixel.
bool CommandQueue::joinEarlier(const DrawState& state, const Span& vertices, float area) {
    std::size_t looked = 0;
    for (std::size_t i = commands_.size(); i-- > 0 && looked < kLookBack; ++looked) {
        Command& c = commands_[i];
        if (c.clear || c.state.surface != state.surface) {
            return false;
        }
        if (mayJoin(c, state, area)) {
            appendSpan(c, vertices);
            return true;
        }
        if (overlaps(c, vertices)) {
            return false;
        }
    }
    return false;
}

// Blending an opaque draw changes none of its pixels, so a draw and a
// command that differ only in that one of them blends may share a draw
// call, which then blends: as long as the opaque part is small, for a large
// one is cheaper unblended in a draw call of its own.
bool CommandQueue::mayJoin(Command& c, const DrawState& state, float area) {
    if (c.state.blend == state.blend) {
        if (!(c.state == state)) {
            return false;
        }
        c.opaqueArea += state.blend == Blend::Off ? area : 0.0f;
        return true;
    }
    DrawState alike = state;
    alike.blend = c.state.blend;
    if (!(c.state == alike)) {
        return false;
    }
    if (state.blend == Blend::Off) {
        return area <= kSmallOpaqueArea;
    }
    if (c.state.blend == Blend::Off && c.opaqueArea <= kSmallOpaqueArea) {
        c.state.blend = state.blend;
        c.opaqueArea = 0.0f;
        return true;
    }
    return false;
}

void CommandQueue::appendSpan(Command& command, const Span& vertices) {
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
    // Not where the command's vertices end: past other commands' (it joined
    // one before the last), or past a dropped scene's, which stay in place
    // while anything kept lies after them.
    spans_.push_back(vertices);
    spans_[command.lastSpan].next = spans_.size() - 1;
    command.lastSpan = spans_.size() - 1;
    reordered_ = true;
}

// Touching counts: a pixel centre on a shared edge may belong to either.
// So does a span whose bounds are not numbers, and a command too long to test.
bool CommandQueue::overlaps(const Command& command, const Span& b) const {
    std::size_t tests = 0;
    for (std::size_t i = command.firstSpan; i != kNoSpan; i = spans_[i].next) {
        const Span& a = spans_[i];
        if (++tests > kMaxOverlapTests || !(a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- finished targets

bool CommandQueue::targetFinished(const Surface& surface, QueuedTexture* target, Sender& sender) {
    if (!drawsInto(surface)) {
        return false;
    }
    if (target != nullptr && repeatsWhatItHolds(surface, target) && !sampledBetween(surface, *target)) {
        dropSurface(surface);
        return false;
    }
    flushSurface(surface, sender);
    if (target != nullptr) {
        repeats_.keep(target, target->contentVersion());
    }
    return true;
}

bool CommandQueue::repeatsWhatItHolds(const Surface& surface, const QueuedTexture* target) {
    repeats_.begin();
    for (const Command& c : commands_) {
        if (c.state.surface != surface) {
            continue;
        }
        if (c.clear) {
            repeats_.addClear(surface, c.argb);
            continue;
        }
        // One that samples a texture still being drawn into, or the target
        // itself, depends on more than its commands.
        if (c.sampled != nullptr &&
            (c.sampled == target || std::any_of(commands_.begin(), commands_.end(), [&c](const Command& d) {
                 return d.target == c.sampled;
             }))) {
            repeats_.refuse();
        }
        repeats_.addDraw(c.state, c.count, c.sampled, c.sampled != nullptr ? c.sampled->contentVersion() : 0,
                         c.covers);
        for (std::size_t i = c.firstSpan; i != kNoSpan; i = spans_[i].next) {
            repeats_.addVertices(vertices_.get() + spans_[i].first, spans_[i].count);
        }
    }
    return repeats_.repeats(target, target != nullptr ? target->contentVersion() : 0);
}

// ---------------------------------------------------------------- the frame's end

// The window's pixels after its recipe depend on the recipe alone (it
// starts by painting every pixel), so a frame whose window commands repeat
// it may show the copy the sender kept of them. The window's queued
// commands are all that is left of its frame to send: what went earlier
// (a read of the screen, a lock) lies under the recipe's first command.
void CommandQueue::endFrame(const Surface& window, Sender& sender) {
    const bool drawn = std::any_of(commands_.begin(), commands_.end(),
                                   [&window](const Command& c) { return c.state.surface == window; });
    if (!drawn) {
        // Nothing to compare; the recipe and its copy stay as they were.
        flush(sender);
        return;
    }
    const bool repeats = repeatsWhatItHolds(window, nullptr);
    if (repeats && windowKept_) {
        dropSurface(window);
        flush(sender);
        sender.showKeptWindow(window);
        windowShown_ = true;
        repeatsBeforeKeeping_ = 1;
        return;
    }
    flush(sender);
    if (repeats) {
        if (++windowRepeats_ >= repeatsBeforeKeeping_) {
            windowKept_ = sender.keepWindow(window);
            windowShown_ = false;
        }
        return;
    }
    if (windowKept_ && !windowShown_) {
        repeatsBeforeKeeping_ = std::min(2 * repeatsBeforeKeeping_, kMaxRepeatsBeforeKeeping);
    }
    repeats_.keep(nullptr, 0);
    windowKept_ = false;
    windowRepeats_ = 0;
}

void CommandQueue::forgetWindow() {
    repeats_.forget(nullptr);
    windowKept_ = false;
    windowRepeats_ = 0;
}

bool CommandQueue::sampledBetween(const Surface& surface, const QueuedTexture& target) const {
    const auto first = std::find_if(commands_.begin(), commands_.end(),
                                    [&surface](const Command& c) { return c.state.surface == surface; });
    return std::any_of(first, commands_.end(),
                       [&](const Command& c) { return c.state.surface != surface && c.sampled == &target; });
}

void CommandQueue::dropSurface(const Surface& surface) {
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

// ---------------------------------------------------------------- sending

void CommandQueue::gatherVertices() {
    if (stagedCapacity_ < vertexCount_) {
        staged_ = std::make_unique<GpuVertex[]>(vertexCapacity_);
        stagedCapacity_ = vertexCapacity_;
    }
    std::size_t next = 0;
    for (Command& c : commands_) {
        c.drawFirst = next;
        for (std::size_t i = c.clear ? kNoSpan : c.firstSpan; i != kNoSpan; i = spans_[i].next) {
            const Span& span = spans_[i];
            std::copy(vertices_.get() + span.first, vertices_.get() + span.first + span.count, staged_.get() + next);
            next += span.count;
        }
    }
}

void CommandQueue::flush(Sender& sender) {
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
    sender.send(reordered_ ? staged_.get() : vertices_.get(), vertexCount_, commands_);
    discard();
}

// When the rest of the queue is clears of other surfaces that nothing here
// samples, only this surface's commands go: the clears wait for their own
// surfaces' drawing (a clear and the drawing after it are one pass for
// llvmpipe instead of two), and the window's may still be painted over.
void CommandQueue::flushSurface(const Surface& surface, Sender& sender) {
    const auto others = [&surface](const Command& c) { return c.state.surface != surface; };
    const bool apart = std::all_of(commands_.begin(), commands_.end(), [&](const Command& c) {
        if (others(c)) {
            return c.clear;
        }
        return c.sampled == nullptr || std::none_of(commands_.begin(), commands_.end(), [&c](const Command& d) {
                   return d.clear && d.target == c.sampled;
               });
    });
    if (!apart || std::none_of(commands_.begin(), commands_.end(), others)) {
        flush(sender);
        return;
    }
    kept_.clear();
    std::copy_if(commands_.begin(), commands_.end(), std::back_inserter(kept_), others);
    commands_.erase(std::remove_if(commands_.begin(), commands_.end(), others), commands_.end());
    flush(sender);
    commands_.swap(kept_);
}

}  // namespace olt
