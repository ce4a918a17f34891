// ResourceTest.cpp - resource directories searched in order, relative ones
// beside the executable, names that would leave them refused; files over the
// size cap refused unread, and every failure saying why.
#include "EngineFixture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

using namespace olt;

namespace {

// Runs each test against two temporary directories registered in order, first_ before second_.
// shared.txt is in both with different contents, so the text a load returns tells which directory
// answered. The other files are in second_ alone and are found only if the search goes on past
// first_.
class Resources : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Engine_Create(32));
        created_ = true;
        first_.write("shared.txt", "first");
        second_.write("shared.txt", "second");
        second_.write("only-second.txt", "bee");
        second_.write("sub/inner.txt", "inner");
        second_.write("empty.txt", "");
        Resource_AddPath(first_.path().c_str());
        Resource_AddPath(second_.path().c_str());
    }

    static std::string load(const char* name) {
        // Starts non-zero so that the check on the null path proves a failed load writes 0 to
        // size.
        std::uint32_t size = 12345;
        void* data = Resource_Load(name, &size);
        if (data == nullptr) {
            EXPECT_EQ(size, 0u) << name;
            return "<null>";
        }
        // The length comes from size, not from a terminator, and the text is copied out before the
        // buffer is freed.
        std::string text(static_cast<const char*>(data), size);
        Resource_Free(data);
        return text;
    }

    enginetest::TempDir first_;
    enginetest::TempDir second_;
};

TEST_F(Resources, DirectoriesAreSearchedInTheOrderAdded) {
    EXPECT_EQ(load("shared.txt"), "first");
    EXPECT_EQ(load("only-second.txt"), "bee");
    EXPECT_EQ(load("sub/inner.txt"), "inner");
    EXPECT_TRUE(Resource_IsExist("only-second.txt"));
}

TEST_F(Resources, AnEmptyFileIsDataOfSizeZero) {
    std::uint32_t size = 7;
    void* data = Resource_Load("empty.txt", &size);
    // The pointer alone tells an empty file from a missing one, since both report size 0.
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    Resource_Free(data);
    Resource_Free(nullptr);
}

class RefusedNames : public Resources, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedNames, AreNeitherFoundNorLoaded) {
    // Each name would reach a real file if it were followed.
    second_.write("sub/../shared.txt", "");
    // The directory's path is known only at run time, so the parameter "<absolute>" is a marker
    // that the next line swaps for this path.
    const std::string absolute = second_.path() + "only-second.txt";
    const char* name = std::strcmp(GetParam(), "<absolute>") == 0 ? absolute.c_str() : GetParam();
    EXPECT_FALSE(Resource_IsExist(name)) << name;
    EXPECT_EQ(load(name), "<null>") << name;
}

// "sub" exists, but as a directory, so finding an entry of that name is not enough to accept it.
INSTANTIATE_TEST_SUITE_P(Names, RefusedNames,
                         ::testing::Values("<absolute>", "../x.txt", "sub/../shared.txt",
                                           "sub\\..\\shared.txt", "..", "sub/..", "", "missing.txt",
                                           "sub"));

TEST_F(Resources, NullNamesAreRefused) {
    EXPECT_FALSE(Resource_IsExist(nullptr));
    EXPECT_EQ(load(nullptr), "<null>");
}

TEST_F(Resources, RelativeDirectoriesAreTakenFromTheExecutablesFolder) {
    char exe[PATH_MAX] = {};
    // readlink writes no terminator; the zeroed buffer with one byte held back supplies it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::filesystem::path folder = std::filesystem::path(exe).parent_path();
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::string relative = "resource-test-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder / relative);
    {
        std::FILE* f = std::fopen((folder / relative / "beside.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("beside", f);
        std::fclose(f);
    }
    // From another working directory, so only the executable's folder can match.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(first_.path());
    Resource_AddPath(relative.c_str());
    const std::string text = load("beside.txt");
    // The working directory goes back before first_ is destroyed, and the folder beside the
    // executable is removed before the result is checked.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder / relative);
    EXPECT_EQ(text, "beside");
}

std::string loadError(const char* name) {
    std::uint32_t size = 0;
    void* data = Resource_Load(name, &size);
    Resource_Free(data);
    return data != nullptr ? "<loaded>" : Resource_GetLoadError();
}

TEST_F(Resources, AMissingFileNamesTheDirectoriesSearched) {
    // Directories of one parent are named once after it.
    const auto name = [](const std::string& path) {
        return std::filesystem::path(path).parent_path().filename().string() + "/";
    };
    const std::string parent = std::filesystem::path(first_.path()).parent_path().parent_path().string() + "/";
    ASSERT_EQ(std::filesystem::path(second_.path()).parent_path().parent_path().string() + "/", parent);
    EXPECT_EQ(loadError("missing.txt"),
              "not found (searched " + name(first_.path()) + ", " + name(second_.path()) + " in " +
                  parent + ")");
    EXPECT_EQ(loadError("only-second.txt"), "<loaded>");
    EXPECT_STREQ(Resource_GetLoadError(), "") << "a success clears the last error";
}

// A sparse 3 GiB looknfeel was read whole, and held twice, before its XML
// error: 6.4 GB. A file over the cap is refused from its size alone.
TEST_F(Resources, AFileOverTheSizeCapIsRefusedUnread) {
    System_SetState(OLT_INT_DATA_FILE_MB, 1);
    second_.write("at-cap.bin", std::string(1 << 20, 'x'));
    second_.write("past-cap.bin", std::string((1 << 20) + 1, 'x'));
    EXPECT_EQ(loadError("at-cap.bin"), "<loaded>");
    EXPECT_EQ(loadError("past-cap.bin"),
              "is 1.0 MiB, more than the cap for one data file (1.0 MiB; OLT_INT_DATA_FILE_MB, "
              "ORLITH_DATA_FILE_MB)");
    {
        std::FILE* f = std::fopen((second_.path() + "sparse.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(ftruncate(fileno(f), off_t{5} << 30), 0);
        std::fclose(f);
    }
    System_SetState(OLT_INT_DATA_FILE_MB, 64);
    EXPECT_EQ(loadError("sparse.bin").rfind("is 5.0 GiB, more than the cap", 0), 0u)
        << loadError("sparse.bin");
}

// A FIFO, a directory or a device of the name was "not found", which sent
// the player looking in the wrong place. It is said as what it is; a file
// of the name in a later directory still wins.
TEST_F(Resources, SpecialFilesAreNamedAsWhatTheyAre) {
    ASSERT_EQ(mkfifo((second_.path() + "fifo.txt").c_str(), 0644), 0);
    std::filesystem::create_directory(second_.path() + "dir.txt");
    std::filesystem::create_symlink("/dev/null", second_.path() + "device.txt");
    std::filesystem::create_directory(first_.path() + "only-second.txt");
    struct Case {
        const char* name;
        std::string said;
    };
    for (const Case& c : {Case{"fifo.txt", "is a FIFO, not a regular file (" + second_.path() + "fifo.txt)"},
                          Case{"dir.txt", "is a directory, not a regular file (" + second_.path() + "dir.txt)"},
                          Case{"device.txt",
                               "is a character device, not a regular file (" + second_.path() + "device.txt)"},
                          Case{"only-second.txt", "<loaded>"}}) {
        EXPECT_EQ(loadError(c.name), c.said);
    }
}

// A file that could not be opened for want of descriptors was reported as
// not found; so was one in a loop of symbolic links.
TEST_F(Resources, OpenErrorsAreReportedAsThemselves) {
    std::filesystem::create_symlink("loop.txt", second_.path() + "loop.txt");
    EXPECT_EQ(loadError("loop.txt"),
              "cannot be read: Too many levels of symbolic links (" + second_.path() + "loop.txt)");

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    // Every descriptor below the lowest free one is taken: a limit there
    // leaves none to open.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit none = old;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const std::string why = loadError("only-second.txt");
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_EQ(why, "cannot be opened: Too many open files");
}

}  // namespace
