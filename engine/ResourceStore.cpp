// ResourceStore.cpp - directory search and whole-file reads.
#include "ResourceStore.h"

#include "Printable.h"

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace olt {

// The order of the calls is the order of the search. A path that is empty or does not start with
// '/' goes under SDL's base path: with a base of "/game/", "fonts" is kept as "/game/fonts/".
// Every entry kept ends in '/', which find() needs to append a name and searched() to cut at whole
// directories.
void ResourceStore::addPath(const char* directory) {
    if (directory == nullptr) {
        return;
    }
    std::string path = directory;
    if (path.empty() || path.front() != '/') {
        // The base path is null when SDL cannot tell it; the working directory stands in, and
        // SDL_free takes the null.
        char* base = SDL_GetBasePath();  // ends in '/'
        path.insert(0, base != nullptr ? base : "./");
        SDL_free(base);
    }
    if (path.back() != '/') {
        path.push_back('/');
    }
    directories_.push_back(path);
}

namespace {

// Worded to follow "is " in find()'s message.
const char* kindOf(mode_t mode) {
    return S_ISFIFO(mode)   ? "a FIFO"
           : S_ISDIR(mode)  ? "a directory"
           : S_ISCHR(mode)  ? "a character device"
           : S_ISBLK(mode)  ? "a block device"
           : S_ISSOCK(mode) ? "a socket"
                            : "something";
}

}  // namespace

bool ResourceStore::isSafeName(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '/') {
        return false;
    }
    // Backslashes count as separators too: data written on Windows uses them.
    const char* part = name;
    // The terminator ends a part like a separator does, so a trailing ".." is caught too. In
    // "a/../b" the part starting at 2 ends at 4, two dots long, and the name is refused; "a..b"
    // and "..." pass.
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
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

std::string ResourceStore::searched() const {
    if (directories_.empty()) {
        return "no resource directory was added (Resource_AddPath)";
    }
    // Directories of one parent are named once after it: "searched fonts/,
    // schemes/ in /game/datafiles/".
    std::size_t common = directories_.front().rfind('/', directories_.front().size() - 2) + 1;
    // Cuts the first directory's parent back one level at a time until this directory starts with
    // it too. With "/game/datafiles/fonts/" first, common starts at 16; "/game/mods/" brings it
    // down to 6, "/game/".
    for (const std::string& directory : directories_) {
        while (common > 1 && directory.compare(0, common, directories_.front(), 0, common) != 0) {
            common = directories_.front().rfind('/', common - 2) + 1;
        }
    }
    // A lone directory, or directories sharing nothing but the root, are listed in full.
    if (directories_.size() == 1 || common <= 1) {
        common = 0;
    }
    std::string list;
    for (const std::string& directory : directories_) {
        list += (list.empty() ? "" : ", ") + directory.substr(common);
    }
    return "searched " + list + (common > 0 ? " in " + directories_.front().substr(0, common) : "");
}

// The first regular file in the order of the directories wins. `why` is written only when the
// result is empty.
std::string ResourceStore::find(const char* name, std::string& why) const {
    if (!isSafeName(name)) {
        why = std::string("is not a name inside the resource directories: ") + outsideFix;
        return std::string();
    }
    std::string special;  // the first name that is something else than a file
    for (const std::string& directory : directories_) {
        std::string path = directory + name;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            if (S_ISREG(info.st_mode)) {
                return path;
            }
            // A directory or a device of that name is not a data file; a
            // later directory may still hold one.
            if (special.empty()) {
                special = std::string("is ") + kindOf(info.st_mode) + ", not a regular file (" +
                          printable(path, 300) + ")";
            }
            continue;
        }
        // Missing here is the search going on; anything else is this file's fault.
        if (errno != ENOENT && errno != ENOTDIR) {
            why = std::string("cannot be read: ") + std::strerror(errno) + " (" + path + ")";
            return std::string();
        }
    }
    // A FIFO or directory met under the name says more than "not found", so it takes precedence.
    why = !special.empty() ? special : "not found (" + searched() + ")";
    return std::string();
}

bool ResourceStore::exists(const char* name) const {
    std::string why;
    return !find(name, why).empty();
}

namespace {

// 1.5 * 2^30 bytes give "1.5 GiB", half a MiB "0.5 MiB".
std::string sizeText(std::uint64_t bytes) {
    char text[32];
    if (bytes >= (std::uint64_t{1} << 30)) {
        std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1 << 30));
    } else {
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    }
    return text;
}

}  // namespace

// The caller owns the buffer and gives it back through free(). An empty file is a success: a
// non-null buffer with size 0.
void* ResourceStore::load(const char* name, std::uint32_t* size, std::uint64_t maxBytes,
                          std::string& why) const {
    if (size != nullptr) {
        *size = 0;
    }
    why.clear();
    const std::string path = find(name, why);
    if (path.empty()) {
        return nullptr;
    }
    // Without O_NONBLOCK, a FIFO put there since find() looked would hang the open until a writer
    // came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot be opened: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    void* data = nullptr;
    // Asks the open descriptor, not the path, so the type and size are those of the very file read
    // below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "is not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes ||
               static_cast<std::uint64_t>(info.st_size) >= UINT32_MAX) {
        why = "is " + sizeText(static_cast<std::uint64_t>(info.st_size)) +
              ", more than the cap for one data file (" + sizeText(maxBytes) +
              "; OLT_INT_DATA_FILE_MB, ORLITH_DATA_FILE_MB)";
    } else {
        // Being below UINT32_MAX, the length fits *size and leaves room for the extra byte.
        const auto length = static_cast<std::size_t>(info.st_size);
        data = std::malloc(length + 1);
        std::size_t got = 0;
        // read() may return less than asked, so it goes on from `got`. Zero before `length` means
        // the file shrank after fstat.
        while (data != nullptr && got < length) {
            const ssize_t n = ::read(fd, static_cast<char*>(data) + got, length - got);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                why = n < 0 ? std::string("cannot be read: ") + std::strerror(errno)
                            : std::string("was cut short while it was read");
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        if (data == nullptr) {
            why = "does not fit in memory (" + sizeText(length) + ")";
        } else if (got < length) {
            std::free(data);
            data = nullptr;
        } else {
            // The terminator lets text be used as a C string; *size does not count it.
            static_cast<char*>(data)[length] = '\0';
            if (size != nullptr) {
                *size = static_cast<std::uint32_t>(length);
            }
        }
    }
    ::close(fd);
    return data;
}

void ResourceStore::free(void* data) {
    std::free(data);
}

}  // namespace olt
