// OrlithLogger.cpp - DefaultLogger's lines, written to a descriptor.
#include <CEGUI/RendererModules/Orlith/OrlithLogger.h>

#include <CEGUI/RendererModules/Orlith/OrlithLogFile.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace CEGUI {

// Turns log events into dated lines, held in d_cache while d_fd is -1 and written to the
// descriptor once setLogFilename has obtained one. That call also writes out the held lines first,
// so the file keeps the order of the events.
OrlithLogger::OrlithLogger() = default;

OrlithLogger::~OrlithLogger() {
    if (d_fd >= 0) ::close(d_fd);
}

void OrlithLogger::logEvent(const String& message, LoggingLevel level) {
    // Tested before the cache too: an event dropped here is not held, so raising the level later
    // does not bring it back.
    if (level > d_level) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const char* const tag = level == Errors             ? "(Error)\t"
                            : level == Warnings         ? "(Warn)\t"
                            : level == Standard         ? "(Std) \t"
                            : level == Informative      ? "(Info) \t"
                                                        : "(InSan)\t";
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d:%02d ", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    const String line = String(stamp) + tag + message + "\n";
    if (d_fd < 0) {
        d_cache.push_back(line);
        return;
    }
    write(line);
}

void OrlithLogger::setLogFilename(const String& filename, bool append) {
    String chosen;
    // open may throw, so it runs before any member changes; the old descriptor is closed only once
    // the new one is held.
    const int fd = OrlithLogFile::open(filename, append, &chosen);
    if (d_fd >= 0) ::close(d_fd);
    d_fd = fd;
    d_file = chosen;
    for (const String& line : d_cache) write(line);
    d_cache.clear();
    d_cache.shrink_to_fit();
}

void OrlithLogger::write(const String& line) {
    const char* at = line.c_str();
    // write may take only part of the line, so the loop goes on from the first byte not yet taken;
    // a call interrupted by a signal is made again.
    for (std::size_t left = std::strlen(at); left > 0;) {
        const ssize_t n = ::write(d_fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace CEGUI
