// The resource compiler: run on small fixture trees, its bundle output read back.
#include "platform/afx.h"
#include "platform/core_resources.h"
#include "core_testutil.h"
#include <gtest/gtest.h>
#include <memory>

namespace {
int RunResgen(const std::string& args)
{
    std::string cmd = std::string(NX_BUILD_DIR) + "/res/nx_resgen " + args + " 2>/dev/null";
    return std::system(cmd.c_str());
}
} // namespace

TEST(CoreResgen, StringsBitmapsAndDataBecomeABundle)
{
    NXTempDir dir;
    dir.Write("strings/a.txt",
              "# comment\n"
              "100\tLine one\\nLine two\\t\\\"q\\\" \\\\ end\n"
              "\n"
              "101\t25\xc2\xb0 \xe2\x82\xac \\x85\r\n"
              "102\t\n");
    // A 1x1 bitmap: the stored resource starts at its info header.
    std::string bmp = "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4) + std::string(36, '\x11');
    dir.Write("bitmaps/130.bmp", bmp);
    dir.Write("rcdata/1.pal", "PALETTE");
    dir.Write("rcdata/Named.bin", "N");
    std::string out = dir / "out.nxr";
    ASSERT_EQ(RunResgen("--bundle " + out + " " + (dir / "strings/a.txt") + " " + (dir / "bitmaps/130.bmp") + " " +
                        (dir / "rcdata/1.pal") + " " + (dir / "rcdata/Named.bin")),
              0);
    std::string err;
    std::unique_ptr<NXModule> m(NXModule::LoadBundle(out.c_str(), &err));
    ASSERT_NE(m, nullptr) << err;
    char buf[128];
    LoadString(m.get(), 100, buf, sizeof buf);
    EXPECT_STREQ(buf, "Line one\nLine two\t\"q\" \\ end");
    LoadString(m.get(), 101, buf, sizeof buf);
    EXPECT_STREQ(buf, "25\xb0 \x80 \x85");  // UTF-8 text becomes Windows-1252
    EXPECT_EQ(LoadString(m.get(), 102, buf, sizeof buf), 0);
    HRSRC r = FindResource(m.get(), MAKEINTRESOURCE(130), RT_BITMAP);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(m.get(), r), bmp.size() - 14);
    EXPECT_EQ(((const BYTE*)LockResource(LoadResource(m.get(), r)))[0], 0x28);
    EXPECT_NE(FindResource(m.get(), MAKEINTRESOURCE(1), RT_RCDATA), nullptr);
    EXPECT_NE(FindResource(m.get(), "named", RT_RCDATA), nullptr);
}

TEST(CoreResgen, MistakesStopTheBuild)
{
    NXTempDir dir;
    dir.Write("strings/a.txt", "7\tfirst\n");
    dir.Write("strings/b.txt", "7\tsecond\n");
    dir.Write("strings/esc.txt", "8\tbad \\q escape\n");
    dir.Write("strings/cjk.txt", "9\t\xe4\xb8\xad\n");
    dir.Write("strings/noid.txt", "abc\ttext\n");
    dir.Write("strings/notab.txt", "10 text\n");
    dir.Write("rcdata/5.bin", "x");
    dir.Write("rcdata/5.dat", "y");
    dir.Write("bitmaps/6.bmp", "not a bitmap");
    std::string out = dir / "out.nxr";
    const char* bad[][2] = {
        {"strings/a.txt", "strings/b.txt"},  // duplicate string id across files
        {"strings/esc.txt", ""},
        {"strings/cjk.txt", ""},  // no Windows-1252 form
        {"strings/noid.txt", ""},
        {"strings/notab.txt", ""},
        {"rcdata/5.bin", "rcdata/5.dat"},  // duplicate resource id
        {"bitmaps/6.bmp", ""},
    };
    for (auto& files : bad) {
        std::string args = "--bundle " + out + " " + (dir / files[0]);
        if (*files[1])
            args += " " + (dir / files[1]);
        EXPECT_NE(RunResgen(args), 0) << files[0];
    }
    EXPECT_EQ(RunResgen("--bundle " + out + " " + (dir / "strings/a.txt")), 0);
}
