// MarkModule.cpp - a shared object that leaves module-ran.mark in the
// working directory as soon as it is loaded: the bad-data table ships it
// beside the data and names it in a scheme, and no mark may appear.
#include <cstdio>

namespace {

struct Mark {
    Mark() {
        if (std::FILE* file = std::fopen("module-ran.mark", "w")) {
            std::fputs("a data file loaded native code\n", file);
            std::fclose(file);
        }
    }
} mark;

}  // namespace
