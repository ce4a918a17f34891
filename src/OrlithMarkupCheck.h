// OrlithMarkupCheck.h - OrlithMarkupCheck: what a markup file (scheme,
// imageset, looknfeel, layout, font) would make CEGUI do, checked in one
// pass before CEGUI reads it. CEGUI's own work on a file grows much faster
// than the file in places (nested or sibling windows, a long word, a look
// that inherits itself), and a scheme can make it load native code; a file
// past a budget, or that asks for either, is refused with why.
//
// Implemented:
//  [x] Budgets: nesting of elements (across the layouts that import the
//      file too), nesting of layout imports, windows a layout makes (those
//      its windows' looks add and those of the layouts it imports
//      included), looks in one file, images in one imageset, bytes of one
//      attribute value or text, of one word in them, and of them all.
//  [x] Rings among looks and window types, over every file checked so far:
//      a look that inherits itself, has a child of its own type, or reaches
//      itself through a falagard mapping or an alias; and a look that makes
//      more windows than the budget through its children's looks.
//  [x] Module names a scheme gives (WindowSet, WindowRendererSet): only
//      CEGUI's own window renderer set, and names the game allows.
//  [x] A scheme that names itself as one of its files.
// Not implemented:
//  [ ] Files CEGUI cannot parse are left to CEGUI, whose parser stops at
//      the same place: what it reads before that is checked.
#ifndef CEGUI_ORLITH_MARKUP_CHECK_H
#define CEGUI_ORLITH_MARKUP_CHECK_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace CEGUI {

class OrlithMarkupCheck {
public:
    // Defaults: CEGUI's own sample skins and layouts stay far inside each
    // (at most 11 deep, 204 windows, 44 looks, 243 images, 609 bytes of
    // text, words of 59 bytes, 47,537 bytes of text in one file), and each
    // keeps CEGUI's work on one file under about a second: a window costs
    // up to 3 ms (a frame window, with its texture), and wrapping a text or
    // a word grows with its length squared (11 ms for a text of 4 KiB).
    struct Budgets {
        std::uint32_t depth = 64;          // nested elements
        std::uint32_t imports = 16;        // nested layout imports
        std::uint32_t windows = 1024;      // windows one layout makes
        std::uint32_t looks = 1024;        // looks in one looknfeel file
        std::uint32_t images = 16384;      // images in one imageset
        std::uint32_t text = 4096;         // bytes of one attribute value or text
        std::uint32_t word = 1024;         // bytes of one word (no white space) in them
        std::uint32_t allText = 262144;    // bytes of every attribute value and text of a layout or looknfeel
    };

    // Where a file is read: inside the files being read when it was asked
    // for (a layout that imports it, and the layouts importing that one).
    struct Outer {
        std::uint32_t files = 0;   // markup files being read around it
        std::uint32_t depth = 0;   // their deepest nesting, added up
        std::uint64_t windows = 0; // the windows they make, added up
    };

    struct Result {
        std::string why;  // "" when the file may be read; else why not, after its name
        std::uint32_t depth = 0;    // its deepest nesting
        std::uint64_t windows = 0;  // the windows it makes
    };

    OrlithMarkupCheck();

    void setBudgets(const Budgets& budgets);
    const Budgets& budgets() const;

    // Module names a scheme may give besides CEGUI's own, with or without
    // "lib" and ".so"; a name with a directory in it is never accepted.
    void allowModules(const std::vector<std::string>& names);

    // Checks `name`'s bytes. A file that is read adds its looks, mappings
    // and aliases to what later files are checked against; one refused
    // adds nothing. Throws nothing but std::bad_alloc.
    Result check(const std::string& name, const void* data, std::size_t size, const Outer& outer);

    // The name a budget is set by, for messages.
    static const char* settingOf(const std::uint32_t Budgets::*budget);

private:
    friend class MarkupScan;
    // "l:" looks and "t:" window types, each to what making one leads to:
    // a look to the look it inherits and its children's types; a type to
    // its alias target, or its mapping's look and target type.
    using Graph = std::map<std::string, std::vector<std::string>>;
    std::string findRing(const Graph& added) const;
    std::uint64_t childWindows(const Graph& added, const std::string& node,
                               std::map<std::string, std::uint64_t>& known) const;
    const std::vector<std::string>* edgesOf(const Graph& added, const std::string& node) const;
    bool moduleAllowed(const std::string& name) const;

    Budgets d_budgets;
    Graph d_graph;
    std::set<std::string> d_modules;
};

}  // namespace CEGUI

#endif
