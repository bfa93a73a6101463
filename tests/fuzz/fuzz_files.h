// What the fuzz targets share: a private folder for the files they write, and inputs
// that hold several files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace nxfuzz {

// A folder of the fuzzer's own (made with mkdtemp, so that two users or two fuzzers
// never share one), removed when the fuzzer ends normally. Ends with '/'.
inline const std::string& Folder()
{
    // Never freed: the removal at exit still needs the name.
    static const std::string* const folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/nx_fuzz_XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        auto* name = new std::string(pattern + "/");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return name;
    }();
    return *folder;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteFile(path, bytes.data(), bytes.size());
}

// Several files in one input: `count` lengths of 4 bytes (little-endian), then the
// files one after the other. A length past the end of the input takes what is left;
// a missing header gives empty files.
inline std::vector<std::vector<uint8_t>> SplitFiles(const uint8_t* data, size_t size, int count)
{
    std::vector<std::vector<uint8_t>> files(static_cast<size_t>(count));
    if (size < size_t(count) * 4)
        return files;
    const uint8_t* p = data + size_t(count) * 4;
    size_t left = size - size_t(count) * 4;
    for (int i = 0; i < count; ++i) {
        const uint8_t* h = data + 4 * i;
        size_t n = size_t(h[0]) | size_t(h[1]) << 8 | size_t(h[2]) << 16 | size_t(h[3]) << 24;
        if (n > left)
            n = left;
        files[size_t(i)].assign(p, p + n);
        p += n;
        left -= n;
    }
    return files;
}

// The input that SplitFiles cuts into these files.
inline std::vector<uint8_t> JoinFiles(const std::vector<std::vector<uint8_t>>& files)
{
    std::vector<uint8_t> out;
    for (const auto& f : files)
        for (int s = 0; s < 32; s += 8)
            out.push_back(uint8_t(f.size() >> s));
    for (const auto& f : files)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

}  // namespace nxfuzz
