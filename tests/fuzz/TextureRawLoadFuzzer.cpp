// TextureRawLoadFuzzer.cpp - OrlithTexture's raw loads and blits with any
// sizes (fractional, negative, huge, NaN), every pixel format and engine
// textures smaller than asked for, on the recording engine, whose pixel
// buffers are exactly their size: every copy must stay inside the engine
// texture and inside the caller's buffer, which holds exactly what the
// size promises.
#include "RecordingEngine.h"
#include "WholePixels.h"

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>

#include <CEGUI/Exceptions.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : d_data(data), d_size(size) {}
    float real() {
        float f = 0.0f;
        take(&f, sizeof f);
        return f;
    }
    std::uint8_t byte() {
        std::uint8_t b = 0;
        take(&b, 1);
        return b;
    }
    // The rest, repeated to fill `count` bytes.
    std::unique_ptr<std::uint8_t[]> buffer(std::size_t count) {
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[count > 0 ? count : 1]);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = d_at < d_size ? d_data[d_at + i % (d_size - d_at)] : static_cast<std::uint8_t>(i);
        return out;
    }

private:
    void take(void* out, std::size_t n) {
        if (d_size - d_at < n) return;
        std::memcpy(out, d_data + d_at, n);
        d_at += n;
    }
    const std::uint8_t* d_data;
    std::size_t d_size;
    std::size_t d_at = 0;
};

// What a caller's buffer for the size holds, or 0 when no caller could have
// one (more than 16 MiB: the engine refuses such textures anyway).
std::size_t bufferBytes(float width, float height, std::size_t bytesPerPixel) {
    const long long w = CEGUI::wholePixels(width), h = CEGUI::wholePixels(height);
    if (w <= 0 || h <= 0 || w > (16 << 20) || h > (16 << 20)) return 0;
    const long long bytes = w * h * static_cast<long long>(bytesPerPixel);
    return bytes <= (16 << 20) ? static_cast<std::size_t>(bytes) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CEGUI::Exception::setStdErrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rec::RecordingEngine& engine = rec::engine();
    engine.reset();
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    // The engine may hand out less image data than was asked for.
    if (mode & 0x80) {
        const int w = in.byte() % 70 + 1, h = in.byte() % 70 + 1;
        engine.queueTextureSize({w, h, w - in.byte() % w, h - in.byte() % h});
    }
    try {
        if ((mode & 1) == 0) {
            const auto format = static_cast<CEGUI::Texture::PixelFormat>(in.byte() % 10);
            const float width = in.real(), height = in.real();
            const std::size_t bytes = bufferBytes(width, height, format == CEGUI::Texture::PF_RGBA ? 4 : 3);
            if (bytes == 0 && CEGUI::wholePixels(width) > 0 && CEGUI::wholePixels(height) > 0)
                return 0;  // no caller holds such a buffer
            const auto pixels = in.buffer(bytes);
            CEGUI::OrlithTexture texture("fuzz");
            texture.loadFromMemory(pixels.get(), CEGUI::Sizef(width, height), format);
        } else {
            CEGUI::OrlithTexture texture("fuzz", CEGUI::Sizef(in.byte() % 64 + 1, in.byte() % 64 + 1));
            const float left = in.real(), top = in.real(), right = in.real(), bottom = in.real();
            const CEGUI::Rectf area(left, top, right, bottom);
            const std::size_t bytes = bufferBytes(area.getWidth(), area.getHeight(), 4);
            if (bytes == 0 && CEGUI::wholePixels(area.getWidth()) > 0 &&
                CEGUI::wholePixels(area.getHeight()) > 0)
                return 0;
            const auto pixels = in.buffer(bytes);
            texture.blitFromMemory(pixels.get(), area);
        }
    } catch (const CEGUI::Exception&) {
        // A refusal is an answer; what matters is that nothing was touched
        // out of bounds on the way.
    }
    return 0;
}
