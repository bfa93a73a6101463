// Fuzz inputs that stand for several files: the input's first bytes give the files'
// relative sizes (one byte each) and the rest is cut into the files in that order.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzfiles {

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// A scratch folder of this process, made once; ends with '/'.
inline const std::string& Folder(const char* prefix)
{
    static const std::string folder = std::string("/tmp/") + prefix + std::to_string(::getpid()) + "/";
    static const bool made = (std::system(("mkdir -p " + folder).c_str()), true);
    (void)made;
    return folder;
}

// Writes the count files of names into folder from the input; false when the input is
// shorter than its size bytes.
inline bool SplitInput(const uint8_t* data, size_t size, const std::string& folder, const char* const* names,
                       int count)
{
    if (size < size_t(count))
        return false;
    const uint8_t* p = data + count;
    size_t left = size - size_t(count);
    unsigned total = 0;
    for (int i = 0; i < count; ++i)
        total += data[i] + 1u;
    for (int i = 0; i < count; ++i) {
        size_t n = i == count - 1 ? left : left * (data[i] + 1u) / total;
        if (n > left)
            n = left;
        WriteFile(folder + names[i], p, n);
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace fuzzfiles
