// Large user star catalogues for the benchmarks: a work folder of their own named in a
// settings file of its own (removed at exit), and star files of n records.
#pragma once
#include "platform/afx.h"
#include "usercat/usercatfiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace userstars {

// A user star file of n records named "Star 000001" ... in an order of the seed's own.
inline std::vector<char> StarsFile(int n, unsigned seed)
{
    const UserKindInfo& stars = UserKindAt(3);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i + 1;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    std::vector<char> bytes(4 + size_t(n) * stars.recordSize, 0);
    const int32_t kind = int32_t(stars.kind);
    std::memcpy(bytes.data(), &kind, 4);
    for (int i = 0; i < n; ++i) {
        char* r = bytes.data() + 4 + size_t(i) * stars.recordSize;
        std::snprintf(r, stars.nameSize, "Star %06d", order[size_t(i)]);
        const int32_t id = i + 1;
        std::memcpy(r + stars.idOffset, &id, 4);
    }
    return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A folder of its own under /tmp (prefix: its name up to the random part) with the
// configuration folder and the work folder's user catalogue folder, both named in the
// settings file; removed with everything in it at exit. Nothing is made when the folder
// cannot be.
class CatalogueFolder {
public:
    explicit CatalogueFolder(const std::string& prefix)
    {
        std::string name = prefix + "XXXXXX";
        if (!::mkdtemp(name.data()))
            return;
        m_root = name;
        std::filesystem::create_directories(m_root / "config");
        std::filesystem::create_directories(m_root / "Works" / "User_Catalog");
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        WritePrivateProfileString("Nimbolux 3", "WorkDir", (m_root / "Works").c_str(), "TOLVAR.INI");
        WritePrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", "TOLVAR.INI");
    }
    ~CatalogueFolder()
    {
        if (m_root.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    CatalogueFolder(const CatalogueFolder&) = delete;
    CatalogueFolder& operator=(const CatalogueFolder&) = delete;

    // False when no folder could be made.
    bool Ok() const { return !m_root.empty(); }
    const std::filesystem::path& Root() const { return m_root; }
    // The user catalogue's file of a kind (UserKindAt).
    std::filesystem::path KindFile(int kindIndex) const
    {
        return m_root / "Works" / "User_Catalog" / UserKindAt(kindIndex).fileName;
    }

private:
    std::filesystem::path m_root;
};

}  // namespace userstars
