// Printable.cpp - escaping bytes for messages.
#include "Printable.h"

namespace olt {

// Escapes bytes in one pass. The limit counts input bytes, not output, so the text can grow to
// four times the limit plus the dots.
std::string printable(std::string_view bytes, std::size_t limit) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    const std::size_t shown = bytes.size() < limit ? bytes.size() : limit;
    out.reserve(shown + 8);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\\') {
            out += "\\\\";
        } else if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else {
            out += "\\x";
            // High half first: byte 0x1B gives 1, then B.
            out += digits[b >> 4];
            out += digits[b & 0x0F];
        }
    }
    if (shown < bytes.size()) {
        out += "...";
    }
    return out;
}

}  // namespace olt
