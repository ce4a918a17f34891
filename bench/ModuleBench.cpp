// ModuleBench.cpp - micro-benchmarks of the renderer module on the real
// engine, headless: appending CEGUI vertices to a geometry buffer against a
// memcpy of the same bytes, drawing one buffer of many batches, and raw
// RGBA texture loads. Draw and load iterations wait for GL (a read-back), so
// llvmpipe has done the work; times are wall-clock.
#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>
#include <CEGUI/RendererModules/Orlith/OrlithGeometryBuffer.h>
#include <orlith/olt.h>

#include <CEGUI/Vertex.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Quads as CEGUI makes them for imagery: two triangles, six vertices.
std::vector<CEGUI::Vertex> quads(std::size_t count) {
    std::vector<CEGUI::Vertex> v;
    v.reserve(count * 6);
    for (std::size_t i = 0; i < count; ++i) {
        const float x = static_cast<float>((i * 13) % 780), y = static_cast<float>((i * 7) % 580);
        CEGUI::Vertex corner[4];
        const float px[4] = {x, x, x + 12, x + 12}, py[4] = {y, y + 12, y + 12, y};
        for (int k = 0; k < 4; ++k) {
            corner[k].position = CEGUI::Vector3f(px[k], py[k], 0.0f);
            corner[k].tex_coords = CEGUI::Vector2f(px[k] / 1024.0f, py[k] / 1024.0f);
            corner[k].colour_val = CEGUI::Colour(1.0f, 1.0f, 1.0f, 0.75f);
        }
        for (int k : {0, 1, 2, 2, 3, 0}) v.push_back(corner[k]);
    }
    return v;
}

// As CEGUI fills a window's buffer: reset, then one append per quad.
void BM_AppendGeometry(benchmark::State& state) {
    const std::vector<CEGUI::Vertex> v = quads(static_cast<std::size_t>(state.range(0)));
    CEGUI::OrlithGeometryBuffer buffer;
    for (auto _ : state) {
        buffer.reset();
        for (std::size_t i = 0; i < v.size(); i += 6) buffer.appendGeometry(&v[i], 6);
        benchmark::DoNotOptimize(buffer.getVertexCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(v.size() * sizeof(CEGUI::Vertex)));
}

// The yardstick: the same bytes copied, in the same pieces.
void BM_MemcpyOfTheSameBytes(benchmark::State& state) {
    const std::vector<CEGUI::Vertex> v = quads(static_cast<std::size_t>(state.range(0)));
    std::vector<unsigned char> out(v.size() * sizeof(CEGUI::Vertex));
    for (auto _ : state) {
        unsigned char* to = out.data();
        for (std::size_t i = 0; i < v.size(); i += 6, to += 6 * sizeof(CEGUI::Vertex))
            std::memcpy(to, &v[i], 6 * sizeof(CEGUI::Vertex));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(out.size()));
}

olt::oltTexture* target = nullptr;

void waitForGl() {
    benchmark::DoNotOptimize(target->lock(true, 0, 0, 1, 1));
    target->unlock();
}

// One buffer whose batches alternate between two textures (a texture
// change every quad), drawn into a render target.
void BM_DrawBufferOfManyBatches(benchmark::State& state) {
    const std::size_t batches = static_cast<std::size_t>(state.range(0));
    const std::vector<CEGUI::Vertex> v = quads(batches);
    CEGUI::OrlithTexture a("a", CEGUI::Sizef(64, 64)), b("b", CEGUI::Sizef(64, 64));
    CEGUI::OrlithGeometryBuffer buffer;
    buffer.setClippingRegion(CEGUI::Rectf(0, 0, 800, 600));
    for (std::size_t i = 0; i < batches; ++i) {
        buffer.setActiveTexture(i % 2 ? &b : &a);
        buffer.appendGeometry(&v[i * 6], 6);
    }
    for (auto _ : state) {
        olt::Graph_BeginScene(target);
        olt::Graph_Clear(0);
        buffer.draw();
        olt::Graph_EndScene();
        waitForGl();
    }
    state.counters["batches"] = static_cast<double>(buffer.getBatchCount());
}

void BM_RawTextureLoad(benchmark::State& state) {
    const int edge = static_cast<int>(state.range(0));
    std::vector<unsigned char> rgba(static_cast<std::size_t>(edge) * edge * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 7);
    CEGUI::OrlithTexture texture("t");
    for (auto _ : state) {
        texture.loadFromMemory(rgba.data(), CEGUI::Sizef(static_cast<float>(edge), static_cast<float>(edge)),
                               CEGUI::Texture::PF_RGBA);
        waitForGl();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(rgba.size()));
}

BENCHMARK(BM_AppendGeometry)->Arg(1000)->Arg(20000);
BENCHMARK(BM_MemcpyOfTheSameBytes)->Arg(1000)->Arg(20000);
BENCHMARK(BM_DrawBufferOfManyBatches)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawTextureLoad)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!olt::Engine_Create(32)) return 1;
    olt::System_SetState(olt::OLT_INT_SCREEN_WIDTH, 64);
    olt::System_SetState(olt::OLT_INT_SCREEN_HEIGHT, 64);
    if (!olt::System_Initiate()) {
        olt::Engine_Release();
        return 1;
    }
    target = olt::Texture_CreateRenderTarget(800, 600, false, false);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    olt::Engine_Release();
    return 0;
}
