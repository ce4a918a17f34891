// RepeatCache.h - what made each render target's pixels (and the window's),
// for telling that a scene about to be sent into it would change none of
// them.
//
// The invariant: a recipe is kept for a target only as the commands last
// sent into it, in full and in order, when they start with a clear of the
// whole target or with a draw whose first triangles paint every pixel of
// it, opaque, and every texture they sample has the version recorded with
// them; it is kept with the version those commands left the target at.
// Such commands make the same pixels from whatever the target held, so
// while the target still has that version, sending the same commands over
// the same vertices again changes no pixel of it.
//
// What the cache cannot see is the caller's to say (refuse()): a scene that
// samples its own target or a texture drawn into in the same flush, and
// whether anything will read a state of the target that dropping the scene
// would remove.
//
// Implemented: recipes by target address, up to kMaxKeptVertices vertices a
// scene. Not implemented: partial matches; a recipe that differs anywhere
// is replaced by the new one.
#ifndef ORLITH_REPEAT_CACHE_H
#define ORLITH_REPEAT_CACHE_H

#include "DrawState.h"
#include "GpuVertex.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace olt {

class RepeatCache {
public:
    // A scene is kept for telling whether the next one repeats it only up
    // to this many vertices (1.75 MiB); a larger one is sent every time.
    static constexpr std::size_t kMaxKeptVertices = 65536;

    RepeatCache();

    // A scene is described command by command, in the order it is sent:
    // begin(), then addClear() or addDraw() (with that draw's vertices
    // through addVertices(), in order) for each command. `covers`: the
    // draw's first triangles paint every pixel of the surface, opaque.
    void begin();
    void addClear(const Surface& surface, std::uint32_t argb);
    void addDraw(const DrawState& state, std::size_t count, const void* sampled,
                 std::uint64_t sampledVersion, bool covers);
    void addVertices(const GpuVertex* vertices, std::size_t count);
    // The scene's pixels depend on more than its commands: it is never a
    // repeat, nor kept.
    void refuse() { candidate_.usable = false; }

    // The scene described is the target's recipe, and the target still has
    // the version that recipe left. A target is known by its address; null
    // stands for the window.
    bool repeats(const void* target, std::uint64_t targetVersion) const;
    // The scene described was sent into the target, which now has
    // targetVersion: it becomes the target's recipe, or, when it cannot be
    // one, the target has none.
    void keep(const void* target, std::uint64_t targetVersion);
    // The target goes away.
    void forget(const void* target) { recipes_.erase(target); }

private:
    // What one command did to a target, as far as its pixels go.
    struct Step {
        bool clear;
        std::uint32_t argb;
        DrawState state;
        std::size_t count;
        const void* sampled;
        std::uint64_t sampledVersion;
        bool operator==(const Step& o) const {
            return clear == o.clear && argb == o.argb && state == o.state && count == o.count &&
                   sampled == o.sampled && sampledVersion == o.sampledVersion;
        }
    };
    struct Recipe {
        std::vector<Step> steps;
        std::vector<GpuVertex> vertices;
        std::uint64_t result = 0;  // the target's version the steps left
        bool usable = false;
    };

    std::unordered_map<const void*, Recipe> recipes_;
    Recipe candidate_;
};

}  // namespace olt

#endif
