// Utf8Decoder.cpp - strict decoding of UTF-8 sequences (RFC 3629).
#include "Utf8Decoder.h"

namespace CEGUI {

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0u) == 0x80u; }

}  // namespace

std::size_t decodeUtf8(const char* text, char32_t& codePoint) {
    codePoint = 0;
    if (!text) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = s[0];
    if (lead == 0) return 0;
    if (lead < 0x80u) {
        codePoint = lead;
        return 1;
    }

    std::size_t length = 0;
    char32_t value = 0;
    // The allowed range of the second byte rules out overlong forms,
    // surrogates and values above U+10FFFF before anything is combined.
    unsigned char low = 0x80u, high = 0xBFu;
    if (lead >= 0xC2u && lead <= 0xDFu) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0u) low = 0xA0u;
        if (lead == 0xEDu) high = 0x9Fu;
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0u) low = 0x90u;
        if (lead == 0xF4u) high = 0x8Fu;
    } else {
        return 1;  // a continuation byte, C0/C1 or F5-FF
    }

    if (s[1] < low || s[1] > high) return 1;
    value = (value << 6) | (s[1] & 0x3Fu);
    // Each byte is checked before the next is read, so a terminating zero
    // ends a truncated sequence without reading past it.
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(s[i])) return i;
        value = (value << 6) | (s[i] & 0x3Fu);
    }
    codePoint = value;
    return length;
}

}  // namespace CEGUI
