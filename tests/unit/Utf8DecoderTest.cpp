// Utf8DecoderTest.cpp - decoding UTF-8 sequence by sequence: the boundaries
// of each sequence length, every kind of ill-formed start, and how far each
// step moves so the rest of a text still decodes.
#include "Utf8Decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using CEGUI::decodeUtf8;

namespace {

// One row of the table below. The name becomes part of the generated test's name, so it must be
// unique and hold only letters, digits and underscores. The bytes come from a C string and would
// stop at an embedded zero.
struct Utf8Case {
    const char* name;
    std::string bytes;
    char32_t expected;  // 0: nothing to inject
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

// An exact-size heap copy, so reading past the terminator is caught.
std::vector<char> terminated(const std::string& bytes) {
    std::vector<char> text(bytes.begin(), bytes.end());
    // The decoder is given no length, so this zero is its only sign of the end. It also cuts off
    // truncated sequences, as it is not a continuation byte.
    text.push_back('\0');
    return text;
}

TEST_P(Utf8Test, DecodesTheFirstCharacter) {
    const std::vector<char> text = terminated(GetParam().bytes);
    // No case expects this starting value, so a decoder that left the output untouched would fail
    // even where 0 is expected.
    char32_t codePoint = 0xFFFF'FFFFu;
    const std::size_t length = decodeUtf8(text.data(), codePoint);
    EXPECT_EQ(codePoint, GetParam().expected);
    // Only empty text may give length 0; an ill-formed start must still move forward, or a
    // caller's loop would stop there.
    EXPECT_EQ(length == 0, GetParam().bytes.empty());
    EXPECT_LE(length, GetParam().bytes.size());
}

// The valid rows sit at the edges of each length: C2 80 gives 2 << 6 = 0x80, and DF BF gives
// 0x7FF. The rejected ones lie just outside: E0 9F BF would also give 0x7FF, which fits in two
// bytes, and F4 90 80 80 would give 0x110000. Literals such as "\xBF" "a" are split because the
// hex escape would otherwise swallow the letter.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Test,
    ::testing::Values(
        Utf8Case{"empty", "", 0}, Utf8Case{"ascii", "a", 0x61}, Utf8Case{"ascii_first_of_two", "ab", 0x61},
        Utf8Case{"ascii_last", "\x7F", 0x7F}, Utf8Case{"two_byte_lowest", "\xC2\x80", 0x80},
        Utf8Case{"e_acute", "\xC3\xA9", 0xE9}, Utf8Case{"two_byte_highest", "\xDF\xBF", 0x7FF},
        Utf8Case{"three_byte_lowest", "\xE0\xA0\x80", 0x800},
        Utf8Case{"euro_then_more", "\xE2\x82\xAC\xE2\x82\xAC", 0x20AC},
        Utf8Case{"before_surrogates", "\xED\x9F\xBF", 0xD7FF},
        Utf8Case{"after_surrogates", "\xEE\x80\x80", 0xE000},
        Utf8Case{"three_byte_highest", "\xEF\xBF\xBF", 0xFFFF},
        Utf8Case{"four_byte_lowest", "\xF0\x90\x80\x80", 0x10000},
        Utf8Case{"grinning_face", "\xF0\x9F\x98\x80", 0x1F600},
        Utf8Case{"highest", "\xF4\x8F\xBF\xBF", 0x10FFFF},
        Utf8Case{"stray_continuation", "\x80", 0}, Utf8Case{"stray_continuation_high", "\xBF" "a", 0},
        Utf8Case{"overlong_c0", "\xC0\x80", 0}, Utf8Case{"overlong_c1", "\xC1\xBF", 0},
        Utf8Case{"overlong_three", "\xE0\x9F\xBF", 0}, Utf8Case{"overlong_four", "\xF0\x8F\xBF\xBF", 0},
        Utf8Case{"surrogate_low_end", "\xED\xA0\x80", 0}, Utf8Case{"surrogate_high_end", "\xED\xBF\xBF", 0},
        Utf8Case{"above_max", "\xF4\x90\x80\x80", 0}, Utf8Case{"lead_f5", "\xF5\x80\x80\x80", 0},
        Utf8Case{"lead_ff", "\xFF", 0}, Utf8Case{"truncated_two", "\xC3", 0},
        Utf8Case{"truncated_three", "\xE2\x82", 0}, Utf8Case{"truncated_four", "\xF0\x9F\x98", 0},
        Utf8Case{"ascii_in_place_of_continuation", "\xC3" "A", 0},
        Utf8Case{"lead_in_place_of_continuation", "\xE2\xC3\xA9", 0}),
    [](const ::testing::TestParamInfo<Utf8Case>& param) { return std::string(param.param.name); });

TEST(Utf8, NullTextIsNothing) {
    // Starting from a nonzero value shows that null text also clears the output.
    char32_t codePoint = 0x41;
    EXPECT_EQ(decodeUtf8(nullptr, codePoint), 0u);
    EXPECT_EQ(codePoint, 0u);
}

// Each step takes a whole sequence, or the longest ill-formed prefix, so a
// bad byte costs only itself and the characters after it survive.
TEST(Utf8, StepsThroughATextPastIllFormedBytes) {
    struct Case {
        const char* bytes;
        std::vector<std::size_t> lengths;
        std::vector<char32_t> codePoints;
    };
    // E2 82 is a valid beginning, so it goes as one step of 2. C0 can't start a sequence and A0
    // can't follow ED, so those bytes go one at a time.
    for (const Case& c : {
             Case{"a\xC3\xA9\xE2\x82\xAC", {1, 2, 3}, {0x61, 0xE9, 0x20AC}},
             Case{"\xE2\x82" "a", {2, 1}, {0, 0x61}},
             Case{"\xF0\x9F\x98" "\xC3\xA9", {3, 2}, {0, 0xE9}},
             Case{"\xC0\x80" "b", {1, 1, 1}, {0, 0, 0x62}},
             Case{"\xED\xA0\x80", {1, 1, 1}, {0, 0, 0}},
         }) {
        SCOPED_TRACE(c.bytes);
        const std::vector<char> text = terminated(c.bytes);
        std::vector<std::size_t> lengths;
        std::vector<char32_t> codePoints;
        const char* p = text.data();
        char32_t codePoint = 0;
        // The loop ends at the terminator, where the length is 0, and that step is not recorded.
        // The first case reads at offsets 0, 1 and 3 and stops at 6.
        while (const std::size_t length = decodeUtf8(p, codePoint)) {
            lengths.push_back(length);
            codePoints.push_back(codePoint);
            p += length;
        }
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(codePoints, c.codePoints);
    }
}

}  // namespace
