// BatchThroughput.cpp - Graph_RenderBatch throughput into a render target:
// small batches that merge into one draw call, against batches that cannot
// merge because the texture or the transform changes between them. Each
// iteration reads a pixel back, so llvmpipe has really drawn the frame; times
// are wall-clock, as llvmpipe rasterises on threads of its own. And the cost
// of the check every call that takes a texture makes of it.
#include <orlith/olt.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

olt::oltTexture* target = nullptr;
olt::oltTexture* textures[2] = {nullptr, nullptr};

// One quad per batch, spread over the target.
std::vector<olt::oltVertex> quads(int count) {
    std::vector<olt::oltVertex> v;
    v.reserve(static_cast<std::size_t>(count) * 6);
    for (int i = 0; i < count; ++i) {
        const auto x = static_cast<float>((i * 13) % 500);
        const auto y = static_cast<float>((i * 7) % 500);
        const std::uint32_t c = 0xC0000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
        const olt::oltVertex a{x, y, 0, c, 0, 0}, b{x + 12, y, 0, c, 1, 0},
            d{x + 12, y + 12, 0, c, 1, 1}, e{x, y + 12, 0, c, 0, 1};
        v.insert(v.end(), {a, b, d, a, d, e});
    }
    return v;
}

void finish() {
    // A read-back waits for every queued draw to land.
    benchmark::DoNotOptimize(target->lock(true, 0, 0, 1, 1));
    target->unlock();
}

enum class Kind { SameState, AlternatingTextures, TransformPerBatch };

void drawBatches(benchmark::State& state, Kind kind) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<olt::oltVertex> v = quads(count);
    for (auto _ : state) {
        olt::Graph_BeginScene(target);
        olt::Graph_Clear(0);
        for (int i = 0; i < count; ++i) {
            olt::oltTexture* texture = textures[kind == Kind::AlternatingTextures ? i & 1 : 0];
            if (kind == Kind::TransformPerBatch) {
                // What a GUI does: each window's geometry at its own offset.
                olt::Graph_SetTransform(0, 0, static_cast<float>(i & 7), 0, 0, 1, 1);
            }
            olt::Graph_RenderBatch(&v[static_cast<std::size_t>(i) * 6], 2, texture,
                                   olt::BLEND_NORMAL);
        }
        olt::Graph_EndScene();
        finish();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["batches"] = count;
}

void BM_MergingBatches(benchmark::State& state) {
    drawBatches(state, Kind::SameState);
}
void BM_TextureChangeEveryBatch(benchmark::State& state) {
    drawBatches(state, Kind::AlternatingTextures);
}
void BM_TransformChangeEveryBatch(benchmark::State& state) {
    drawBatches(state, Kind::TransformPerBatch);
}

// What checking a texture handle costs a call: the cheapest call that takes
// one, among this many live textures.
void BM_CallTakingATexture(benchmark::State& state) {
    std::vector<olt::oltTexture*> live;
    for (int i = 2; i < state.range(0); ++i) live.push_back(olt::Texture_Create(1, 1));
    live.insert(live.end(), std::begin(textures), std::end(textures));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(live[i]->getWidth(false));
        i = i + 1 < live.size() ? i + 1 : 0;
    }
    for (std::size_t k = 0; k + 2 < live.size(); ++k) live[k]->release();
}

BENCHMARK(BM_CallTakingATexture)->Arg(2)->Arg(1000);
BENCHMARK(BM_MergingBatches)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TextureChangeEveryBatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TransformChangeEveryBatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!olt::Engine_Create(32)) {
        return 1;
    }
    olt::System_SetState(olt::OLT_INT_SCREEN_WIDTH, 64);
    olt::System_SetState(olt::OLT_INT_SCREEN_HEIGHT, 64);
    if (!olt::System_Initiate()) {
        olt::Engine_Release();
        return 1;
    }
    target = olt::Texture_CreateRenderTarget(512, 512, false, false);
    for (olt::oltTexture*& t : textures) {
        t = olt::Texture_Create(16, 16);
        std::uint32_t* p = t->lock(false, 0, 0, 0, 0);
        for (int i = 0; i < 256; ++i) {
            p[i] = 0xFFFFFFFFu - static_cast<std::uint32_t>(i);
        }
        t->unlock();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    olt::Engine_Release();
    return 0;
}
