// Linked into every test program, with the linker told to wrap mkstemp, fopen and remove
// (nx_own_captures in cmake/nx.cmake): the test library of Debian 12 (GoogleTest 1.12)
// writes a captured standard output or error to /tmp/gtest_captured_stream.XXXXXX
// whatever TMPDIR says, then opens and removes that file by its name. Those files go to the
// test process's own temporary folder instead (tests/support/private_folders.cpp), so that
// a test program writes nothing to the shared /tmp, where the check of what the tests leave
// behind (tests/leftovers.sh) would see it when no /tmp of their own can be made. The file
// keeps its name's last part; every other name passes through untouched.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
int __real_mkstemp(char* name);
FILE* __real_fopen(const char* path, const char* mode);
int __real_remove(const char* path);
}

namespace {

constexpr char kShared[] = "/tmp/gtest_captured_stream.";
constexpr size_t kSharedLength = sizeof kShared - 1;

// The place in the test's own temporary folder of a captured stream's file named in /tmp;
// empty for any other name, or when the folder is not known.
std::string OwnPlace(const char* path)
{
    const char* tmp = std::getenv("TMPDIR");
    if (!path || std::strncmp(path, kShared, kSharedLength) != 0 || !tmp || *tmp != '/')
        return std::string();
    return std::string(tmp) + "/" + (path + 5);   // "/tmp/" left out
}

}  // namespace

extern "C" int __wrap_mkstemp(char* name)
{
    std::string own = OwnPlace(name);
    if (own.empty())
        return __real_mkstemp(name);
    const int fd = __real_mkstemp(own.data());
    // The name's last part, as it was made, back in the caller's name (of the same length).
    const size_t last = std::strlen(name) - kSharedLength;
    if (fd >= 0)
        std::memcpy(name + kSharedLength, own.data() + own.size() - last, last);
    return fd;
}

extern "C" FILE* __wrap_fopen(const char* path, const char* mode)
{
    const std::string own = OwnPlace(path);
    return __real_fopen(own.empty() ? path : own.c_str(), mode);
}

extern "C" int __wrap_remove(const char* path)
{
    const std::string own = OwnPlace(path);
    return __real_remove(own.empty() ? path : own.c_str());
}
