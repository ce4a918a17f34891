// OrlithLogFile.cpp - the working directory when it takes the log, else the
// user's state directory.
#include <CEGUI/RendererModules/Orlith/OrlithLogFile.h>

#include <CEGUI/Exceptions.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace CEGUI {

namespace {

// Opened for appending, as CEGUI will open it for writing; why not, if not.
bool writable(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

// Every directory of the path, made 0700 as the base directory spec asks.
bool makeDirectories(const std::string& directory, std::string& why) {
    for (std::size_t at = 1; at != std::string::npos && at <= directory.size();) {
        at = directory.find('/', at);
        const std::string part = directory.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make '" + part + "': " + std::strerror(errno);
            return false;
        }
        if (at != std::string::npos) ++at;
    }
    return true;
}

// $XDG_STATE_HOME/orlith/ when it is absolute (a relative one is to be
// ignored), else ~/.local/state/orlith/; "" without a home.
std::string stateDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/orlith/";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return "";
    return std::string(home) + "/.local/state/orlith/";
}

// CEGUI's strings read a plain char* as one code point a byte.
String fromUtf8(const std::string& text) { return String(reinterpret_cast<const utf8*>(text.c_str())); }

std::string workingDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
}

}  // namespace

String OrlithLogFile::locate(const String& name) {
    const std::string file = name.c_str();
    if (file.empty())
        CEGUI_THROW(InvalidRequestException("OrlithLogFile::locate - the log file name is empty."));
    std::string why;
    if (writable(file, why)) return name;
    const std::string refused = "'" + file + "' cannot be written" +
                                (file[0] == '/' ? "" : " in '" + workingDirectory() + "'") + " (" +
                                why + ")";
    if (file[0] == '/')
        CEGUI_THROW(FileIOException(fromUtf8("OrlithLogFile::locate - the log file " + refused + ".")));

    const std::string directory = stateDirectory();
    if (directory.empty())
        CEGUI_THROW(FileIOException(fromUtf8("OrlithLogFile::locate - the log file " + refused +
                                             ", and there is no home directory to put it in instead.")));
    const std::string fallback = directory + file.substr(file.rfind('/') + 1);
    std::string fallbackWhy;
    if (!makeDirectories(directory, fallbackWhy) || !writable(fallback, fallbackWhy))
        CEGUI_THROW(FileIOException(fromUtf8("OrlithLogFile::locate - the log file " + refused +
                                             ", nor can '" + fallback + "' (" + fallbackWhy + ").")));
    static std::set<std::string> said;
    if (said.insert(fallback).second)
        std::fprintf(stderr, "orlith: CEGUI's log goes to '%s': %s.\n", fallback.c_str(),
                     refused.c_str());
    return fromUtf8(fallback);
}

}  // namespace CEGUI
