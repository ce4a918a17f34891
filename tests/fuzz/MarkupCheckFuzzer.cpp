// MarkupCheckFuzzer.cpp - any bytes as markup files, checked in turn by one
// OrlithMarkupCheck (a NUL byte starts the next file, so that looks, mappings
// and aliases of one file meet those of the next), under small budgets so
// that every budget is reached. Nothing may crash, leak or take long: the
// check is one pass, and its ring search and window count walk without
// recursion.
#include <CEGUI/RendererModules/Orlith/OrlithMarkupCheck.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CEGUI::OrlithMarkupCheck check;
    CEGUI::OrlithMarkupCheck::Budgets budgets;
    budgets.depth = 16;
    budgets.windows = 64;
    budgets.looks = 16;
    budgets.images = 16;
    budgets.text = 256;
    budgets.word = 32;
    budgets.allText = 1024;
    check.setBudgets(budgets);
    check.allowModules({"GameWidgets"});
    const char* const names[] = {"a.scheme", "b.looknfeel", "c.layout", "d.imageset"};
    std::size_t at = 0;
    for (std::size_t file = 0; at <= size; ++file) {
        std::size_t end = at;
        while (end < size && data[end] != 0) ++end;
        const CEGUI::OrlithMarkupCheck::Outer outer{static_cast<std::uint32_t>(file % 3),
                                                    static_cast<std::uint32_t>(file % 5), file};
        const auto result = check.check(names[file % 4], data + at, end - at, outer);
        // A file refused says why in one line of a few hundred bytes.
        if (result.why.find('\n') != std::string::npos || result.why.size() > 600) std::abort();
        at = end + 1;
    }
    return 0;
}
