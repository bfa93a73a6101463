// The build folder of a benchmark program (bench/<name> inside it), where the data
// tree (CATALOGS, MEDIA) is built.
#pragma once
#include <string>
#include <unistd.h>

inline std::string BuildFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p = n > 0 ? std::string(path, size_t(n)) : std::string("./bench/x");
    p = p.substr(0, p.rfind('/'));
    return p.substr(0, p.rfind('/'));
}
