// Utf8Decoder.h - decodes the UTF-8 text the engine reports as typed, one
// sequence at a time, for the input bridge.
#ifndef CEGUI_ORLITH_UTF8_DECODER_H
#define CEGUI_ORLITH_UTF8_DECODER_H

#include <cstddef>

namespace CEGUI {

// Decodes the sequence `text` starts with into `codePoint` and returns the
// bytes it takes; 0 at the end of the text (or for null). An ill-formed
// sequence (a stray continuation byte, a truncated or overlong sequence, a
// surrogate, a value above U+10FFFF) gives a code point of 0 and takes its
// longest ill-formed prefix, at least one byte, so decoding goes on with the
// next character. Reads no byte past the terminating zero.
std::size_t decodeUtf8(const char* text, char32_t& codePoint);

}  // namespace CEGUI

#endif
