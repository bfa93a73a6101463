// Keyword index and topic files for the tests, written by the builder's own writers into
// a private temporary folder, and hand-damaged copies of them.
#pragma once
#include "filters/kwindexwriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace findtest {

// A folder of its own for each test program run, removed at exit.
inline const std::filesystem::path& TempFolder()
{
    static const std::filesystem::path folder = [] {
        std::string t = (std::filesystem::temp_directory_path() / "nx_find_XXXXXX").string();
        const char* made = mkdtemp(t.data());
        return std::filesystem::path(made ? made : "/tmp");
    }();
    static const struct Cleanup {
        ~Cleanup()
        {
            std::error_code ec;
            if (folder != "/tmp")
                std::filesystem::remove_all(folder, ec);
        }
    } cleanup;
    return folder;
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path p = TempFolder() / name;
    WriteBytes(p, bytes);
    return p.string();
}

inline void Set16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    Set16(b, at, v & 0xFFFF);
    Set16(b, at + 2, v >> 16);
}

// An index of n names "Star 1" ... "Star n" (plain order sorts them as text), entry k
// carrying the topics k + 1 and, when twoTopics, also 100000 + k.
inline std::vector<uint8_t> NumberedIndex(int n, bool twoTopics = false)
{
    std::vector<KeywordEntry> entries;
    for (int k = 1; k <= n; ++k) {
        KeywordEntry e{"Star " + std::to_string(k), {uint32_t(k)}};
        if (twoTopics)
            e.topics.push_back(uint32_t(100000 + k));
        entries.push_back(std::move(e));
    }
    std::string why;
    return WriteKeywordIndex(std::move(entries), true, &why);
}

}  // namespace findtest
