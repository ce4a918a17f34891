// Utf8Decoder.h - decodes the first character of a UTF-8 text, for the
// frame pump's one typed character a frame.
#ifndef ORLITH_DEMO_UTF8_DECODER_H
#define ORLITH_DEMO_UTF8_DECODER_H

// The code point that `text` starts with, or 0 when the text is empty or
// null or does not start with a well-formed UTF-8 sequence (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, or a
// value above U+10FFFF). Reads no byte past the terminating zero.
char32_t decodeFirstUtf8(const char* text);

#endif
