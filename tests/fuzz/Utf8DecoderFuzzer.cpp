// Utf8DecoderFuzzer.cpp - any bytes, zero-terminated, through the input
// bridge's UTF-8 decoder: it reads nothing past the terminator, always moves
// on, and what it accepts is well-formed UTF-8 that encodes back to the
// very bytes it took.
#include "Utf8Decoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using CEGUI::decodeUtf8;

namespace {

std::size_t encode(char32_t c, unsigned char* out) {
    if (c < 0x80) { out[0] = static_cast<unsigned char>(c); return 1; }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly the bytes and a terminator, so a read past it is caught.
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    const std::size_t length = std::strlen(text.get());
    const char* at = text.get();
    const char* const end = text.get() + length;
    while (at < end) {
        char32_t c = 0;
        const std::size_t taken = decodeUtf8(at, c);
        if (taken == 0 || taken > static_cast<std::size_t>(end - at)) std::abort();
        if (c != 0) {
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) std::abort();
            unsigned char again[4];
            if (encode(c, again) != taken || std::memcmp(again, at, taken) != 0) std::abort();
        }
        at += taken;
    }
    char32_t c = 1;
    if (decodeUtf8(at, c) != 0 || c != 0) std::abort();
    return 0;
}
