// RepeatCacheTest.cpp - the repeat cache on its own: a scene described again
// is a repeat only when every command, every vertex, every sampled texture's
// version and the target's version are what the kept recipe had.
#include "RepeatCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace olt;

namespace {

int targetA = 0, targetB = 0, texture = 0;  // only their addresses count

struct Scene {
    bool startsWithClear = true;
    Surface surface{0, 64, 32};
    bool covers = false;  // the draw paints every pixel, opaque
    std::uint32_t argb = 0xFF0000FFu;
    std::vector<GpuVertex> vertices = std::vector<GpuVertex>(6, GpuVertex{1, 2, 0xFFFFFFFFu, 0, 0, 0, 0});
    std::uint64_t sampledVersion = 7;
    bool refused = false;
};

void describe(RepeatCache& cache, const Scene& s) {
    cache.begin();
    if (s.startsWithClear) {
        cache.addClear(s.surface, s.argb);
    }
    DrawState state;
    state.shading = Shading::Texel;
    cache.addDraw(state, s.vertices.size(), &texture, s.sampledVersion, s.covers);
    cache.addVertices(s.vertices.data(), s.vertices.size());
    if (s.refused) {
        cache.refuse();
    }
}

struct Case {
    const char* name;
    std::function<void(Scene&)> change;  // the second scene, from the first
    std::uint64_t versionAfter;          // the target's version when it comes
    const void* target;                  // where it goes
    bool repeats;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Repeat : public ::testing::TestWithParam<Case> {};

TEST_P(Repeat, IsTheKeptRecipeWithEverythingItRead) {
    const Case& c = GetParam();
    RepeatCache cache;
    Scene first;
    describe(cache, first);
    EXPECT_FALSE(cache.repeats(&targetA, 1)) << "nothing kept yet";
    cache.keep(&targetA, 1);
    Scene second = first;
    c.change(second);
    describe(cache, second);
    EXPECT_EQ(cache.repeats(c.target, c.versionAfter), c.repeats);
}

INSTANTIATE_TEST_SUITE_P(
    RepeatCache, Repeat,
    ::testing::Values(
        Case{"TheSame", [](Scene&) {}, 1, &targetA, true},
        Case{"TheTargetChangedSince", [](Scene&) {}, 2, &targetA, false},
        Case{"AnotherTarget", [](Scene&) {}, 1, &targetB, false},
        Case{"TheClearColour", [](Scene& s) { s.argb = 0xFF00FF00u; }, 1, &targetA, false},
        Case{"AVertex", [](Scene& s) { s.vertices[5].colour = 0xFFFFFFFEu; }, 1, &targetA, false},
        Case{"AVertexMore", [](Scene& s) { s.vertices.push_back(s.vertices.back()); }, 1, &targetA, false},
        Case{"TheSampledTextureChanged", [](Scene& s) { s.sampledVersion = 8; }, 1, &targetA, false},
        Case{"NoClearFirst", [](Scene& s) { s.startsWithClear = false; }, 1, &targetA, false},
        // The window's clear: the same colour at another size is not the same.
        Case{"AClearOfAnotherSize", [](Scene& s) { s.surface.width = 65; }, 1, &targetA, false},
        Case{"Refused", [](Scene& s) { s.refused = true; }, 1, &targetA, false}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// A scene makes its pixels alone when it starts by painting all of them:
// by a clear, or by a draw that covers the surface, opaque.
TEST(RepeatCache, AClearOrACoveringDrawFirstMakesARecipe) {
    struct Start {
        bool clear, covers, recipe;
    };
    for (const Start start : {Start{true, false, true}, Start{false, true, true}, Start{false, false, false}}) {
        RepeatCache cache;
        Scene scene;
        scene.startsWithClear = start.clear;
        scene.covers = start.covers;
        describe(cache, scene);
        cache.keep(&targetA, 1);
        describe(cache, scene);
        EXPECT_EQ(cache.repeats(&targetA, 1), start.recipe) << start.clear << start.covers;
    }
}

// What cannot be a recipe replaces the one kept: the target has none after.
TEST(RepeatCache, ASceneThatCannotBeARecipeForgetsTheKeptOne) {
    for (const auto& spoil : std::vector<std::function<void(Scene&)>>{
             [](Scene& s) { s.startsWithClear = false; }, [](Scene& s) { s.refused = true; },
             [](Scene& s) { s.vertices.resize(RepeatCache::kMaxKeptVertices + 6, s.vertices[0]); }}) {
        RepeatCache cache;
        Scene scene;
        describe(cache, scene);
        cache.keep(&targetA, 1);
        Scene spoiled = scene;
        spoil(spoiled);
        describe(cache, spoiled);
        EXPECT_FALSE(cache.repeats(&targetA, 1));
        cache.keep(&targetA, 2);
        describe(cache, scene);
        EXPECT_FALSE(cache.repeats(&targetA, 2));
        EXPECT_FALSE(cache.repeats(&targetA, 1));
    }
}

TEST(RepeatCache, KeepsScenesUpToItsBoundAndNoLarger) {
    for (const std::size_t count : {RepeatCache::kMaxKeptVertices, RepeatCache::kMaxKeptVertices + 6}) {
        RepeatCache cache;
        Scene scene;
        scene.vertices.resize(count, scene.vertices[0]);
        describe(cache, scene);
        cache.keep(&targetA, 1);
        describe(cache, scene);
        EXPECT_EQ(cache.repeats(&targetA, 1), count <= RepeatCache::kMaxKeptVertices) << count;
    }
}

TEST(RepeatCache, AForgottenTargetHasNoRecipe) {
    RepeatCache cache;
    describe(cache, Scene{});
    cache.keep(&targetA, 1);
    cache.forget(&targetA);
    describe(cache, Scene{});
    EXPECT_FALSE(cache.repeats(&targetA, 1));
}

}  // namespace
