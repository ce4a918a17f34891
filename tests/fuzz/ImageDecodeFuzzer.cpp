// ImageDecodeFuzzer.cpp - any bytes through Texture_Load, on a headless
// engine: every decode must end, in bounded time and memory, with a texture
// of at most the maximum size or with null and a reason.
#include <orlith/olt.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace {

bool frame() { return true; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    olt::Engine_Create(32);
    olt::System_SetState(olt::OLT_INT_SCREEN_WIDTH, 16);
    olt::System_SetState(olt::OLT_INT_SCREEN_HEIGHT, 16);
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, &frame);
    // The largest picture an input of scripts/fuzz.sh's length can reach is
    // a 1-bit PNG (5700 x 5700 in 4023 bytes): at the default budget it
    // took 10 s under the sanitizers and coverage on a loaded machine, the
    // run's whole timeout. At 2048 x 2048 any decode takes about a second;
    // larger sides meet the budget's refusal instead, as any side does.
    olt::System_SetState(olt::OLT_INT_IMAGE_PIXELS, 2048 * 2048);
    if (!olt::System_Initiate()) std::abort();
    return 0;
}

namespace {

// libpng refuses a critical chunk whose CRC does not match, so nearly every
// mutation of a PNG's image data would stop there. The fuzzer mends the CRCs
// of a PNG's chunks first, so that damaged data reaches inflate and the
// filters; the first input byte chooses whether it does.
std::vector<std::uint8_t> withMendedCrcs(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> png(data, data + size);
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, signature, 8) != 0) return png;
    for (std::size_t at = 8; size - at >= 12;) {
        const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                                   std::size_t{png[at + 2]} << 8 | png[at + 3];
        if (length > size - at - 12) break;
        const uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i) png[at + 8 + length + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes;
    if (size > 0 && (data[0] & 1) == 0) {
        bytes = withMendedCrcs(data, size);
        data = bytes.data();
    }
    olt::oltTexture* texture =
        olt::Texture_Load(reinterpret_cast<const char*>(data), 0, static_cast<std::uint32_t>(size));
    if (texture == nullptr) {
        if (olt::Texture_GetLoadError()[0] == '\0') std::abort();  // null must say why
        return 0;
    }
    const int max = olt::System_GetState(olt::OLT_INT_MAX_TEXTURE_SIZE);
    const int width = texture->getWidth(false), height = texture->getHeight(false);
    if (width <= 0 || height <= 0 || width > max || height > max) std::abort();
    // The pixels are there to be read: the first and the last.
    const std::uint32_t* pixels = texture->lock(true, 0, 0, 0, 0);
    if (pixels == nullptr) std::abort();
    volatile std::uint32_t sum = pixels[0] + pixels[static_cast<std::size_t>(width) * static_cast<std::size_t>(height) - 1];
    static_cast<void>(sum);
    texture->unlock();
    texture->release();
    return 0;
}
