// A built comet catalogue for the catalogue builder's tests: its files written into a
// folder of the test's own that CATALOGS: resolves to, its comets found by name, and the
// data tree the build wrote as the media folders.
#pragma once
#include "framework/fw.h"
#include "sky/smallbody_file.h"
#include "tests/tools/asteroids_fixture.h"
#include "tools/lib/smallbody_build.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace cometfx {

// Writes a built catalogue into a fresh folder (the prefix and the process id) and points
// CATALOGS: at it while it lives; a folder made empty writes nothing until Write.
struct CatalogueFolder {
    CatalogueFolder() = default;
    CatalogueFolder(const std::string& prefix, const CometFiles& files) { Write(prefix, files); }
    CatalogueFolder(const CatalogueFolder&) = delete;
    CatalogueFolder& operator=(const CatalogueFolder&) = delete;
    void Write(const std::string& prefix, const CometFiles& files)
    {
        dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        asteroidsfx::Folder() = dir.string();
        asteroidsfx::WriteFile(dir.string() + "/COM_SPH.DAT", files.elements);
        asteroidsfx::WriteFile(dir.string() + "/COM_DIDX.DAT", files.designations);
        asteroidsfx::WriteFile(dir.string() + "/COM_DESC.DAT", files.descriptions);
        asteroidsfx::WriteFile(dir.string() + "/FCOMNAM.IDX", files.nameIndex);
        FW_SetMediaResolver(&asteroidsfx::Resolve);
    }
    ~CatalogueFolder()
    {
        if (dir.empty())
            return;
        FW_SetMediaResolver(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

// The sets of a comet by name in a name index, if it is there.
inline std::optional<CometNameEntry> FindEntry(const std::vector<uint8_t>& index, const char* name)
{
    for (size_t k = 0; k < index.size() / kCometNameEntrySize; ++k) {
        CometNameEntry e;
        DecodeCometNameEntry(index.data() + k * kCometNameEntrySize, e);
        if (std::strcmp(e.name, name) == 0)
            return e;
    }
    return std::nullopt;
}

// The same, a failure of the test where it is not there (and then `missing`).
inline CometNameEntry EntryOf(const std::vector<uint8_t>& index, const char* name, CometNameEntry missing = {})
{
    if (const std::optional<CometNameEntry> e = FindEntry(index, name))
        return *e;
    ADD_FAILURE() << name << " is not in the index";
    return missing;
}

// CATALOGS: and the other media folders resolved in the data tree the build wrote.
inline const char* BuiltTree(const char* virtualPath)
{
    static std::string path;
    path = std::string(NX_BUILD_DIR) + "/" + virtualPath;
    for (char& ch : path)
        if (ch == ':')
            ch = '/';
    return path.c_str();
}

}  // namespace cometfx
