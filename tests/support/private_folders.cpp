// Linked into every test program and into the data tools that run the program's own code
// (nx_private_folders): before anything else runs, the process gets folders of its own
// under one new folder (made with mkdtemp) and removes them when it ends. The home,
// settings, data, cache, runtime and temporary folders all point there, so that a test or
// a data build never reads or writes the user's own files, never meets what another run
// or user left behind, and leaves nothing in the temporary folder (the sound output's
// runtime folder included). It also finds the program's modules where the build made them.
//
// A process that is killed (ctest ends a case at its time limit with SIGKILL) cannot remove
// its folder: the folder names the cases it runs, in a file "case" holding the test
// program's --gtest_filter, so that the test runner (tests/run_tests.sh) removes exactly the
// folders of the cases ctest killed, and nothing else is hidden from the check of what the
// tests leave behind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Plain storage: set before any constructor runs, read after every destructor.
char g_root[4096];
pid_t g_maker;

// The value of the process's --gtest_filter argument, read from /proc (a constructor is
// given no arguments); empty when there is none.
std::string FilterArgument()
{
    std::FILE* f = std::fopen("/proc/self/cmdline", "rb");
    if (!f)
        return std::string();
    std::string all;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        all.append(buffer, n);
    std::fclose(f);
    constexpr char kFilter[] = "--gtest_filter=";
    for (size_t at = 0; at < all.size();) {
        const size_t end = std::min(all.find('\0', at), all.size());
        const std::string argument = all.substr(at, end - at);
        if (argument.rfind(kFilter, 0) == 0)
            return argument.substr(sizeof kFilter - 1);
        at = end + 1;
    }
    return std::string();
}

void RemoveRoot()
{
    // Only the process that made the folder removes it (a forked child shares the
    // environment but not this duty).
    if (g_root[0] && ::getpid() == g_maker) {
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    }
}

__attribute__((constructor(101))) void MakePrivateFolders()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/nx_test_XXXXXX";
    if (pattern.size() >= sizeof g_root || !::mkdtemp(pattern.data())) {
        std::perror("nx tests: no private folder");
        std::_Exit(2);
    }
    std::snprintf(g_root, sizeof g_root, "%s", pattern.c_str());
    g_maker = ::getpid();
    const struct { const char* variable; const char* folder; } kFolders[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "run"},   {"TMPDIR", "tmp"},
        {"TEST_TMPDIR", "tmp"},   // the test library's own temporary folder
    };
    for (const auto& f : kFolders) {
        const std::string path = pattern + "/" + f.folder;
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        ::setenv(f.variable, path.c_str(), 1);
    }
    std::atexit(RemoveRoot);
    const std::string filter = FilterArgument();
    if (!filter.empty()) {
        if (std::FILE* f = std::fopen((pattern + "/case").c_str(), "wb")) {
            std::fwrite(filter.data(), 1, filter.size(), f);
            std::fclose(f);
        }
    }
#ifdef NX_BUILT_MOVIE_CODECS
    // The program's modules as the build made them (a user's own choice stands).
    ::setenv("NX_MOVIE_CODECS", NX_BUILT_MOVIE_CODECS, 0);
    ::setenv("NX_SOUND_OUT", NX_BUILT_SOUND_OUT, 0);
#endif
}

}  // namespace
