// The resource compiler: run on small fixture trees, its bundle output read back.
#include "platform/afx.h"
#include "platform/core_resources.h"
#include "core_testutil.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <memory>

namespace {
// Gives back the raw status of std::system, of which the tests use only zero or not zero. The
// shell splits args, so the paths in it must hold no spaces. Error text is thrown away; a test
// that needs it has to run the tool itself.
int RunResgen(const std::string& args)
{
    std::string cmd = std::string(NX_BUILD_DIR) + "/res/nx_resgen " + args + " 2>/dev/null";
    return std::system(cmd.c_str());
}
} // namespace

TEST(CoreResgen, StringsBitmapsAndDataBecomeABundle)
{
    NXTempDir dir;
    // The doubled backslashes put escapes such as \n into the file as two characters, for the tool
    // to decode. The other lines try a comment, an empty line, a CRLF ending and an entry without
    // text.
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
    // The degree sign shrinks from C2 B0 to B0 and the euro sign from E2 82 AC to 80, while the
    // written escape \x85 gives its byte directly. The carriage return at the end of the line is
    // not part of the text.
    EXPECT_STREQ(buf, "25\xb0 \x80 \x85");  // UTF-8 text becomes Windows-1252
    // An empty text has length 0, which is also what LoadString gives for an unknown id, so this
    // doesn't show whether the entry was stored.
    EXPECT_EQ(LoadString(m.get(), 102, buf, sizeof buf), 0);
    HRSRC r = FindResource(m.get(), MAKEINTRESOURCE(130), RT_BITMAP);
    ASSERT_NE(r, nullptr);
    // The fixture has 2 + 12 + 4 + 36 = 54 bytes. Without the 14 bytes before the info header 40
    // remain, and the first of them is 0x28.
    EXPECT_EQ(SizeofResource(m.get(), r), bmp.size() - 14);
    EXPECT_EQ(((const BYTE*)LockResource(LoadResource(m.get(), r)))[0], 0x28);
    EXPECT_NE(FindResource(m.get(), MAKEINTRESOURCE(1), RT_RCDATA), nullptr);
    // A file name that is no number becomes the resource's name, and the lookup ignores case:
    // Named.bin is found as "named".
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
    // The ids 11 and 12 differ, so it is the shared name alone that makes this pair wrong.
    dir.Write("strings/named1.txt", "11\tIDS_SAME\tone\n");
    dir.Write("strings/named2.txt", "12\tIDS_SAME\ttwo\n");
    dir.Write("strings/lower.txt", "13\tIDS_lower\ttext\n");
    // The prefix has to fit the kind of resource: IDS_ for strings, IDD_ for dialogs and IDR_ for
    // menus. The WRONG_KIND fixtures each borrow the prefix of another kind.
    dir.Write("strings/prefix.txt", "14\tIDD_WRONG_KIND\ttext\n");
    dir.Write("strings/space.txt", "15\tIDS_TWO WORDS\ttext\n");
    dir.Write("strings/bare.txt", "16\tIDS_\ttext\n");
    const std::string dialog = "DIALOG 0 0 10 10\n";
    dir.Write("dialogs/20.txt", "NAME IDD_SAME\n" + dialog);
    dir.Write("dialogs/21.txt", "NAME IDD_SAME\n" + dialog);
    dir.Write("dialogs/22.txt", "NAME IDS_WRONG_KIND\n" + dialog);
    dir.Write("dialogs/23.txt", "NAME IDD_ONE\nNAME IDD_TWO\n" + dialog);
    // A NAME line ties a constant to the number in the file name, so a file without a number has
    // nothing to give it.
    dir.Write("dialogs/Named.txt", "NAME IDD_NOT_A_NUMBER\n" + dialog);
    const std::string menu = "POPUP Words\n    ITEM 1 One\nEND\n";
    dir.Write("menus/30.txt", "NAME IDR_SAME\n" + menu);
    // The comment ahead of NAME is allowed, as the menu 302 of the next test shows, so the
    // repeated name is the mistake here.
    dir.Write("menus/31.txt", "# comment\nNAME IDR_SAME\n" + menu);
    dir.Write("menus/32.txt", "NAME IDD_WRONG_KIND\n" + menu);
    dir.Write("menus/33.txt", "NAME IDR_ONE\nNAME IDR_TWO\n" + menu);
    dir.Write("menus/34.txt", "NAME IDR_lower\n" + menu);
    dir.Write("menus/Named.txt", "NAME IDR_NOT_A_NUMBER\n" + menu);
    std::string out = dir / "out.nxr";
    // Each row is one run of the tool, with an empty second entry where a single file is wrong by
    // itself. The pairs are wrong only together, so both files must go into the same run.
    const char* bad[][2] = {
        {"strings/a.txt", "strings/b.txt"},  // duplicate string id across files
        {"strings/esc.txt", ""},
        {"strings/cjk.txt", ""},  // no Windows-1252 form
        {"strings/noid.txt", ""},
        {"strings/notab.txt", ""},
        {"rcdata/5.bin", "rcdata/5.dat"},  // duplicate resource id
        {"bitmaps/6.bmp", ""},
        {"strings/named1.txt", "strings/named2.txt"},  // one name for two ids
        {"strings/lower.txt", ""},
        {"strings/prefix.txt", ""},
        {"strings/space.txt", ""},
        {"strings/bare.txt", ""},
        {"dialogs/20.txt", "dialogs/21.txt"},
        {"dialogs/22.txt", ""},
        {"dialogs/23.txt", ""},
        {"dialogs/Named.txt", ""},
        {"menus/30.txt", "menus/31.txt"},
        {"menus/32.txt", ""},
        {"menus/33.txt", ""},
        {"menus/34.txt", ""},
        {"menus/Named.txt", ""},
    };
    for (auto& files : bad) {
        std::string args = "--bundle " + out + " " + (dir / files[0]);
        if (*files[1])
            args += " " + (dir / files[1]);
        // Only the failure is checked, not its reason, so a new fixture should hold a single
        // mistake; with two, one could hide that the other is no longer caught.
        EXPECT_NE(RunResgen(args), 0) << files[0];
    }
    // The counter-check: a.txt passes when alone, so the first row failed because of the pair. It
    // also proves that the tool runs at all, since a tool that couldn't start would satisfy every
    // check in the loop.
    EXPECT_EQ(RunResgen("--bundle " + out + " " + (dir / "strings/a.txt")), 0);
}

// Named ids become constants of the header, the name column stays out of the text, and the
// error of a name given twice says where.
TEST(CoreResgen, NamesBecomeConstantsOfTheirIds)
{
    NXTempDir dir;
    // Id 40 has a name and a text, 41 only a text, and 42 a name with an empty text, which must
    // still get its constant.
    dir.Write("strings/a.txt", "40\tIDS_FIRST_LINE\tThe first\n"
                               "41\tunnamed text\n"
                               "42\tIDS_X2\t\n");
    dir.Write("dialogs/300.txt", "# a template\nNAME IDD_EMPTY\nDIALOG 0 0 10 10\n");
    dir.Write("dialogs/301.txt", "DIALOG 0 0 10 10\n");
    dir.Write("menus/302.txt", "# a menu\nNAME IDR_WORDS\nPOPUP Words\n    ITEM 7 Seven\nEND\n");
    const std::string files = (dir / "strings/a.txt") + " " + (dir / "dialogs/300.txt") + " " + (dir / "dialogs/301.txt") +
                              " " + (dir / "menus/302.txt");
    const std::string header = dir / "ids.h", table = dir / "table.cpp", bundle = dir / "out.nxr";
    // With --ids the two output paths, header and then table, come before the inputs. The same
    // input list is used for the bundle below, so both outputs describe the same resources.
    ASSERT_EQ(RunResgen("--ids " + header + " " + table + " " + files), 0);
    std::ifstream in(header);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("constexpr unsigned IDS_FIRST_LINE = 40;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("constexpr unsigned IDS_X2 = 42;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("constexpr unsigned IDD_EMPTY = 300;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("constexpr unsigned IDR_WORDS = 302;\n"), std::string::npos) << text;
    // Entries without a name must leave no constant behind. The search is for the value, since
    // there is no name to look for.
    EXPECT_EQ(text.find("= 41;"), std::string::npos) << text;
    EXPECT_EQ(text.find("= 301;"), std::string::npos) << text;

    ASSERT_EQ(RunResgen("--bundle " + bundle + " " + files), 0);
    std::string err;
    std::unique_ptr<NXModule> m(NXModule::LoadBundle(bundle.c_str(), &err));
    ASSERT_NE(m, nullptr) << err;
    char buf[64];
    LoadString(m.get(), 40, buf, sizeof buf);
    EXPECT_STREQ(buf, "The first");
    LoadString(m.get(), 41, buf, sizeof buf);
    EXPECT_STREQ(buf, "unnamed text");
    EXPECT_EQ(LoadString(m.get(), 42, buf, sizeof buf), 0);
    EXPECT_NE(FindResource(m.get(), MAKEINTRESOURCE(300), RT_DIALOG), nullptr);
    // The menu keeps everything but its NAME line.
    HRSRC menu = FindResource(m.get(), MAKEINTRESOURCE(302), RT_MENU);
    ASSERT_NE(menu, nullptr);
    // The length comes from SizeofResource, so the comparison covers the whole resource and
    // doesn't depend on a closing zero byte.
    const std::string stored(static_cast<const char*>(LockResource(LoadResource(m.get(), menu))), SizeofResource(m.get(), menu));
    EXPECT_EQ(stored, "# a menu\nPOPUP Words\n    ITEM 7 Seven\nEND\n");

    // Id 43 is new, so the only clash with a.txt is the name.
    dir.Write("strings/b.txt", "43\tIDS_FIRST_LINE\tagain\n");
    const std::string log = dir / "log.txt";
    // Run directly and not through RunResgen, which would discard the error text that is read back
    // here.
    const std::string cmd = std::string(NX_BUILD_DIR) + "/res/nx_resgen --ids " + header + " " + table + " " + files +
                            " " + (dir / "strings/b.txt") + " 2>" + log;
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::ifstream logIn(log);
    const std::string why((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
    // The message must give both places: the line that repeats the name and, after "already given
    // at", the line that had it first.
    EXPECT_NE(why.find("b.txt:1: error: name IDS_FIRST_LINE already given at "), std::string::npos) << why;
    EXPECT_NE(why.find("a.txt:1"), std::string::npos) << why;
}
