// ScreenshotWriter.cpp - encoding in memory, then one checked write.
#include "ScreenshotWriter.h"

#include "Printable.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace olt {

namespace {

// An SDL_RWops that appends to a byte vector: the PNG is encoded in memory
// and written with every write and the close checked.
SDL_RWops* openVectorWriter(std::vector<unsigned char>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
        return nullptr;
    }
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const auto size = static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
        return whence == RW_SEEK_CUR && offset == 0 ? size : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* out = static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1);
        const auto* first = static_cast<const unsigned char*>(data);
        try {
            out->insert(out->end(), first, first + size * count);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

// Empty when the whole of the bytes reached the file, else why not. Only a
// regular file is written, or a new one: a FIFO or a device named by
// mistake would block the end of the run or swallow the picture. The open
// does not block, and the file is emptied only once it is known to be one.
std::string writeFile(const char* path, const std::vector<unsigned char>& bytes) {
    struct stat info {};
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
        return "it is not a regular file";
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        return std::strerror(errno);
    }
    const auto failed = [fd](const std::string& why) {
        ::close(fd);
        return why;
    };
    if (::fstat(fd, &info) != 0) {
        return failed(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return failed("it is not a regular file");
    }
    if (::ftruncate(fd, 0) != 0) {
        return failed(std::strerror(errno));
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return failed(std::strerror(n < 0 ? errno : ENOSPC));
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 ? std::string() : std::strerror(errno);
}

}  // namespace

bool writeScreenshot(const char* path, const std::vector<std::uint32_t>& pixels, int width,
                     int height) {
    std::vector<unsigned char> png;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(pixels.data()), width, height, 32, width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    SDL_RWops* out = surface != nullptr ? openVectorWriter(png) : nullptr;
    const bool encoded = out != nullptr && IMG_SavePNG_RW(surface, out, 1) == 0 && !png.empty();
    SDL_FreeSurface(surface);
    // Written and closed by hand, each step checked: a full disk (or
    // /dev/full) shows only when the buffered bytes are flushed.
    std::string why;
    if (!encoded) {
        why = SDL_GetError()[0] != '\0' ? SDL_GetError() : "the PNG could not be encoded";
    } else {
        why = writeFile(path, png);
    }
    if (!why.empty()) {
        std::fprintf(stderr, "orlith: ORLITH_SCREENSHOT: cannot write '%s': %s\n",
                     printable(path, 200).c_str(), why.c_str());
        return false;
    }
    std::printf("orlith: screenshot written to %s\n", path);
    std::fflush(stdout);
    return true;
}

}  // namespace olt
