// MarkupCheckTest.cpp - OrlithMarkupCheck: what each budget refuses, rings
// of looks across files, module names; and CEGUI's own sample data far
// inside every default.
#include <CEGUI/RendererModules/Orlith/OrlithMarkupCheck.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using CEGUI::OrlithMarkupCheck;

namespace {

// Zero times gives an empty string. The count is unsigned, so callers that subtract from a budget,
// as in depth - 2, rely on that budget being at least as large as what they take off.
std::string repeat(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// The wrapper has a cost the budget cases must allow for: two levels of nesting (GUILayout and
// Root) and one window (Root). Hence depth - 2 elements, or windows - 1 further windows, fill a
// budget exactly.
std::string layout(const std::string& inner) {
    return "<GUILayout version=\"4\"><Window type=\"DefaultWindow\" name=\"Root\">" + inner +
           "</Window></GUILayout>";
}

std::string looks(const std::string& inner) {
    return "<Falagard version=\"7\">" + inner + "</Falagard>";
}

std::string scheme(const std::string& inner) {
    return "<GUIScheme version=\"5\" name=\"S\">" + inner + "</GUIScheme>";
}

// Leaving out outer checks the file as one loaded by itself, with nothing counted from files
// around it. The checker is passed by reference because it remembers what accepted files define;
// several tests depend on the order in which files go through one checker.
OrlithMarkupCheck::Result check(OrlithMarkupCheck& checker, const std::string& name, const std::string& text,
                                const OrlithMarkupCheck::Outer& outer = {}) {
    return checker.check(name, text.data(), text.size(), outer);
}

// One file checked by itself, with the part of the refusal to look for. Matching a part lets a
// case pin just the budget and its setting.
struct BudgetCase {
    const char* what;
    std::string file;
    const char* says;  // "" when the file passes
};

// Each budget at its default: one past it is refused, naming the budget and
// its setting; at it, the file passes. Entities count as what they expand to.
TEST(MarkupCheckTest, EachBudgetRefusesOnePastIt) {
    // Sizes come from the default budgets, so the generated files follow a changed default. The
    // numbers within the expected messages are written out and have to be changed along with it.
    const OrlithMarkupCheck::Budgets at;
    const std::string word(at.word, 'w');
    // Each file is built to trip one budget while staying inside the others. The attribute one
    // past is 1365 x 3 + 2 = 4097 bytes, made of short words so that the word budget stays out of
    // it. The text in pieces expands to 1024 x 5 = 5120 bytes. The whole file's text is 90 values
    // of 4000 bytes, 360000 in all, each value within 4096. The image names add up to 655360 bytes
    // and the indentation to 270000, yet both pass. The entity makes 30 x 40 = 1200 windows.
    const std::vector<BudgetCase> cases = {
        {"nesting at the budget", layout(repeat("<A>", at.depth - 2) + repeat("</A>", at.depth - 2)), ""},
        {"nesting one past", layout(repeat("<A>", at.depth - 1) + repeat("</A>", at.depth - 1)),
         "is past the budget of 64 nested elements (ORLITH_MARKUP_DEPTH) at line 1"},
        {"windows at the budget", layout(repeat("<Window type=\"DefaultWindow\"/>", at.windows - 1)), ""},
        {"windows one past", layout(repeat("<Window type=\"DefaultWindow\"/>", at.windows)),
         "is past the budget of 1024 windows (ORLITH_MARKUP_WINDOWS)"},
        {"imports count as windows", layout(repeat("<LayoutImport filename=\"x.layout\"/>", at.windows)),
         "windows (ORLITH_MARKUP_WINDOWS)"},
        {"looks one past", looks(repeat("<WidgetLook name=\"L\"/>", at.looks + 1)),
         "is past the budget of 1024 looks (ORLITH_MARKUP_LOOKS)"},
        {"images at the budget", "<Imageset name=\"I\">" + repeat("<Image name=\"i\"/>", at.images) + "</Imageset>",
         ""},
        {"images one past", "<Imageset name=\"I\">" + repeat("<Image name=\"i\"/>", at.images + 1) + "</Imageset>",
         "is past the budget of 16384 images (ORLITH_MARKUP_IMAGES)"},
        {"an attribute value one past",
         layout("<Property name=\"Text\" value=\"" + repeat("ab ", at.text / 3) + "ab\"/>"),
         "is past the budget of 4096 bytes for one attribute value or text (ORLITH_MARKUP_TEXT)"},
        {"a text one past, in pieces", layout("<P>" + repeat("ab &amp; ", at.text / 4) + "</P>"),
         "bytes for one attribute value or text (ORLITH_MARKUP_TEXT)"},
        {"a word at the budget", layout("<Property name=\"Text\" value=\"" + word + " " + word + "\"/>"), ""},
        {"a word one past", layout("<P>" + word + "w</P>"),
         "is past the budget of 1024 bytes for one word (ORLITH_MARKUP_WORD)"},
        {"a word of entities", layout("<P>" + repeat("&#x78;", at.word + 1) + "</P>"), "for one word"},
        {"the file's text", layout(repeat("<P a=\"" + repeat("word ", 800) + "\"/>", 90)),
         "is past the budget of 262144 bytes of text in one file (ORLITH_MARKUP_ALL_TEXT)"},
        // Names an imageset's images have are counted by the images budget.
        {"images with long names",
         "<Imageset name=\"I\">" + repeat("<Image name=\"" + std::string(40, 'n') + "\"/>", at.images) + "</Imageset>", ""},
        {"indentation is no text", layout(repeat("<A/>\n        ", 30000)), ""},
        {"an entity of windows",
         "<!DOCTYPE GUILayout [<!ENTITY w \"" + repeat("<Window type='DefaultWindow'/>", 40) +
             "\">]><GUILayout><Window type='DefaultWindow'>" + repeat("&w;", 30) + "</Window></GUILayout>",
         "windows (ORLITH_MARKUP_WINDOWS)"},
    };
    for (const BudgetCase& c : cases) {
        // A new checker for each case: looks and types from an accepted file stay known and could
        // otherwise change the result of a later case.
        OrlithMarkupCheck checker;
        const auto result = check(checker, "f.xml", c.file);
        // Passing cases need their own branch, since searching for an empty string succeeds in any
        // message and would hide a refusal.
        if (c.says[0] == '\0')
            EXPECT_EQ(result.why, "") << c.what;
        else
            EXPECT_NE(result.why.find(c.says), std::string::npos) << c.what << ": " << result.why;
    }
}

// The provider tells the check what the layouts importing a file make.
TEST(MarkupCheckTest, OuterFilesCountForAnImportedOne) {
    OrlithMarkupCheck checker;
    // Three elements deep (GUILayout, Root, the inner window) and two windows; the outer counts
    // below are chosen around these numbers.
    const std::string small = layout("<Window type=\"DefaultWindow\"/>");
    // Going by the budgets they trip, the three outer numbers are import nesting, element depth
    // and windows. An import nesting of 15 passes and 16 is refused.
    EXPECT_EQ(check(checker, "a.layout", small, {15, 0, 0}).why, "");
    EXPECT_EQ(check(checker, "a.layout", small, {16, 0, 0}).why,
              "is past the budget of 16 nested layout imports (ORLITH_MARKUP_IMPORTS)");
    // 62 levels outside and 3 in the file make 65, one past 64. On the next line, 1023 windows and
    // 2 more make 1025, one past 1024.
    EXPECT_NE(check(checker, "a.layout", small, {1, 62, 0}).why.find("ORLITH_MARKUP_DEPTH"), std::string::npos);
    EXPECT_NE(check(checker, "a.layout", small, {1, 0, 1023}).why.find("ORLITH_MARKUP_WINDOWS"), std::string::npos);
    // With nothing outside, the result gives the file's own depth and window count.
    const auto read = check(checker, "a.layout", small, {});
    EXPECT_EQ(read.depth, 3u);
    EXPECT_EQ(read.windows, 2u);
}

// The files before the last must pass by themselves, so it is the last one that closes the ring.
struct RingCase {
    const char* what;
    std::vector<std::string> files;  // checked in turn; the last one is refused
    const char* says;
};

// Rings CEGUI would follow until its stack overflows, within one file and
// across files checked before (a scheme's mappings, then its looks).
TEST(MarkupCheckTest, RefusesRingsOfLooksAndTypes) {
    // Window type and look share the name S/Label but are separate things: the mapping leads from
    // the type to the look. That is no ring until the look gets a child of that type, and the
    // cases below add the two halves in either order.
    const std::string mapping = scheme(
        "<FalagardMapping windowType=\"S/Label\" targetType=\"DefaultWindow\" renderer=\"Core/Default\" "
        "lookNFeel=\"S/Label\"/>");
    // A look may inherit one that is not known yet: A naming B passes, and the ring is reported
    // when B arrives and names A. The message starts from the look or type in the file being
    // checked, so the order of the files decides its wording.
    const std::vector<RingCase> cases = {
        {"a look that inherits itself", {looks("<WidgetLook name=\"S/Label\" inherits=\"S/Label\"/>")},
         "look 'S/Label' inherits 'S/Label'"},
        {"two looks that inherit each other",
         {looks("<WidgetLook name=\"A\" inherits=\"B\"/>"), looks("<WidgetLook name=\"B\" inherits=\"A\"/>")},
         "look 'B' inherits 'A', which inherits 'B'"},
        {"a child of its own type",
         {mapping, looks("<WidgetLook name=\"S/Label\"><Child type=\"S/Label\" nameSuffix=\"x\"/></WidgetLook>")},
         "look 'S/Label' has a child of type 'S/Label', which is drawn by look 'S/Label'"},
        {"a mapping that closes a ring among looks read before",
         {looks("<WidgetLook name=\"S/Label\"><Child type=\"S/Label\"/></WidgetLook>"), mapping},
         "window type 'S/Label' is drawn by look 'S/Label', which has a child of type 'S/Label'"},
        {"aliases in a ring", {scheme("<WindowAlias alias=\"X\" target=\"Y\"/><WindowAlias alias=\"Y\" target=\"X\"/>")},
         "window type 'X' is made as type 'Y', which is made as type 'X'"},
        {"a long ring, shown in part",
         {looks([] {
             std::string all;
             // Each look inherits the next, and the remainder by 100 leads L99 back to L0, closing
             // one ring of 100 looks.
             for (int i = 0; i < 100; ++i)
                 all += "<WidgetLook name=\"L" + std::to_string(i) + "\" inherits=\"L" + std::to_string((i + 1) % 100) +
                        "\"/>";
             return all;
         }())},
         "... (91 more), which inherits 'L0'"},
    };
    for (const RingCase& c : cases) {
        // Shared by the files of one case, so that the last file meets what the earlier ones
        // defined, and renewed between cases, which reuse names such as S/Label.
        OrlithMarkupCheck checker;
        // Written as i + 1 < size because size() - 1 would wrap round on an empty list. The last
        // file is left for the check below, so each case needs at least one.
        for (std::size_t i = 0; i + 1 < c.files.size(); ++i)
            ASSERT_EQ(check(checker, "before.xml", c.files[i]).why, "") << c.what;
        const std::string why = check(checker, "last.xml", c.files.back()).why;
        EXPECT_EQ(why.find("makes a ring that CEGUI would follow until the stack overflows: "), 0u) << c.what << ": " << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
        // The message has to stay short however long the ring is; the ring of 100 looks is the
        // case that tests this.
        EXPECT_LT(why.size(), 400u) << c.what;
    }
}

// Looks that are no ring can still multiply: each window of A makes 32 of
// B, each of which makes 32 more. A refused file adds nothing, so the same
// looks within budget load after it.
TEST(MarkupCheckTest, CountsTheWindowsLooksMakeAndForgetsRefusedFiles) {
    OrlithMarkupCheck checker;
    // The looks B and C are not known yet when this scheme is checked, which is accepted. T/D gets
    // no mapping, so a child of that type counts as a single window.
    const std::string map = scheme(
        "<FalagardMapping windowType=\"T/B\" targetType=\"DefaultWindow\" lookNFeel=\"B\"/>"
        "<FalagardMapping windowType=\"T/C\" targetType=\"DefaultWindow\" lookNFeel=\"C\"/>");
    ASSERT_EQ(check(checker, "s.scheme", map).why, "");
    // One window of B is itself plus 32 of C, each with 32 children: 1 + 32 x (1 + 32) = 1057,
    // just past 1024.
    const std::string fan = looks("<WidgetLook name=\"B\">" + repeat("<Child type=\"T/C\"/>", 32) + "</WidgetLook>"
                                  "<WidgetLook name=\"C\">" + repeat("<Child type=\"T/D\"/>", 32) + "</WidgetLook>");
    EXPECT_EQ(check(checker, "fan.looknfeel", fan).why,
              "has look 'B', one window of which makes 1057 windows, past the budget of 1024 (ORLITH_MARKUP_WINDOWS)");
    // Root and the T/B window alone: had the refused looks been kept, the children of B would be
    // counted here too.
    EXPECT_EQ(check(checker, "a.layout", layout("<Window type=\"T/B\"/>")).windows, 2u);
    // C has no children of its own and gets four by inheriting E, so the count further down also
    // shows that inherited children are included. E comes after C in the file, which must not
    // matter.
    const std::string fewer = looks("<WidgetLook name=\"B\">" + repeat("<Child type=\"T/C\"/>", 3) + "</WidgetLook>"
                                    "<WidgetLook name=\"C\" inherits=\"E\"/><WidgetLook name=\"E\">" +
                                    repeat("<Child type=\"T/D\"/>", 4) + "</WidgetLook>");
    ASSERT_EQ(check(checker, "fewer.looknfeel", fewer).why, "");
    // 1 + 3 x (1 + 4) windows for each B in a layout.
    EXPECT_EQ(check(checker, "a.layout", layout("<Window type=\"T/B\"/>")).windows, 1u + 16u);
}

TEST(MarkupCheckTest, AcceptsOnlyCeguisOwnModulesAndTheGamesOwn) {
    // A path is refused even when it ends in the name of an accepted module. So are an empty name,
    // "lib.so", which has nothing between prefix and suffix, and a name with a trailing space.
    const char* const refused[] = {"evil", "./libCEGUICoreWindowRendererSet.so",
                                   "/usr/lib/x86_64-linux-gnu/cegui-0.8/libCEGUICoreWindowRendererSet.so",
                                   "../CEGUICoreWindowRendererSet", "", "lib.so", "CEGUICoreWindowRendererSet "};
    const char* const accepted[] = {"CEGUICoreWindowRendererSet", "libCEGUICoreWindowRendererSet.so",
                                    "GameWidgets", "libGameWidgets.so"};
    OrlithMarkupCheck checker;
    // The game's module is allowed by its bare name, and that covers the spelling with "lib" and
    // ".so" as well.
    checker.allowModules({"GameWidgets", "../Bad"});
    for (const char* name : refused)
        for (const char* element : {"WindowSet", "WindowRendererSet"}) {
            const std::string why =
                check(checker, "s.scheme", scheme(std::string("<") + element + " filename=\"" + name + "\"/>")).why;
            EXPECT_EQ(why.find("names module '"), 0u) << element << " " << name << ": " << why;
        }
    for (const char* name : accepted)
        EXPECT_EQ(check(checker, "s.scheme", scheme(std::string("<WindowSet filename=\"") + name + "\"/>")).why, "")
            << name;
    // A missing filename is refused too; the wording is left open here.
    EXPECT_NE(check(checker, "s.scheme", scheme("<WindowSet/>")).why, "");
}

TEST(MarkupCheckTest, RefusesASchemeThatNamesItself) {
    OrlithMarkupCheck checker;
    // The name given to check is what the filename attribute is compared with, so it must be
    // spelled as a scheme would spell it.
    EXPECT_EQ(check(checker, "Taharez.scheme", scheme("<LookNFeel filename=\"Taharez.scheme\"/>")).why,
              "names itself as its looknfeel at line 1");
    EXPECT_EQ(check(checker, "Taharez.scheme", scheme("<LookNFeel filename=\"Taharez.looknfeel\"/>")).why, "");
}

// What CEGUI cannot parse is CEGUI's to report; the check stops there too.
TEST(MarkupCheckTest, LeavesBrokenMarkupToCegui) {
    OrlithMarkupCheck checker;
    // Cutting at 40 characters ends the text just after the opening quote of the look's name. The
    // look that inherits itself is thus never read in full, and no ring is reported.
    for (const std::string& text : {std::string(""), std::string("<a>"), std::string("<a></b>"),
                                   looks("<WidgetLook name=\"A\" inherits=\"A\"/>").substr(0, 40)})
        EXPECT_EQ(check(checker, "f.xml", text).why, "") << text;
}

// Read as binary so that the check gets the file's bytes unchanged. A file that cannot be opened
// gives an empty string.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Gives full paths. A directory that cannot be opened gives an empty list, and a name that is
// nothing but the suffix is skipped.
std::vector<std::string> filesIn(const std::string& directory, const std::string& suffix) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            // Copied at once, as the next readdir may overwrite the entry.
            const std::string name = entry->d_name;
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(directory + "/" + name);
        }
        closedir(dir);
    }
    // readdir promises no order; sorting makes each run check the files in the same sequence.
    std::sort(names.begin(), names.end());
    return names;
}

// CEGUI's own samples and the demo's layout, in the order a program loads
// them, pass budgets a quarter of the defaults (the most windows a sample
// makes is 204, TaharezLookOverview.layout with its looks' children).
TEST(MarkupCheckTest, CeguisSampleDataPassesWithAWideMargin) {
    OrlithMarkupCheck::Budgets narrow;
    // Pointers to members let one loop quarter each budget listed. Windows, for example, go from
    // 1024 to 256.
    for (const auto budget : {&OrlithMarkupCheck::Budgets::depth, &OrlithMarkupCheck::Budgets::imports,
                              &OrlithMarkupCheck::Budgets::windows, &OrlithMarkupCheck::Budgets::looks, &OrlithMarkupCheck::Budgets::images,
                              &OrlithMarkupCheck::Budgets::text, &OrlithMarkupCheck::Budgets::word,
                              &OrlithMarkupCheck::Budgets::allText})
        narrow.*budget /= 4;
    // One checker for all the files: the schemes' mappings and the looks must be known before the
    // layouts for the children that looks make to be counted.
    OrlithMarkupCheck checker;
    checker.setBudgets(narrow);
    const std::string data = CEGUI_DATAFILES;
    std::size_t checked = 0;
    for (const auto& [directory, suffix] : std::vector<std::pair<std::string, std::string>>{
             {data + "/schemes", ".scheme"}, {data + "/imagesets", ".imageset"}, {data + "/fonts", ".font"},
             {data + "/looknfeel", ".looknfeel"}, {data + "/layouts", ".layout"}, {data + "/layouts", ".wnd"},
             {ORLITH_DEMO_LAYOUTS, ".layout"}})
        for (const std::string& path : filesIn(directory, suffix)) {
            const std::string text = contentsOf(path);
            // The bare name, without its directory, is the form in which a scheme's filename
            // attribute would refer to the file.
            EXPECT_EQ(check(checker, path.substr(path.rfind('/') + 1), text).why, "") << path;
            ++checked;
        }
    // Without this floor the test would pass having checked nothing, since directories that are
    // missing or empty add no files.
    EXPECT_GT(checked, 60u);
}

}  // namespace
