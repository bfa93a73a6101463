// A user catalogue of a test's own: a temporary work folder named in a settings file of
// its own (XDG_CONFIG_HOME), message boxes answered from a script and recorded, and
// helpers that build records and read files byte for byte.
#pragma once
#include "platform/afx.h"
#include "tests/support/test_folder.h"
#include "usercat/usercatfiles.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace usercattest {

inline std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}
// Answers of the next boxes, oldest first; IDOK when none is left.
inline std::deque<int>& Answers()
{
    static std::deque<int> answers;
    return answers;
}
inline int ScriptedBox(LPCSTR text, LPCSTR, UINT)
{
    Boxes().push_back(text ? text : "");
    if (Answers().empty())
        return IDOK;
    const int a = Answers().front();
    Answers().pop_front();
    return a;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
inline void PutI32(std::vector<uint8_t>& v, size_t at, int32_t x) { std::memcpy(v.data() + at, &x, 4); }
inline void PutF64(std::vector<uint8_t>& v, size_t at, double x) { std::memcpy(v.data() + at, &x, 8); }
inline void PutF64(uint8_t* p, size_t at, double x) { std::memcpy(p + at, &x, 8); }
inline int32_t GetI32(const uint8_t* p, size_t at)
{
    int32_t x;
    std::memcpy(&x, p + at, 4);
    return x;
}
inline double GetF64(const uint8_t* p, size_t at)
{
    double x;
    std::memcpy(&x, p + at, 8);
    return x;
}

// A record of the kind with its name, id and a marker byte at the end (so records differ).
inline std::vector<uint8_t> Record(const UserKindInfo& kind, const std::string& name, int32_t id, uint8_t mark = 0)
{
    std::vector<uint8_t> r(kind.recordSize, 0);
    std::memcpy(r.data(), name.data(), std::min(name.size(), kind.nameSize - 1));
    PutI32(r, kind.idOffset, id);
    r.back() = mark;
    return r;
}
// A file: the kind word, then the records.
inline std::vector<uint8_t> File(int32_t kindWord, const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> f(4);
    std::memcpy(f.data(), &kindWord, 4);
    for (const auto& r : records)
        f.insert(f.end(), r.begin(), r.end());
    return f;
}

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = MakeTestFolder("nx_usercat_");
        ASSERT_FALSE(root.empty());
        std::filesystem::create_directories(root / "config");
        savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        savedCwd = std::filesystem::current_path();
        work = root / "Works";
        userFolder = work / "User_Catalog";
        WritePrivateProfileString("Nimbolux 3", "WorkDir", work.c_str(), "TOLVAR.INI");
        WritePrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", "TOLVAR.INI");
        hook = NXSetMessageBoxTestHook(ScriptedBox);
        Boxes().clear();
        Answers().clear();
    }
    void TearDown() override
    {
        NXSetMessageBoxTestHook(hook);
        std::filesystem::current_path(savedCwd);
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        std::filesystem::remove_all(root);
    }
    void MakeUserFolder() { std::filesystem::create_directories(userFolder); }
    std::string Setting(const char* key)
    {
        char text[512] = "";
        GetPrivateProfileString("Nimbolux 3", key, "", text, sizeof text, "TOLVAR.INI");
        return text;
    }

    std::filesystem::path root, work, userFolder, savedCwd;
    std::string savedConfig;
    NXMessageBoxTestHook hook = nullptr;
};

}  // namespace usercattest
