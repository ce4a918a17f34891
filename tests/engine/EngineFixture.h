// EngineFixture.h - shared setup for the real-engine tests: an engine with a
// small headless window, pixel read-back, quads, temporary files and
// environment settings that undo themselves.
#ifndef ORLITH_TESTS_ENGINE_FIXTURE_H
#define ORLITH_TESTS_ENGINE_FIXTURE_H

#include <orlith/olt.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace enginetest {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A frame function the tests can give as a lambda.
using Frame = std::function<bool()>;

class EngineFixture : public ::testing::Test {
protected:
    void TearDown() override;

    // Creates and initiates an engine with a window of this size.
    ::testing::AssertionResult startEngine(int width = 64, int height = 32);
    // Runs System_Start with the frame function; returns its result.
    bool run(Frame frame);
    // Runs one frame per step. A step pushes events, which the engine takes
    // in at the start of the next frame; `observe` then reads what it made
    // of them (so seen[i] is the outcome of step i).
    template <typename Seen>
    std::vector<Seen> play(const std::vector<std::function<void()>>& steps,
                           std::function<Seen()> observe) {
        std::vector<Seen> seen;
        std::size_t frame = 0;
        run([&] {
            if (frame > 0) seen.push_back(observe());
            if (frame == steps.size()) return true;
            steps[frame++]();
            return false;
        });
        return seen;
    }

    bool created_ = false;
};

// Pixels of an image, ARGB, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t at(int x, int y) const {
        return argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
};

// The whole texture through lock(true, 0, 0, 0, 0).
Pixels readTexture(olt::oltTexture* texture);
// Writes the whole texture through lock(false, 0, 0, 0, 0).
void writeTexture(olt::oltTexture* texture, const std::vector<std::uint32_t>& argb);
// A PNG file as written by ORLITH_SCREENSHOT.
Pixels readPng(const std::string& path);

// Two triangles covering [x0, x1) x [y0, y1), texture coordinates u0..u1, v0..v1.
std::vector<olt::oltVertex> quad(float x0, float y0, float x1, float y1, std::uint32_t colour,
                                 float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f,
                                 float v1 = 1.0f);
void draw(const std::vector<olt::oltVertex>& vertices, olt::oltTexture* texture = nullptr,
          olt::BLEND_MODE blend = olt::BLEND_NORMAL);

// Names parameterised cases after their `name` field.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

// One event as a line: its name, then what it carries ("KeyDown 30 at 10,20",
// "Text 'ab' at 0,0"), so that an event list compares as strings.
std::string describe(const olt::oltEvent& event);
// The current frame's event list through Input_GetEvent, described.
std::vector<std::string> frameEvents();

// Largest difference of any channel.
int channelDistance(std::uint32_t a, std::uint32_t b);
std::string hex(std::uint32_t argb);

// Every pixel of the image equals inside(x, y) ? in : out.
::testing::AssertionResult paintedExactly(const Pixels& image, int x0, int y0, int x1, int y1,
                                          std::uint32_t in, std::uint32_t out);

// Sets (or, for null, unsets) an environment variable until destroyed.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_;
    std::string old_;
};

// A directory under the system's temporary folder, removed with its files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }  // ends in '/'
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

}  // namespace enginetest

#endif
