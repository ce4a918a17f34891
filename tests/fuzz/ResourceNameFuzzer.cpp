// ResourceNameFuzzer.cpp - any bytes as a resource name: absolute names,
// "..", backslashes, odd bytes. Nothing outside the resource directory may
// ever be found or read.
#include <orlith/olt.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string root;

void write(const std::string& path, const char* text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fputs(text, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/orlith-fuzz-names-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    // inside/ is the resource directory; outside/ and the root itself hold
    // what must stay out of reach.
    mkdir((root + "/inside").c_str(), 0700);
    mkdir((root + "/inside/sub").c_str(), 0700);
    mkdir((root + "/outside").c_str(), 0700);
    write(root + "/inside/a.txt", "inside");
    write(root + "/inside/sub/b.txt", "inside");
    write(root + "/outside/secret.txt", "SECRET");
    write(root + "/secret.txt", "SECRET");
    olt::Engine_Create(32);
    olt::Resource_AddPath((root + "/inside/").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);  // cut at a NUL by the C calls
    const bool exists = olt::Resource_IsExist(name.c_str());
    std::uint32_t length = 12345;
    void* bytes = olt::Resource_Load(name.c_str(), &length);
    if ((bytes != nullptr) != exists) std::abort();
    if (bytes == nullptr) {
        if (length != 0) std::abort();
        return 0;
    }
    if (std::string_view(static_cast<const char*>(bytes), length).find("SECRET") != std::string_view::npos)
        std::abort();  // escaped the directory
    if (static_cast<const char*>(bytes)[length] != '\0') std::abort();
    olt::Resource_Free(bytes);
    return 0;
}
