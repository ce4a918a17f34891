// WindowCopyTest.cpp - frames whose window repeats the last, shown from the
// copy the engine keeps of it: the same pixels as drawing them, in a real
// frame loop, across a texture lock, a resize and a tight texture budget.
#include "Engine.h"
#include "EngineFixture.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

using namespace olt;
using namespace enginetest;

namespace {

// Pixels that differ, or -1 for pictures of different sizes.
int differing(const Pixels& a, const Pixels& b) {
    if (a.argb.size() != b.argb.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.argb.size(); ++i) n += a.argb[i] != b.argb[i] ? 1 : 0;
    return n;
}

class WindowCopies : public EngineFixture {
protected:
    struct Frame {
        Pixels picture;  // what the frame showed, read at the start of the next
        bool fromCopy;   // shown from the copy of the frame before
    };

    // The picture the last frame presented, and how it came.
    Frame shown() {
        Frame f{};
        f.picture.width = System_GetState(OLT_INT_SCREEN_WIDTH);
        f.picture.height = System_GetState(OLT_INT_SCREEN_HEIGHT);
        Graphics& graphics = Engine::instance()->graphics();
        graphics.readScreen(f.picture.argb, true);
        f.fromCopy = graphics.windowCopiesShown() > copiesShown_;
        copiesShown_ = graphics.windowCopiesShown();
        return f;
    }
    int copiesShown_ = 0;

    // Runs `frames` frames of `body` (given the frame's number) and gives
    // what each showed. Each frame first puts other pixels on the window,
    // sent at once, as a window whose pixels do not last would hold: a
    // frame that showed nothing would show those.
    std::vector<Frame> runFrames(int frames, const std::function<void(int)>& body) {
        std::vector<Frame> seen;
        std::vector<std::uint32_t> scratch;
        int frame = 0;
        copiesShown_ = 0;
        run([&] {
            if (frame > 0) seen.push_back(shown());
            if (frame == frames) return true;
            EXPECT_TRUE(Graph_BeginScene(nullptr));
            Graph_Clear(0xFF000000u | (0x203040u * static_cast<std::uint32_t>(frame + 1)));
            Graph_EndScene();
            Engine::instance()->graphics().readScreen(scratch);
            body(frame++);
            return false;
        });
        return seen;
    }
};

// A window of a cached target and a translucent texture over it; before
// frame 3 a lock turns the texture green.
TEST_F(WindowCopies, GiveThePixelsOfDrawingTheFrameAgain) {
    std::vector<Frame> runs[2];
    for (int on = 0; on < 2; ++on) {
        const ScopedEnv setting("ORLITH_WINDOW_COPY", on != 0 ? "on" : "off");
        ASSERT_TRUE(startEngine(64, 32));
        oltTexture* texture = Texture_Create(2, 2);
        oltTexture* target = Texture_CreateRenderTarget(16, 16, false, false);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(target, nullptr);
        writeTexture(texture, {0x80FF0000u, 0xFFFF0000u, 0x40FF0000u, 0xFFFF0000u});
        runs[on] = runFrames(7, [&](int frame) {
            if (frame == 3) writeTexture(texture, {0x8000FF00u, 0xFF00FF00u, 0x4000FF00u, 0xFF00FF00u});
            EXPECT_TRUE(Graph_BeginScene(target));
            Graph_Clear(kBlue);
            draw(quad(2, 2, 8, 8, kRed));
            Graph_EndScene();
            EXPECT_TRUE(Graph_BeginScene(nullptr));
            Graph_Clear(kBlack);
            draw(quad(0, 0, 32, 32, kWhite), target);
            draw(quad(8, 4, 56, 28, 0xC0FFFFFFu), texture);
            Graph_EndScene();
        });
        texture->release();
        target->release();
        Engine_Release();
        created_ = false;
    }
    const std::vector<Frame>& plain = runs[0];
    const std::vector<Frame>& copied = runs[1];
    ASSERT_EQ(plain.size(), 7u);
    ASSERT_EQ(copied.size(), 7u);
    // Drawn, kept, shown; the lock's frame drawn, kept, then shown twice.
    const bool showsCopy[7] = {false, false, true, false, false, true, true};
    for (std::size_t f = 0; f < 7; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(differing(copied[f].picture, plain[f].picture), 0);
        EXPECT_FALSE(plain[f].fromCopy);
        EXPECT_EQ(copied[f].fromCopy, showsCopy[f]);
    }
    EXPECT_GT(differing(plain[2].picture, plain[3].picture), 0) << "the lock must show";
}

// The player makes the window larger while the GUI is at rest: the copy is
// made again at the new size.
TEST_F(WindowCopies, AreMadeAgainWhenTheWindowIsResized) {
    std::vector<Frame> runs[2];
    for (int on = 0; on < 2; ++on) {
        const ScopedEnv setting("ORLITH_WINDOW_COPY", on != 0 ? "on" : "off");
        ASSERT_TRUE(startEngine(64, 32));
        runs[on] = runFrames(7, [&](int frame) {
            if (frame == 3) SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 96, 48);
            const auto w = static_cast<float>(System_GetState(OLT_INT_SCREEN_WIDTH));
            const auto h = static_cast<float>(System_GetState(OLT_INT_SCREEN_HEIGHT));
            EXPECT_TRUE(Graph_BeginScene(nullptr));
            Graph_Clear(kBlue);
            draw(quad(w - 6, h - 4, w, h, kRed));
            draw(quad(0, 0, w / 2, h / 2, 0x80FFFFFFu));
            // Single pixels, which a copy of the wrong size loses.
            draw(quad(1, 1, 2, 2, kGreen));
            draw(quad(w - 2, 4, w - 1, 5, kGreen));
            Graph_EndScene();
        });
        Engine_Release();
        created_ = false;
    }
    ASSERT_EQ(runs[0].size(), 7u);
    ASSERT_EQ(runs[1].size(), 7u);
    const bool showsCopy[7] = {false, false, true, true, false, false, true};
    for (std::size_t f = 0; f < 7; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(runs[1][f].fromCopy, showsCopy[f]);
        // Frame 3 was drawn at the old size and is read at the new one.
        if (f == 3) continue;
        EXPECT_EQ(runs[1][f].picture.width, f < 3 ? 64 : 96);
        EXPECT_EQ(differing(runs[1][f].picture, runs[0][f].picture), 0);
    }
}

// The copy counts against the texture budget and gives way to a texture
// the game creates; while there is no room, frames are drawn.
TEST_F(WindowCopies, GiveWayToTexturesWithinTheBudget) {
    const ScopedEnv budget("ORLITH_TEXTURE_MEMORY_MB", "1");
    ASSERT_TRUE(startEngine(64, 32));
    oltTexture* large = nullptr;
    const std::vector<Frame> seen = runFrames(6, [&](int frame) {
        // 1 MiB less 8 KiB: room for it, or for the window's copy (8 KiB).
        if (frame == 3) large = Texture_Create(512, 511);
        EXPECT_TRUE(Graph_BeginScene(nullptr));
        Graph_Clear(kBlue);
        draw(quad(4, 4, 20, 12, 0x80FF0000u));
        Graph_EndScene();
    });
    ASSERT_NE(large, nullptr) << "the copy must give way";
    ASSERT_EQ(seen.size(), 6u);
    const bool showsCopy[6] = {false, false, true, false, false, false};
    for (std::size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(differing(seen[f].picture, seen[0].picture), 0);
        EXPECT_EQ(seen[f].fromCopy, showsCopy[f]);
    }
    large->release();
}

}  // namespace
