// Memory blocks, handles, files and launching programs.
#include "framework/fw.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string MakeTempDir()
{
    std::string t = ::testing::TempDir() + "fwXXXXXX";
    char* d = ::mkdtemp(t.data());
    return d ? std::string(d) : std::string();
}

bool AllZero(const void* p, size_t n)
{
    const unsigned char* b = (const unsigned char*)p;
    for (size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

bool FileExists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

TEST(FwMemory, BlocksAreZeroFilledAndKeepContentsWhenResized)
{
    unsigned char* p = (unsigned char*)FW_BlockAlloc(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 1000));
    EXPECT_EQ(FW_BlockSize(p), 1000u);
    std::memset(p, 0xAB, 1000);
    p = (unsigned char*)FW_BlockResize(p, 100000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[999], 0xAB);
    EXPECT_TRUE(AllZero(p + 1000, 99000));
    p = (unsigned char*)FW_BlockResize(p, 10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[9], 0xAB);
    FW_BlockFree(p);
    FW_BlockFree(nullptr);

    void* empty = FW_BlockAlloc(0);
    EXPECT_NE(empty, nullptr);
    FW_BlockFree(empty);
}

TEST(FwMemory, FailedResizeLeavesTheOldBlockAlive)
{
    unsigned char* p = (unsigned char*)FW_BlockAlloc(64);
    ASSERT_NE(p, nullptr);
    std::memset(p, 7, 64);
    EXPECT_EQ(FW_BlockResize(p, (size_t)1 << 62), nullptr);
    EXPECT_EQ(p[63], 7);
    EXPECT_EQ(FW_BlockSize(p), 64u);
    FW_BlockFree(p);

    FWHandle h = FW_HandleAlloc(32);
    ASSERT_NE(h, nullptr);
    unsigned char* q = (unsigned char*)FW_HandleLock(h);
    q[0] = 9;
    FW_HandleUnlock(h);
    EXPECT_EQ(FW_HandleResize(h, (size_t)1 << 62), nullptr);
    q = (unsigned char*)FW_HandleLock(h);
    EXPECT_EQ(q[0], 9);
    FW_HandleUnlock(h);
    FW_HandleFree(h);

    EXPECT_EQ(FW_BlockAlloc((size_t)1 << 62), nullptr);
    EXPECT_EQ(FW_HandleAlloc((size_t)1 << 62), nullptr);
}

TEST(FwMemory, HandlesLockToTheirZeroFilledData)
{
    FWHandle h = FW_HandleAlloc(500);
    ASSERT_NE(h, nullptr);
    unsigned char* p = (unsigned char*)FW_HandleLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 500));
    std::memset(p, 1, 500);
    FW_HandleUnlock(h);
    FW_HandlePurgeable(h);
    FW_HandleMoveable(h);
    EXPECT_EQ(FW_HandleResize(h, 2000), h);
    EXPECT_EQ(FW_HandleSize(h), 2000u);
    p = (unsigned char*)FW_HandleLock(h);
    EXPECT_EQ(p[499], 1);
    EXPECT_TRUE(AllZero(p + 500, 1500));
    FW_HandleUnlock(h);
    FW_HandleFree(h);
    EXPECT_EQ(FW_HandleLock(nullptr), nullptr);
}

TEST(FwMemory, FillAndEqual)
{
    unsigned char a[8], b[8];
    FW_MemFill(a, 0x5A, 8);
    FW_MemFill(b, 0x5A, 8);
    EXPECT_EQ(FW_MemEqual(a, b, 8), 1);
    b[7] = 0;
    EXPECT_EQ(FW_MemEqual(a, b, 8), 0);
    EXPECT_EQ(FW_MemEqual(a, b, 7), 1);
    EXPECT_EQ(FW_MemEqual(a, b, 0), 1);
}

TEST(FwFile, ReadWriteSeekAndSizeKeepsThePosition)
{
    std::string dir = MakeTempDir();
    std::string path = dir + "/data.bin";
    FWFile f = FW_FileCreate(path.c_str());
    ASSERT_NE(f, FW_INVALID_FILE);
    EXPECT_EQ(FW_FileWrite(f, 10, "0123456789"), 10);
    EXPECT_EQ(FW_FileSeek(f, 0, 3), 3);
    EXPECT_EQ(FW_FileSize(f), 10);
    EXPECT_EQ(FW_FileTell(f), 3);
    EXPECT_EQ(FW_FileSeek(f, 1, 2), 5);
    EXPECT_EQ(FW_FileSeek(f, 2, -1), 9);
    EXPECT_EQ(FW_FileSeek(f, 7, 4), 4); // any other origin counts from the start
    char buf[16] = {0};
    EXPECT_EQ(FW_FileRead(f, 16, buf), 6);
    EXPECT_STREQ(buf, "456789");
    EXPECT_EQ(FW_FileRead(f, -1, buf), -1);
    EXPECT_EQ(FW_FileClose(f), 1);

    // Created again: truncated.
    f = FW_FileCreate(path.c_str());
    EXPECT_EQ(FW_FileSize(f), 0);
    FW_FileClose(f);

    // Read-only open refuses writing.
    f = FW_FileOpen(path.c_str(), 0);
    ASSERT_NE(f, FW_INVALID_FILE);
    EXPECT_EQ(FW_FileWrite(f, 1, "x"), -1);
    FW_FileClose(f);

    EXPECT_EQ(FW_FileDelete(path.c_str()), 0);
    EXPECT_EQ(FW_FileDelete(path.c_str()), -1);
    ::rmdir(dir.c_str());
}

TEST(FwFile, InvalidHandlesMissingFilesAndFolders)
{
    EXPECT_EQ(FW_FileClose(FW_INVALID_FILE), 0);
    EXPECT_EQ(FW_FileSize(FW_INVALID_FILE), -1);
    EXPECT_EQ(FW_FileTell(FW_INVALID_FILE), -1);
    EXPECT_EQ(FW_FileSeek(FW_INVALID_FILE, 0, 0), -1);
    char c;
    EXPECT_EQ(FW_FileRead(FW_INVALID_FILE, 1, &c), -1);
    EXPECT_EQ(FW_FileOpen("/no/such/file", 0), FW_INVALID_FILE);
    std::string dir = MakeTempDir();
    EXPECT_EQ(FW_FileOpen(dir.c_str(), 0), FW_INVALID_FILE); // a folder is no file
    ::rmdir(dir.c_str());
}

TEST(FwFile, ProgramPathsWithBackslashesAndAnyCase)
{
    std::string dir = MakeTempDir();
    ASSERT_EQ(::mkdir((dir + "/Catalogs").c_str(), 0755), 0);
    FWFile f = FW_FileCreate((dir + "/Catalogs/Stars.dat").c_str());
    FW_FileWrite(f, 3, "abc");
    FW_FileClose(f);

    std::string winPath = dir + "\\CATALOGS\\STARS.DAT";
    f = FW_FileOpen(winPath.c_str(), 0);
    ASSERT_NE(f, FW_INVALID_FILE);
    EXPECT_EQ(FW_FileSize(f), 3);
    FW_FileClose(f);

    // Mac-style path: leading ':' dropped, the other ':' become separators.
    std::string mac = ":" + dir + ":catalogs:stars.dat";
    char buf[1024];
    std::strcpy(buf, mac.c_str());
    EXPECT_NE(FW_MacPathExists(buf), 0);
    EXPECT_EQ(std::string(buf), dir + "\\catalogs\\stars.dat");

    std::string missing = ":" + dir + ":catalogs:moons.dat";
    std::strcpy(buf, missing.c_str());
    EXPECT_EQ(FW_MacPathExists(buf), 0);
    EXPECT_EQ(std::string(buf), missing); // untouched

    ::unlink((dir + "/Catalogs/Stars.dat").c_str());
    ::rmdir((dir + "/Catalogs").c_str());
    ::rmdir(dir.c_str());
}

bool WaitFor(const std::string& path)
{
    for (int i = 0; i < 200; ++i) {
        if (FileExists(path))
            return true;
        ::usleep(10000);
    }
    return false;
}

TEST(FwSystem, RunProgramPassesArgumentsWithoutAShell)
{
    std::string dir = MakeTempDir();
    EXPECT_EQ(FW_RunProgram("true", nullptr), 1);
    EXPECT_EQ(FW_RunProgram("/no/such/program", ""), 0);
    EXPECT_EQ(FW_RunProgram("", ""), 0);

    // Shell characters reach the program as they are.
    std::string odd = dir + "/a;b$(x)";
    std::string args = "\"" + odd + "\" " + dir + "/plain";
    EXPECT_EQ(FW_RunProgram("touch", args.c_str()), 1);
    EXPECT_TRUE(WaitFor(odd));
    EXPECT_TRUE(WaitFor(dir + "/plain"));
    EXPECT_FALSE(FileExists(dir + "/a"));
    ::unlink(odd.c_str());
    ::unlink((dir + "/plain").c_str());
    ::rmdir(dir.c_str());
}

std::string g_resolved;
int TestResolver(const char* name, char* buffer)
{
    if (std::strcmp(name, "missing") == 0)
        return 0;
    std::strcpy(buffer, (g_resolved + "/" + name).c_str());
    return 1;
}

TEST(FwSystem, OpenWithAppOpensOnlyFilesUnderTheDataRoots)
{
    std::string dir = MakeTempDir();
    std::string data = dir + "/data", outside = dir + "/outside";
    ::mkdir(data.c_str(), 0755);
    ::mkdir(outside.c_str(), 0755);
    for (const std::string& p : {data + "/page.html", outside + "/secret.txt"})
        FW_FileClose(FW_FileCreate(p.c_str()));
    ::symlink((outside + "/secret.txt").c_str(), (data + "/link.txt").c_str());

    FW_SetResolver(nullptr);
    EXPECT_EQ(FW_OpenWithApp("page.html"), 0); // no resolver

    // The opener writes the path it was given to a file of the test's folder.
    const std::string opened = dir + "/opened", opener = dir + "/opener.sh";
    {
        FILE* f = std::fopen(opener.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "#!/bin/sh\nprintf '%%s' \"$1\" > '%s.part' && mv '%s.part' '%s'\n", opened.c_str(),
                     opened.c_str(), opened.c_str());
        std::fclose(f);
        ::chmod(opener.c_str(), 0755);
    }
    auto openedPath = [&] {
        std::string text;
        if (FILE* f = std::fopen(opened.c_str(), "r")) {
            char buffer[4096];
            const size_t n = std::fread(buffer, 1, sizeof buffer, f);
            text.assign(buffer, n);
            std::fclose(f);
        }
        return text;
    };
    FW_SetResolver(TestResolver);
    FW_SetOpener(opener.c_str());
    g_resolved = data;
    FW_SetDataRoots(nullptr, 0);
    EXPECT_EQ(FW_OpenWithApp("page.html"), 0); // no data roots: nothing opens

    const char* roots[] = {data.c_str()};
    FW_SetDataRoots(roots, 1);
    EXPECT_EQ(FW_OpenWithApp("missing"), 0);
    EXPECT_EQ(FW_OpenWithApp("nothere.html"), 0);
    EXPECT_EQ(FW_OpenWithApp("link.txt"), 0);          // a link leading out
    EXPECT_EQ(FW_OpenWithApp("../outside/secret.txt"), 0);
    g_resolved = outside;
    EXPECT_EQ(FW_OpenWithApp("secret.txt"), 0);
    EXPECT_EQ(FW_IsUnderDataRoot(data.c_str()), 0);    // the root itself is no file under it
    g_resolved = data;
    EXPECT_EQ(FW_OpenWithApp("page.html"), 1);
    ASSERT_TRUE(WaitFor(opened));
    // The refused ones launched nothing: the only path handed over is the page's.
    char real[PATH_MAX];
    ASSERT_NE(::realpath((data + "/page.html").c_str(), real), nullptr);
    EXPECT_EQ(openedPath(), std::string(real));
    ::unlink(opened.c_str());
    ::unlink(opener.c_str());

    FW_SetOpener("/no/such/opener");
    g_resolved = data;
    EXPECT_EQ(FW_OpenWithApp("page.html"), 0);

    FW_SetOpener(nullptr);
    FW_SetResolver(nullptr);
    FW_SetDataRoots(nullptr, 0);
    for (const std::string& p : {data + "/page.html", data + "/link.txt", outside + "/secret.txt"})
        ::unlink(p.c_str());
    ::rmdir(data.c_str());
    ::rmdir(outside.c_str());
    ::rmdir(dir.c_str());
}

TEST(FwSystem, TicksRandomAndResolvers)
{
    DWORD t0 = FW_Ticks();
    DWORD t1 = FW_WaitTicks(20);
    EXPECT_GE(t1 - t0, 20u);
    for (int i = 0; i < 1000; ++i) {
        int r = FW_RandomRange(-3, 3);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 3);
    }
    EXPECT_EQ(FW_RandomRange(5, 5), 5);
    EXPECT_EQ(FW_RandomRange(5, 4), 5); // an empty range cannot divide by zero
    // The draws cover the range: every value of a small one, and all four quarters of
    // the whole int range (1000 draws: 250 expected in each, 150 is 7 deviations below).
    int seen[7] = {};
    for (int i = 0; i < 7000; ++i)
        ++seen[FW_RandomRange(-3, 3) + 3];
    for (int v = 0; v < 7; ++v)
        EXPECT_GT(seen[v], 700) << v - 3;
    int quarters[4] = {};
    for (int i = 0; i < 1000; ++i)
        ++quarters[int((int64_t(FW_RandomRange(INT32_MIN, INT32_MAX)) - INT32_MIN) >> 30)];
    for (int q = 0; q < 4; ++q)
        EXPECT_GT(quarters[q], 150) << "quarter " << q;

    char buf[64];
    EXPECT_EQ(FW_CallResolver("x", buf), 0);
    EXPECT_STREQ(FW_ResolveMediaPath("CATALOGS:A.DAT"), "CATALOGS:A.DAT");
    FW_SetMediaResolver([](const char*) -> const char* { return "/resolved"; });
    EXPECT_STREQ(FW_ResolveMediaPath("CATALOGS:A.DAT"), "/resolved");
    FW_SetMediaResolver(nullptr);
}

} // namespace

namespace {

std::string g_boxText, g_boxCaption;
UINT g_boxType = 0;
int g_boxCount = 0;
int RecordBox(LPCSTR text, LPCSTR caption, UINT type)
{
    ++g_boxCount;
    g_boxText = text;
    g_boxCaption = caption ? caption : "";
    g_boxType = type;
    return IDOK;
}

TEST(FwSystem, AssertShowsItsBoxAndGoesOn)
{
    NXMessageBoxTestHook old = NXSetMessageBoxTestHook(RecordBox);
    g_boxCount = 0;
    FW_Assert("Matrix stack overflow");
    EXPECT_EQ(g_boxCount, 1);
    EXPECT_EQ(g_boxText, "Matrix stack overflow");
    EXPECT_EQ(g_boxCaption, "Frame Work Assertion");
    EXPECT_TRUE(g_boxType & MB_TASKMODAL);
    FW_Assert("depth %d of %d (%d)", 10, 9, -1);
    EXPECT_EQ(g_boxText, "depth 10 of 9 (-1)");
    std::string longFormat(2000, 'y');
    FW_Assert(longFormat.c_str());
    EXPECT_EQ(g_boxText.size(), 511u);
    EXPECT_EQ(g_boxCount, 3);
    NXSetMessageBoxTestHook(old);
}

TEST(FwRegion, RectangularAndOvalRegions)
{
    FWRegion unit = FW_RegionNew();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(FW_RegionContains(unit, 0, 0), 1);
    EXPECT_EQ(FW_RegionContains(unit, 1, 0), 0);
    FW_RegionDelete(unit);

    FWRect r{10, 10, 50, 30};
    FWRegion rect = FW_RegionFromRect(&r);
    EXPECT_EQ(FW_RegionContains(rect, 10, 10), 1);
    EXPECT_EQ(FW_RegionContains(rect, 49, 29), 1);
    EXPECT_EQ(FW_RegionContains(rect, 50, 29), 0);
    FW_RegionDelete(rect);

    FWRegion oval = FW_RegionFromOval(&r);
    EXPECT_EQ(FW_RegionContains(oval, 30, 20), 1);
    EXPECT_EQ(FW_RegionContains(oval, 10, 10), 0); // a corner lies outside the ellipse
    FW_RegionDelete(oval);
    EXPECT_EQ(FW_RegionContains(nullptr, 0, 0), 0);
}

} // namespace
