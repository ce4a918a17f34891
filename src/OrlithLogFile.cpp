// OrlithLogFile.cpp - the working directory when it takes the log, else the
// user's state directory; a regular file either way.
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

// What a name is when it is not a regular file, in a few words.
const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link, which is not followed";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISDIR(mode)) return "a directory, not a regular file";
    if (S_ISCHR(mode)) return "a character device, not a regular file";
    if (S_ISBLK(mode)) return "a block device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

// The file as a log, or -1 with why not. Neither a symbolic link nor a FIFO
// is opened for good: the open does not follow the one nor wait for the
// other's reader, and only then is the file known to be a regular one of a
// single link (another name of it may be anyone's file), emptied and made
// blocking again.
int openLog(const std::string& path, bool append, std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                          0644);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        why = ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) ? std::string("it is ") + kindOf(info.st_mode)
                                                                           : std::strerror(error);
        return -1;
    }
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        why = std::string("it is ") + kindOf(info.st_mode);
    } else if (info.st_nlink != 1) {
        why = "it has other names (hard links), which would be written too";
    } else if ((!append && ::ftruncate(fd, 0) != 0) || flags < 0 ||
               ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        why = std::strerror(errno);
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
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

int OrlithLogFile::open(const String& name, bool append, String* where) {
    const std::string file = name.c_str();
    if (file.empty())
        CEGUI_THROW(InvalidRequestException("OrlithLogFile::open - the log file name is empty."));
    std::string why;
    int fd = openLog(file, append, why);
    if (fd >= 0) {
        if (where) *where = name;
        return fd;
    }
    const std::string refused = "'" + file + "' cannot be written" +
                                (file[0] == '/' ? "" : " in '" + workingDirectory() + "'") + " (" +
                                why + ")";
    if (file[0] == '/')
        CEGUI_THROW(FileIOException(fromUtf8("OrlithLogFile::open - the log file " + refused + ".")));

    const std::string directory = stateDirectory();
    if (directory.empty())
        CEGUI_THROW(FileIOException(fromUtf8("OrlithLogFile::open - the log file " + refused +
                                             ", and there is no home directory to put it in instead.")));
    const std::string fallback = directory + file.substr(file.rfind('/') + 1);
    std::string fallbackWhy;
    if (!makeDirectories(directory, fallbackWhy) || (fd = openLog(fallback, append, fallbackWhy)) < 0)
        CEGUI_THROW(FileIOException(fromUtf8("OrlithLogFile::open - the log file " + refused +
                                             ", nor can '" + fallback + "' (" + fallbackWhy + ").")));
    static std::set<std::string> said;
    if (said.insert(fallback).second)
        std::fprintf(stderr, "orlith: CEGUI's log goes to '%s': %s.\n", fallback.c_str(),
                     refused.c_str());
    if (where) *where = fromUtf8(fallback);
    return fd;
}

String OrlithLogFile::locate(const String& name) {
    String chosen;
    // Appending: what the file held stays until CEGUI opens it.
    ::close(open(name, true, &chosen));
    return chosen;
}

}  // namespace CEGUI
