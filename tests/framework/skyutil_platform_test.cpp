// Sky utility services that work through the window system and the settings file.
#include "framework/skyutil.h"
#include "platform/afx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One CFont serves every case and the later width check, so CreateScaledFont has to replace
// whatever font the object already holds. It returns 1 on success and 0 when given no font object.
TEST(SkyUtilPlatform, CreateScaledFontHeightsAndAttributes)
{
    struct {
        int height, weight, italic, pitch;
        const char* face;
        // Heights come out as the input divided by six, rounded to whole pixels: 65 / 6 = 10.83
        // gives 11 and 85 / 6 = 14.17 gives 14. The minus sign makes GDI match the character
        // height rather than the cell height.
        LONG lfHeight;
    } cases[] = {
        {65, 400, 1, 0x22, "Arial", -11},  {85, 700, 0, 0x22, "Arial", -14},
        {300, 400, 1, 0x12, "Symbol", -50}, {600, 700, 0, 0x22, "Arial", -100},
    };
    CFont font;
    for (auto& c : cases) {
        ASSERT_EQ(CreateScaledFont(&font, c.height, 0, c.weight, c.italic, c.pitch, c.face), 1);
        LOGFONT lf;
        std::memset(&lf, 0, sizeof lf);
        ASSERT_NE(font.GetLogFont(&lf), 0);
        EXPECT_EQ(lf.lfHeight, c.lfHeight) << c.height;
        EXPECT_EQ(lf.lfWidth, 0);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
        EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
        EXPECT_EQ(lf.lfPitchAndFamily, c.pitch);
        EXPECT_EQ(lf.lfCharSet, 0); // string 3194
        EXPECT_STREQ(lf.lfFaceName, c.face);
    }
    // A width turns into an average character width scaled from the face's own.
    ASSERT_EQ(CreateScaledFont(&font, 65, 60, 700, 0, 33, "Arial"), 1);
    LOGFONT lf;
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_GT(lf.lfWidth, 0);
    EXPECT_LT(lf.lfWidth, 11);
    EXPECT_EQ(CreateScaledFont(nullptr, 65, 0, 400, 0, 0, "Arial"), 0);

    CString charset;
    ASSERT_TRUE(charset.LoadString(3194)); // the character set of scaled fonts
    EXPECT_STREQ((LPCSTR)charset, "0");
}

TEST(SkyUtilPlatform, LinePenOnTheScreen)
{
    CDC dc;
    dc.Attach(::CreateCompatibleDC(nullptr));
    CPen* pen = CreateLinePen(&dc, 66, 178, 231);
    ASSERT_NE(pen, nullptr);
    LOGPEN lp;
    ASSERT_NE(pen->GetLogPen(&lp), 0);
    EXPECT_EQ(lp.lopnStyle, (UINT)PS_SOLID);
    EXPECT_EQ(lp.lopnWidth.x, 1);
    EXPECT_EQ(lp.lopnColor, RGB(66, 178, 231));
    delete pen;
}

TEST(SkyUtilPlatform, PaletteTableMatchesTheNearestPaletteIndex)
{
    std::vector<unsigned char> mem(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = (LOGPALETTE*)mem.data();
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        // The multipliers are odd, so each channel runs through all 256 values without repeating
        // and no two entries share a colour.
        lp->palPalEntry[i].peRed = (BYTE)((i * 29) & 0xFF);
        lp->palPalEntry[i].peGreen = (BYTE)((i * 113) & 0xFF);
        lp->palPalEntry[i].peBlue = (BYTE)((i * 71) & 0xFF);
        lp->palPalEntry[i].peFlags = 0;
    }
    lp->palPalEntry[255] = PALETTEENTRY{255, 255, 255, 0};
    CPalette pal;
    ASSERT_TRUE(pal.CreatePalette(lp));

    // The table is shared and filled only once until it is reset; without this call a table left
    // by another test would be compared with the wrong palette.
    ResetPaletteIndexTable();
    BuildPaletteIndexTable(&pal);
    ASSERT_TRUE(PaletteIndexTableFilled());
    EXPECT_EQ(PaletteIndexTablePalette(), &pal);
    // The loop stops short of 0xFFFF, which stands for pure white and not for its shifted-up value
    // (248, 252, 248).
    for (int v = 0; v < 65535; v += 37) {
        COLORREF c = RGB(((v >> 11) & 31) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3);
        ASSERT_EQ(PaletteIndexFor565((WORD)v), pal.GetNearestPaletteIndex(c)) << v;
    }
    EXPECT_EQ(PaletteIndexFor565(0xFFFF), 255);
    // The table remembers the address of pal, so it is reset before pal goes out of scope.
    ResetPaletteIndexTable();
}

std::string TempDir(const char* tag)
{
    // mkdtemp writes the unique name over the six X characters in place, so it needs the string's
    // own writable buffer. On failure the result is an empty string.
    std::string d = ::testing::TempDir() + tag + "XXXXXX";
    return ::mkdtemp(d.data()) ? d : std::string();
}

TEST(SkyUtilPlatform, RememberedFoldersLiveInTheSettingsFile)
{
    std::string config = TempDir("cfg");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv. After that oldConfig serves
    // only to tell an unset variable from one that was set.
    std::string saved = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    char program[1024];
    GetProgramFolder(program, sizeof program);
    char buf[1024];

    // Nothing stored yet: the program folder.
    GetMovieFolder(buf, sizeof buf);
    EXPECT_STREQ(buf, program);

    std::string movies = TempDir("mov");
    // A file path goes in and its folder is stored, with the closing slash; clip.avi itself is
    // never created.
    SetMovieFolder((movies + "/clip.avi").c_str());
    GetMovieFolder(buf, sizeof buf);
    EXPECT_EQ(std::string(buf), movies + "/");
    GetUserDataFolder(buf, sizeof buf);
    EXPECT_STREQ(buf, program); // the other key is apart

    ::GetPrivateProfileString("Nimbolux 3", "MOVIE", "", buf, sizeof buf, "TOLVAR.INI");
    EXPECT_EQ(std::string(buf), movies + "/");

    // A bare file name stores an empty value.
    SetUserDataFolder("import.txt");
    ::GetPrivateProfileString("Nimbolux 3", "UP_DATE_USER_DATA", "?", buf, sizeof buf, "TOLVAR.INI");
    EXPECT_STREQ(buf, "");

    // A folder that went away falls back to the program folder.
    ::rmdir(movies.c_str());
    GetMovieFolder(buf, sizeof buf);
    EXPECT_STREQ(buf, program);

    // A small buffer is never overrun.
    char tiny[4];
    GetMovieFolder(tiny, sizeof tiny);
    EXPECT_LT(std::strlen(tiny), sizeof tiny);

    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::string ini = config + "/nimbolux/TOLVAR.INI";
    ::unlink(ini.c_str());
    ::rmdir((config + "/nimbolux").c_str());
    ::rmdir(config.c_str());
}

TEST(SkyUtilPlatform, SplitStatementsIntoAPointerArray)
{
    CPtrArray list;
    // An array, so that sizeof counts the terminating null as well; the length argument must
    // include it, since only length - 1 characters are walked.
    const char text[] = "SET A 1;\n{ X 1; Y 2; }  SET B 2;";
    SplitStatements(text, &list, (int)sizeof text);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_STREQ((const char*)list.GetAt(1), "{ X 1; Y 2; }");
    // The array holds bare pointers, so the caller owns the blocks and must free them before the
    // next call drops them from the list.
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        FW_BlockFree(list.GetAt(i));
    // The list is emptied first.
    SplitStatements("ONE;", &list, 5);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_STREQ((const char*)list.GetAt(0), "ONE");
    FW_BlockFree(list.GetAt(0));
}

} // namespace
