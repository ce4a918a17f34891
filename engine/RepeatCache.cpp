// RepeatCache.cpp - recipes of render targets' pixels.
#include "RepeatCache.h"

#include <cstring>

namespace olt {

RepeatCache::RepeatCache() {
    recipes_.reserve(64);
}

void RepeatCache::begin() {
    candidate_.steps.clear();
    candidate_.vertices.clear();
    candidate_.usable = true;
}

void RepeatCache::addClear(const Surface& surface, std::uint32_t argb) {
    // The surface, so that a clear of the window at another size differs.
    DrawState state;
    state.surface = surface;
    candidate_.steps.push_back(Step{true, argb, state, 0, nullptr, 0});
}

void RepeatCache::addDraw(const DrawState& state, std::size_t count, const void* sampled,
                          std::uint64_t sampledVersion, bool covers) {
    // Only a scene that starts by painting every pixel, by a clear or an
    // opaque draw, makes pixels of its commands alone.
    if (candidate_.steps.empty() && !covers) {
        candidate_.usable = false;
    }
    candidate_.steps.push_back(Step{false, 0, state, count, sampled, sampled != nullptr ? sampledVersion : 0});
}

void RepeatCache::addVertices(const GpuVertex* vertices, std::size_t count) {
    if (!candidate_.usable) {
        return;
    }
    if (candidate_.vertices.size() + count > kMaxKeptVertices) {
        candidate_.usable = false;
        return;
    }
    candidate_.vertices.insert(candidate_.vertices.end(), vertices, vertices + count);
}

bool RepeatCache::repeats(const void* target, std::uint64_t targetVersion) const {
    const auto it = recipes_.find(target);
    if (!candidate_.usable || it == recipes_.end()) {
        return false;
    }
    const Recipe& kept = it->second;
    return kept.result == targetVersion && kept.steps == candidate_.steps &&
           kept.vertices.size() == candidate_.vertices.size() &&
           (kept.vertices.empty() || std::memcmp(kept.vertices.data(), candidate_.vertices.data(),
                       candidate_.vertices.size() * sizeof(GpuVertex)) == 0);
}

void RepeatCache::keep(const void* target, std::uint64_t targetVersion) {
    if (!candidate_.usable) {
        recipes_.erase(target);
        return;
    }
    Recipe& kept = recipes_[target];
    kept.steps.swap(candidate_.steps);
    kept.vertices.swap(candidate_.vertices);
    kept.result = targetVersion;
    kept.usable = true;
    candidate_.usable = false;
}

}  // namespace olt
