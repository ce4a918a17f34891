// ResourceStore.h - the engine's file resources: an ordered list of
// directories, and whole files read from the first one that holds a name.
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
    // *size 0 when no directory holds the name or it cannot be read.
    void* load(const char* name, std::uint32_t* size) const;
    static void free(void* data);
    // The search list, in order, each directory absolute and ending in '/'.
    const std::vector<std::string>& directories() const { return directories_; }

    // Names come from data files: they may not leave the directories.
    static bool isSafeName(const char* name);

private:
    std::string find(const char* name) const;

    std::vector<std::string> directories_;
};

}  // namespace olt

#endif
