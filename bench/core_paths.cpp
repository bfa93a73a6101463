// Path resolution runs on every file open of the program (media resolver probes).
#include "platform/windows.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
// A throwaway tree of 200 small files, so that a lookup ignoring case has a full folder to search.
// The folder is removed with the object.
struct Tree {
    Tree()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "nxbenchXXXXXX").string();
        // mkdtemp replaces the six X in the buffer itself, so it needs writable memory.
        root = ::mkdtemp(tmpl.data());
        std::filesystem::create_directories(root + "/Media/SkyObjct/Images/Constell");
        for (int i = 0; i < 200; i++)
            std::ofstream(root + "/Media/SkyObjct/Images/Constell/csl_" + std::to_string(i) + ".pic") << "x";
        // The root is capitalised too and the tail uses backslashes, so this path differs from the
        // disk in case and separators. File 150 is one of those made above.
        upper = root;
        for (char& c : upper)
            c = (char)std::toupper((unsigned char)c);
        upper += "\\MEDIA\\SKYOBJCT\\IMAGES\\CONSTELL\\CSL_150.PIC";
    }
    ~Tree() { std::filesystem::remove_all(root); }
    std::string root, upper;
};
// Built at the first call and shared by the benchmarks; destroyed at program exit.
Tree& TheTree()
{
    static Tree t;
    return t;
}
} // namespace

static void BM_ResolveExactPath(benchmark::State& state)
{
    std::string p = TheTree().root + "/Media/SkyObjct/Images/Constell/csl_150.pic";
    for (auto _ : state)
        benchmark::DoNotOptimize(NXResolvePath(p.c_str()));
}
BENCHMARK(BM_ResolveExactPath);

static void BM_ResolveUpperCasePath(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NXResolvePath(TheTree().upper.c_str()));
}
BENCHMARK(BM_ResolveUpperCasePath);

static void BM_OpenFileExistProbe(benchmark::State& state)
{
    OFSTRUCT of;
    // OF_EXIST closes the file again, so the loop leaves no handles open.
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenFile(TheTree().upper.c_str(), &of, OF_EXIST));
}
BENCHMARK(BM_OpenFileExistProbe);
