// ResourceStore.h - the engine's file resources: an ordered list of
// directories, and whole files read from the first one that holds a name,
// up to a size cap, with why when a file cannot be had.
#ifndef ORLITH_RESOURCE_STORE_H
#define ORLITH_RESOURCE_STORE_H

#include <cstdint>
#include <string>
#include <vector>

namespace olt {

class ResourceStore {
public:
    // Relative directories are taken relative to the executable's folder,
    // so a program finds its data from any working directory.
    void addPath(const char* directory);
    bool exists(const char* name) const;
    // malloc'd bytes plus a terminating zero not counted in *size; null and
    // *size 0 when no directory holds the name, the file is larger than
    // maxBytes or it cannot be read, with why in a few words that follow
    // the name ("not found (searched ...)", "cannot be opened: Too many
    // open files"). A file is opened without blocking: a FIFO put in a
    // directory (after the check that it is a file) cannot hang the load.
    void* load(const char* name, std::uint32_t* size, std::uint64_t maxBytes,
               std::string& why) const;
    static void free(void* data);
    // The search list, in order, each directory absolute and ending in '/'.
    const std::vector<std::string>& directories() const { return directories_; }
    // "searched A, B" for the directories, or what to do when there are none.
    std::string searched() const;

    // Names come from data files: they may not leave the directories.
    static bool isSafeName(const char* name);
    // What a refused name's line says to do instead.
    static constexpr const char* outsideFix =
        "add its directory with Resource_AddPath and give the name inside it";
    // The path of the first regular file of the name, or "" with why: "not
    // found (searched ...)", or, when the name is only something else, what
    // ("is a FIFO, not a regular file (PATH)").
    std::string find(const char* name, std::string& why) const;

private:

    std::vector<std::string> directories_;
};

}  // namespace olt

#endif
