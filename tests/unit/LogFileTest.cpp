// LogFileTest.cpp - OrlithLogFile: the log stays where it was asked for when
// that can be written, else goes to the user's state directory with one line
// saying so, and a name that fits nowhere is an exception naming every place;
// bootstrapSystem's log goes where it finds.
#include "RecordingTest.h"

#include <CEGUI/RendererModules/Orlith/OrlithLogFile.h>
#include <CEGUI/RendererModules/Orlith/OrlithLogger.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>

#include <CEGUI/Exceptions.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The whole file; through rdbuf, as GCC's -O3 flags istreambuf_iterator's
// inlined buffer pointers as possibly null.
std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets (null: unsets) an environment variable until destroyed.
class Env {
public:
    Env(const char* name, const std::string* value) : d_name(name) {
        if (const char* old = std::getenv(name)) d_old = old, d_had = true;
        if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
    }
    ~Env() {
        if (d_had) setenv(d_name, d_old.c_str(), 1); else unsetenv(d_name);
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    const char* d_name;
    std::string d_old;
    bool d_had = false;
};

// A fresh directory to work in, the working directory while it lives.
class Sandbox {
public:
    Sandbox() {
        std::string templ = (fs::temp_directory_path() / "orlith-log-XXXXXX").string();
        d_root = mkdtemp(templ.data());
        d_previous = fs::current_path();
        fs::current_path(d_root);
    }
    ~Sandbox() {
        fs::current_path(d_previous);
        fs::remove_all(d_root);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    std::string path(const std::string& name) const { return (fs::path(d_root) / name).string(); }

private:
    std::string d_root;
    fs::path d_previous;
};

struct LogCase {
    const char* name;
    const char* asked;     // the name given; SANDBOX/ stands for the sandbox
    const char* xdgState;  // $XDG_STATE_HOME: null unset, SANDBOX/ as above
    const char* home;      // $HOME, likewise
    const char* chosen;    // where the log goes; null: FileIOException
    const char* said;      // in the one stderr line, or in the exception's message
    // What stands at a path before (PATH=fifo, PATH=dir, PATH=link to
    // "file", PATH=hardlink of "file"), under the sandbox; null: nothing.
    const char* present = nullptr;
};

// The text with every SANDBOX standing for the sandbox's directory.
std::string inSandbox(const Sandbox& box, const char* text) {
    std::string s = text;
    const std::string root = box.path("");
    for (std::size_t at; (at = s.find("SANDBOX/")) != std::string::npos;) s.replace(at, 8, root);
    return s;
}

class LogFileLocation : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogFileLocation, GoesWhereItCanBeWritten) {
    const LogCase& c = GetParam();
    Sandbox box;
    std::ofstream(box.path("file")) << "a file, where a directory would have to be\n";
    if (c.present) {
        const std::string spec = c.present;
        const std::string at = box.path(spec.substr(0, spec.find('='))), what = spec.substr(spec.find('=') + 1);
        fs::create_directories(fs::path(at).parent_path());
        if (what == "fifo") {
            ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
        }
        if (what == "dir") fs::create_directory(at);
        if (what == "link") fs::create_symlink(box.path("file"), at);
        if (what == "hardlink") fs::create_hard_link(box.path("file"), at);
    }
    const std::string state = c.xdgState ? inSandbox(box, c.xdgState) : "";
    const std::string home = c.home ? inSandbox(box, c.home) : "";
    Env xdg("XDG_STATE_HOME", c.xdgState ? &state : nullptr);
    Env homeEnv("HOME", c.home ? &home : nullptr);
    CEGUI::Exception::setStdErrEnabled(false);

    testing::internal::CaptureStderr();
    std::string chosen, thrown;
    try {
        chosen = CEGUI::OrlithLogFile::locate(inSandbox(box, c.asked).c_str()).c_str();
    } catch (const CEGUI::FileIOException& e) {
        thrown = e.getMessage().c_str();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    CEGUI::Exception::setStdErrEnabled(true);
    EXPECT_EQ(fileText(box.path("file")),
              "a file, where a directory would have to be\n")
        << "what a link or another name leads to is never written";

    if (!c.chosen) {
        EXPECT_EQ(chosen, "");
        EXPECT_NE(thrown.find(inSandbox(box, c.said)), std::string::npos) << thrown;
        EXPECT_EQ(err, "");
        return;
    }
    ASSERT_EQ(thrown, "");
    EXPECT_EQ(chosen, inSandbox(box, c.chosen));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(chosen))) << "CEGUI can open what it is given";
    if (std::string(c.said).empty()) {
        EXPECT_EQ(err, "");
    } else {
        EXPECT_EQ(err.rfind("orlith: CEGUI's log goes to '" + chosen + "': ", 0), 0u) << err;
        EXPECT_NE(err.find(inSandbox(box, c.said)), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Once: asked again, the same place is given without a word.
        testing::internal::CaptureStderr();
        EXPECT_EQ(CEGUI::OrlithLogFile::locate(inSandbox(box, c.asked).c_str()).c_str(), chosen);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogFileLocation,
    ::testing::Values(
        LogCase{"WorkingDirectory", "CEGUI.log", nullptr, "SANDBOX/home", "CEGUI.log", ""},
        LogCase{"AbsoluteName", "SANDBOX/game.log", nullptr, "SANDBOX/home", "SANDBOX/game.log", ""},
        // A directory that is not there stands in for one that cannot be
        // written: root may write anywhere.
        LogCase{"StateHome", "missing/CEGUI.log", "SANDBOX/state", "SANDBOX/home",
                "SANDBOX/state/orlith/CEGUI.log", "'missing/CEGUI.log' cannot be written in '"},
        LogCase{"HomeWithoutStateHome", "missing/gui.log", nullptr, "SANDBOX/home",
                "SANDBOX/home/.local/state/orlith/gui.log", "No such file or directory"},
        // The base directory spec says to ignore a relative XDG_STATE_HOME.
        LogCase{"RelativeStateHomeIgnored", "missing/CEGUI.log", "state", "SANDBOX/home",
                "SANDBOX/home/.local/state/orlith/CEGUI.log", "cannot be written"},
        // The caller chose that very file: no other place will do.
        LogCase{"AbsoluteNameNotWritable", "SANDBOX/missing/game.log", nullptr, "SANDBOX/home",
                nullptr, "'SANDBOX/missing/game.log' cannot be written (No such file or directory)"},
        LogCase{"NowhereToGo", "missing/CEGUI.log", "SANDBOX/file/state", "SANDBOX/file", nullptr,
                "nor can 'SANDBOX/file/state/orlith/CEGUI.log'"},
        // Anyone who may write the directory may leave these behind: the
        // open of a FIFO waited for a reader for ever, SIGTERM and all; a
        // link was followed and its target overwritten. Neither is opened,
        // nor a file with another name elsewhere.
        LogCase{"AFifoOfThatName", "CEGUI.log", "SANDBOX/state", "SANDBOX/home",
                "SANDBOX/state/orlith/CEGUI.log", "(it is a FIFO, not a regular file)", "CEGUI.log=fifo"},
        LogCase{"ALinkOfThatName", "CEGUI.log", "SANDBOX/state", "SANDBOX/home",
                "SANDBOX/state/orlith/CEGUI.log", "(it is a symbolic link, which is not followed)",
                "CEGUI.log=link"},
        LogCase{"AHardLinkOfThatName", "CEGUI.log", "SANDBOX/state", "SANDBOX/home",
                "SANDBOX/state/orlith/CEGUI.log", "(it has other names (hard links)", "CEGUI.log=hardlink"},
        LogCase{"ADirectoryOfThatName", "CEGUI.log", "SANDBOX/state", "SANDBOX/home",
                "SANDBOX/state/orlith/CEGUI.log", "(it is a directory, not a regular file)", "CEGUI.log=dir"},
        LogCase{"AFifoInTheStateDirectoryToo", "missing/CEGUI.log", "SANDBOX/state", "SANDBOX/home", nullptr,
                "nor can 'SANDBOX/state/orlith/CEGUI.log' (it is a FIFO, not a regular file)",
                "state/orlith/CEGUI.log=fifo"},
        LogCase{"ALinkGivenByItsFullName", "SANDBOX/game.log", nullptr, "SANDBOX/home", nullptr,
                "'SANDBOX/game.log' cannot be written (it is a symbolic link, which is not followed)",
                "game.log=link"}),
    [](const ::testing::TestParamInfo<LogCase>& param) { return std::string(param.param.name); });

// No logger of the test's own here: CEGUI's default one writes the file.
using BootstrapLogTest = RecordingTest;

TEST_F(BootstrapLogTest, TheLogGoesToTheNameGivenOrWhereThereIsRoom) {
    struct Case {
        const char* asked;
        const char* present;  // what stands at the name: "", "link" (to "file") or "fifo"
        const char* written;  // under the sandbox
    };
    for (const Case& c : {Case{"gui.log", "", "gui.log"}, Case{"missing/gui.log", "", "state/orlith/gui.log"},
                          Case{"gui.log", "link", "state/orlith/gui.log"},
                          Case{"gui.log", "fifo", "state/orlith/gui.log"}}) {
        SCOPED_TRACE(std::string(c.asked) + " " + c.present);
        Sandbox box;
        std::ofstream(box.path("file")) << "someone's file\n";
        if (std::string(c.present) == "link") fs::create_symlink(box.path("file"), box.path(c.asked));
        if (std::string(c.present) == "fifo") {
            ASSERT_EQ(mkfifo(box.path(c.asked).c_str(), 0644), 0);
        }
        const std::string state = box.path("state");
        Env xdg("XDG_STATE_HOME", &state);
        testing::internal::CaptureStderr();
        CEGUI::OrlithRenderer::bootstrapSystem(c.asked);
        CEGUI::OrlithRenderer::destroySystem();
        testing::internal::GetCapturedStderr();
        EXPECT_GT(fs::file_size(box.path(c.written)), 0u);
        EXPECT_FALSE(fs::exists(box.path("CEGUI.log")));
        EXPECT_EQ(fs::file_size(box.path("file")), 15u) << "a link's target is never written";
    }
}

// CEGUI's DefaultLogger opens the name it is given again: whatever was put
// there meanwhile. OrlithLogger writes where OrlithLogFile opened, lines
// logged before the file included, as DefaultLogger's lines.
TEST(OrlithLoggerTest, WritesToTheFileItOpenedWhateverTheNameBecomes) {
    Sandbox box;
    std::ofstream(box.path("game.log")) << "the last run's log\n";
    std::ofstream(box.path("file")) << "someone's file\n";
    {
        CEGUI::OrlithLogger logger;
        logger.setLoggingLevel(CEGUI::Standard);
        logger.logEvent("before the file", CEGUI::Errors);
        logger.logEvent("too detailed", CEGUI::Informative);
        logger.setLogFilename("game.log");
        EXPECT_STREQ(logger.fileName().c_str(), "game.log");
        fs::rename(box.path("game.log"), box.path("moved.log"));
        fs::create_symlink(box.path("file"), box.path("game.log"));
        logger.logEvent("after the swap", CEGUI::Warnings);
    }
    const std::string text = fileText(box.path("moved.log"));
    EXPECT_EQ(text.find("the last run's log"), std::string::npos) << "emptied, as DefaultLogger does";
    EXPECT_NE(text.find(" (Error)\tbefore the file\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" (Warn)\tafter the swap\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("too detailed"), std::string::npos) << text;
    EXPECT_EQ(fs::file_size(box.path("file")), 15u);
}

}  // namespace
