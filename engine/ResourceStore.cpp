// ResourceStore.cpp - directory search and whole-file reads.
#include "ResourceStore.h"

#include <SDL.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace olt {

// Finds named files in a list of directories and reads them whole. addPath stores each directory
// with a closing slash, so find can simply append the name, and the order of the calls decides
// which directory wins. exists and load both go through find, which rejects unsafe names first.
void ResourceStore::addPath(const char* directory) {
    if (directory == nullptr) {
        return;
    }
    std::string path = directory;
    if (path.empty() || path.front() != '/') {
        char* base = SDL_GetBasePath();  // ends in '/'
        // An empty directory becomes the base path itself, so back() below has a character to
        // read.
        path.insert(0, base != nullptr ? base : "./");
        SDL_free(base);
    }
    if (path.back() != '/') {
        path.push_back('/');
    }
    directories_.push_back(path);
}

bool ResourceStore::isSafeName(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '/') {
        return false;
    }
    // Backslashes count as separators too: data written on Windows uses them.
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            // Only a whole part equal to ".." is refused: "a/../b" fails, while "a..b" passes.
            if (p - part == 2 && part[0] == '.' && part[1] == '.') {
                return false;
            }
            if (*p == '\0') {
                return true;
            }
            part = p + 1;
        }
    }
}

std::string ResourceStore::find(const char* name) const {
    if (!isSafeName(name)) {
        return std::string();
    }
    for (const std::string& directory : directories_) {
        std::string path = directory + name;
        struct stat info {};
        // A directory with the wanted name is passed over and the search goes on.
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            return path;
        }
    }
    return std::string();
}

bool ResourceStore::exists(const char* name) const {
    return !find(name).empty();
}

void* ResourceStore::load(const char* name, std::uint32_t* size) const {
    if (size != nullptr) {
        *size = 0;
    }
    const std::string path = find(name);
    if (path.empty()) {
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    struct stat info {};
    void* data = nullptr;
    // Checked again on the open file, since it may have changed after find. The upper bound lets
    // the length fit *size.
    if (::fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<unsigned long long>(info.st_size) < UINT32_MAX) {
        const auto length = static_cast<std::size_t>(info.st_size);
        data = std::malloc(length + 1);
        // A short read counts as failure, so callers never get partial data.
        if (data != nullptr && std::fread(data, 1, length, file) == length) {
            static_cast<char*>(data)[length] = '\0';
            if (size != nullptr) {
                *size = static_cast<std::uint32_t>(length);
            }
        } else {
            std::free(data);
            data = nullptr;
        }
    }
    std::fclose(file);
    return data;
}

void ResourceStore::free(void* data) {
    std::free(data);
}

}  // namespace olt
