// ResourceTest.cpp - resource directories searched in order, relative ones
// beside the executable, names that would leave them refused.
#include "EngineFixture.h"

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

}  // namespace
