// ClipboardProviderTest.cpp - OrlithClipboardProvider under CEGUI's own
// clipboard: text both ways as UTF-8, ill-formed text made safe for CEGUI,
// other data types kept out of the system clipboard, a refusing system
// clipboard reported and worked around.
#include "UnitSupport.h"

#include <CEGUI/Clipboard.h>
#include <CEGUI/RendererModules/Orlith/OrlithClipboardProvider.h>

namespace {

using CEGUI::String;

String utf8(const char* text) { return String(reinterpret_cast<const CEGUI::utf8*>(text)); }

class ClipboardProviderTest : public unit::UnitTest {
protected:
    void SetUp() override {
        unit::UnitTest::SetUp();
        clipboard.setNativeProvider(&provider);
    }

    CEGUI::OrlithClipboardProvider provider;
    CEGUI::Clipboard clipboard;
};

TEST_F(ClipboardProviderTest, TextGoesBothWaysAsUtf8) {
    clipboard.setText(utf8("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"));
    EXPECT_EQ(engine.clipboard, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");

    engine.clipboard = "from elsewhere \xF0\x9F\x98\x80";
    EXPECT_EQ(clipboard.getText(), utf8("from elsewhere \xF0\x9F\x98\x80"));
    engine.clipboard.clear();
    EXPECT_EQ(clipboard.getText(), "") << "an empty system clipboard pastes nothing";
}

struct IllFormedCase {
    const char* name;
    const char* system;
    const char* pasted;
};

class IllFormedTest : public ClipboardProviderTest,
                      public ::testing::WithParamInterface<IllFormedCase> {};

// CEGUI decodes UTF-8 by its lead bytes alone and would read past the end of
// a cut-off sequence; every ill-formed byte reaches it as U+FFFD instead.
TEST_P(IllFormedTest, ReachesCeguiAsReplacementCharacters) {
    engine.clipboard = GetParam().system;
    const String pasted = clipboard.getText();
    EXPECT_EQ(pasted, utf8(GetParam().pasted));
}

#define FFFD "\xEF\xBF\xBD"
INSTANTIATE_TEST_SUITE_P(
    Texts, IllFormedTest,
    ::testing::Values(IllFormedCase{"cut_off_at_the_end", "ab\xE2\x82", "ab" FFFD FFFD},
                      IllFormedCase{"lone_lead_at_the_end", "x\xF0", "x" FFFD},
                      IllFormedCase{"stray_continuation", "a\x80" "b", "a" FFFD "b"},
                      IllFormedCase{"overlong", "\xC0\xAF", FFFD FFFD},
                      IllFormedCase{"surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
                      IllFormedCase{"above_10FFFF", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
                      IllFormedCase{"latin1", "Gr\xFC\xDF" "e", "Gr" FFFD FFFD "e"},
                      IllFormedCase{"well_formed_edges", "\xC2\x80\xF4\x8F\xBF\xBF",
                                    "\xC2\x80\xF4\x8F\xBF\xBF"}),
    [](const ::testing::TestParamInfo<IllFormedCase>& param) { return std::string(param.param.name); });
#undef FFFD

TEST_F(ClipboardProviderTest, OtherDataTypesStayOutOfTheSystemClipboard) {
    engine.clipboard = "kept";
    const char picture[] = {'\x89', 'P', 'N', 'G'};
    clipboard.setData("image/png", picture, sizeof picture);
    EXPECT_EQ(engine.clipboard, "kept");
    EXPECT_EQ(engine.count("Clipboard_SetText"), 0u);
}

// A system clipboard that refuses the text leaves a warning, and a paste
// inside the GUI still gets the text while the system has none.
TEST_F(ClipboardProviderTest, ARefusedTextIsReportedAndStillPastesInside) {
    engine.failNext("Clipboard_SetText");
    clipboard.setText("unsent");
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("OrlithClipboardProvider"), String::npos) << warnings()[0];
    EXPECT_EQ(clipboard.getText(), "unsent");

    engine.clipboard = "copied elsewhere later";
    EXPECT_EQ(clipboard.getText(), "copied elsewhere later");
    clipboard.setText("sent");
    engine.clipboard.clear();
    EXPECT_EQ(clipboard.getText(), "") << "only the refused text is kept";
}

}  // namespace
