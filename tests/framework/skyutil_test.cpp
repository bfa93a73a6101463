// Sky utility services.
#include "framework/skyutil.h"
#include "tests/support/kernels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The sign of the size is ignored: 65 and -65 both give -11, from 65 / 6 = 10.83 rounded. The
// width check scales the measured average by width over height, 9 * 60 / 120 = 4.5, which rounds
// up to 5.
TEST(SkyUtil, ScaledFontSizes)
{
    struct {
        int tenths, height;
    } cases[] = {{65, -11}, {300, -50}, {80, -13}, {100, -17}, {120, -20}, {0, 0}, {-65, -11}};
    for (auto& c : cases)
        EXPECT_EQ(ScaledFontHeight(c.tenths), c.height) << c.tenths;
    // Width from the measured average: 120 tenths high, 60 wide, average 9 px.
    EXPECT_EQ(ScaledFontWidth(120, 60, 9), 5);
    EXPECT_EQ(ScaledFontWidth(0, 60, 9), 0);
}

// An independent reference: bit by bit, with the running value shifted
// arithmetically as a signed number.
int32_t ReferenceHash(const std::string& s)
{
    int64_t c = 0;
    // An empty name is hashed as a single zero byte, which leaves the running value at 0, the
    // result HashObjectName gives for both an empty and a null name.
    std::string t = s.empty() ? std::string(1, '\0') : s;
    for (unsigned char ch : t) {
        uint32_t e = (uint32_t)((c ^ ch) & 0xFF);
        // Eight shift steps work out the entry a CRC-32 table would hold for this byte, using the
        // reflected polynomial 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            e = (e & 1) ? (e >> 1) ^ 0xEDB88320u : e >> 1;
        int32_t c32 = (int32_t)(uint32_t)c;
        // The top byte is filled with ones when the running value is negative. Plain CRC-32 shifts
        // in zeros, so the two part ways once the top bit is set; a logical shift here would give
        // other hashes.
        c = (int32_t)(e ^ (uint32_t)(c32 < 0 ? (c32 >> 8) | (int32_t)0xFF000000 : c32 >> 8));
    }
    // Clearing the top bit keeps the hash from being negative.
    return (int32_t)(c & 0x7FFFFFFF);
}

TEST(SkyUtil, HashObjectName)
{
    EXPECT_EQ(HashObjectName("abc"), 0x356598D0);
    EXPECT_EQ(HashObjectName(""), 0);
    EXPECT_EQ(HashObjectName(nullptr), 0);
    for (const char* name : {"a", "M 31", "My comet 2026", "\xE9toile", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"}) {
        int32_t h = HashObjectName(name);
        EXPECT_EQ(h, ReferenceHash(name)) << name;
        EXPECT_GE(h, 0);
    }
    EXPECT_NE(HashObjectName("abc"), HashObjectName("abd"));
}

// Collects the statements as strings and frees every block. The block size is read before the
// free, and length is passed apart from the text so that a cut-off walk can be tried.
std::vector<std::string> Split(const std::string& text, int length, std::vector<size_t>* sizes = nullptr)
{
    std::vector<char*> blocks;
    SplitStatementsInto(text.c_str(), length, blocks);
    std::vector<std::string> out;
    for (char* b : blocks) {
        out.push_back(b);
        if (sizes)
            sizes->push_back(FW_BlockSize(b));
        FW_BlockFree(b);
    }
    return out;
}

std::vector<std::string> Split(const std::string& text)
{
    return Split(text, (int)text.size() + 1);
}

TEST(SkyUtil, SplitStatements)
{
    using V = std::vector<std::string>;
    // A semicolon ends a statement and is dropped, but inside braces it is kept and the closing
    // brace ends the block. Blank space between statements is skipped, while two semicolons in a
    // row still yield an empty statement.
    struct {
        std::string text;
        V want;
    } cases[] = {
        {"SET A 1;\n{ X 1; Y 2; }  SET B 2;", {"SET A 1", "{ X 1; Y 2; }", "SET B 2"}},
        {"  \t\r\n", {}},
        {"", {}},
        {"A;B;;C;", {"A", "B", "", "C"}},
        {"A;\n\nB;", {"A", "B"}},
        {"A; { B; ", {"A"}},              // an unclosed block is dropped
        {"A; { B; } C", {"A", "{ B; }", "C"}}, // a last statement without ';' is kept
        {"{}{x}", {"{}", "{x}"}},
    };
    for (auto& c : cases)
        EXPECT_EQ(Split(c.text), c.want) << c.text;
}

TEST(SkyUtil, SplitStatementsSizesBlocksByLengthAndStaysInsideTheText)
{
    std::string longStatement(1000, 'x');
    std::vector<size_t> sizes;
    auto parts = Split("SHORT;" + longStatement + ";{ A; }", (int)(6 + 1000 + 1 + 7 + 1), &sizes);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1], longStatement); // kept whole, not cut at 255
    EXPECT_EQ(sizes[0], 6u);
    EXPECT_EQ(sizes[1], 1001u);
    EXPECT_EQ(sizes[2], 9u); // a block gets its length plus 3

    // Only length - 1 characters are walked.
    EXPECT_EQ(Split("AB;CD;EF;", 5), (std::vector<std::string>{"AB", "C"}));
    // Three characters are walked, so the closing brace is never reached and the open block is
    // dropped. Lengths of zero or less walk nothing.
    EXPECT_EQ(Split("{AB}", 4), std::vector<std::string>{});
    EXPECT_EQ(Split("AB;", 0), std::vector<std::string>{});
    EXPECT_EQ(Split("AB;", -5), std::vector<std::string>{});
}

TEST(SkyUtil, ParseSpectralType)
{
    // The first capital class letter sets the tens and the digit after it the units: G8 gives 40 +
    // 8 and C5 gives 100 + 5. Lower-case prefixes such as sd are skipped, a missing digit counts
    // as 0, fractions and anything later are ignored, and text with no class gives 255.
    struct {
        const char* text;
        int code;
    } cases[] = {{"K0", 50},   {"B0.5V", 10}, {"G8III", 48}, {"M", 60},   {"O9.5Ia", 9},
                 {"C5", 105},  {"sdB5", 15},  {"kA2", 22},   {"", 255},   {"xyz", 255},
                 {"12", 255},  {"A", 20},     {"F5-G0", 35}, {"N", 90},   {nullptr, 255}};
    for (auto& c : cases)
        EXPECT_EQ(ParseSpectralType(c.text), c.code) << (c.text ? c.text : "(null)");
}

TEST(SkyUtil, PaletteIndexTableFindsTheNearestEntry)
{
    // A palette with duplicates: the lowest index wins a tie.
    std::vector<COLORREF> pal;
    for (int i = 0; i < 256; ++i)
        pal.push_back(RGB((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 53) & 0xFF));
    pal[200] = pal[10];
    pal[7] = RGB(255, 255, 255);
    // This is exactly what 0xFFFF gives when its fields are shifted up, so without the pure-white
    // rule entry 250 would win at distance 0 instead of entry 7.
    pal[250] = RGB(248, 252, 248);

    std::vector<BYTE> table(65536);
    FillPaletteIndexTable(table.data(), pal.data(), (int)pal.size());
    auto nearest = [&](int r, int g, int b) {
        int best = 0, bestD = 1 << 30;
        for (int k = 0; k < 256; ++k) {
            int dr = r - GetRValue(pal[k]), dg = g - GetGValue(pal[k]), db = b - GetBValue(pal[k]);
            int d = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the first of equal entries, so colour 10 and its copy at
            // 200 resolve to 10.
            if (d < bestD) {
                bestD = d;
                best = k;
            }
        }
        return best;
    };
    for (int v = 0; v < 65535; v += 61)
        ASSERT_EQ(table[v], nearest(((v >> 11) & 31) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3)) << v;
    EXPECT_EQ(table[0xFFFE], 250); // (248, 252, 240) lies nearest the near-white entry
    EXPECT_EQ(table[0xFFFF], 7);   // entry 0xFFFF stands for pure white

    // A short palette only ever gives its own indices.
    std::vector<COLORREF> few = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(200, 200, 200)};
    FillPaletteIndexTable(table.data(), few.data(), (int)few.size());
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[0xF800], 1);
    EXPECT_EQ(table[0x07E0], 2);
    EXPECT_EQ(table[0xFFFF], 3);
    for (int v = 0; v < 65536; ++v)
        ASSERT_LT(table[v], 4) << v;

    // The shared table is filled once per run.
    ResetPaletteIndexTable();
    BuildPaletteIndexTableFromColours(pal.data(), (int)pal.size());
    ASSERT_TRUE(PaletteIndexTableFilled());
    EXPECT_EQ(PaletteIndexFor565(0xFFFF), 7);
    // With an all-black palette each colour would map to index 0, so a 7 afterwards shows that the
    // second build left the table alone.
    std::vector<COLORREF> black(256, RGB(0, 0, 0));
    BuildPaletteIndexTableFromColours(black.data(), 256);
    EXPECT_EQ(PaletteIndexFor565(0xFFFF), 7);
    ResetPaletteIndexTable();
}

// Each form of filling the table this processor runs, against the nearest entry found
// one by one, for every 5-6-5 colour.
class PaletteTableForms : public ::testing::TestWithParam<NXKernel> {};

TEST_P(PaletteTableForms, EachFormFindsTheNearestEntryOfEveryColour)
{
    NX_SKIP_UNLESS_KERNEL_RUNS(GetParam());
    const KernelChoice form(g_paletteTableKernel, GetParam());
    std::vector<COLORREF> pal;
    for (int i = 0; i < 256; ++i)
        pal.push_back(RGB((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 53) & 0xFF));
    pal[200] = pal[10];  // a tie: the lower index
    std::vector<BYTE> table(65536);
    FillPaletteIndexTable(table.data(), pal.data(), (int)pal.size());
    // Unlike the sampled checks above, each value is tried, so a form that fails only at certain
    // positions is caught. 0xFFFF is left out because it stands for pure white.
    for (int v = 0; v < 65535; ++v) {
        const int r = ((v >> 11) & 31) << 3, g = ((v >> 5) & 63) << 2, b = (v & 31) << 3;
        int best = 0, bestD = 1 << 30;
        for (int k = 0; k < 256; ++k) {
            const int dr = r - GetRValue(pal[k]), dg = g - GetGValue(pal[k]), db = b - GetBValue(pal[k]);
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = k;
            }
        }
        ASSERT_EQ(table[size_t(v)], best) << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, PaletteTableForms, ::testing::Values(NXKernel::Plain, NXKernel::Avx2), KernelTestName);

TEST(SkyUtil, FoldersOfPathsAndFolderChecks)
{
    struct {
        const char* path;
        const char* folder;
    } cases[] = {{"/home/u/movies/a.avi", "/home/u/movies/"},
                 {"C:\\Movies\\b.mov", "C:\\Movies\\"},
                 {"bare.avi", ""},
                 {"/x", "/"}};
    // The folder runs up to and including the last slash or backslash; a bare name has neither and
    // gives an empty string.
    for (auto& c : cases) {
        char out[256];
        FolderOfPath(c.path, out, sizeof out);
        EXPECT_STREQ(out, c.folder) << c.path;
    }
    char small[4];
    FolderOfPath("/home/u/a", small, sizeof small);
    EXPECT_STREQ(small, ""); // does not fit: nothing stored

    std::string dir = ::testing::TempDir() + "foldXXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    std::string ro = dir + "/readonly";
    ::mkdir(ro.c_str(), 0555); // read-only folders still count
    std::string file = dir + "/file.txt";
    FW_FileClose(FW_FileCreate(file.c_str()));
    struct {
        std::string path;
        bool kept;
    } checks[] = {{dir + "/", true}, {ro + "/", true}, {dir + "/missing/", false}, {file + "/", false},
                  {"/", false}};
    // CheckFolderExists edits its buffer in place, leaving the path of an existing folder and
    // emptying the buffer otherwise. A regular file does not count, and the root alone is emptied
    // too although it exists.
    for (auto& c : checks) {
        char buf[1024];
        std::strcpy(buf, c.path.c_str());
        CheckFolderExists(buf);
        EXPECT_EQ(std::string(buf), c.kept ? c.path : std::string()) << c.path;
    }
    ::unlink(file.c_str());
    ::rmdir(ro.c_str());
    ::rmdir(dir.c_str());

    char prog[1024];
    GetProgramFolder(prog, sizeof prog);
    ASSERT_GT(std::strlen(prog), 1u);
    EXPECT_EQ(prog[std::strlen(prog) - 1], '/');
}

TEST(SkyUtil, FreeDiskSpaceAndMediaServices)
{
    EXPECT_GT(GetFreeDiskSpace("/tmp"), 0u);
    EXPECT_EQ(GetFreeDiskSpace("/no/such/disk"), 0u);
    EXPECT_EQ(QuickTimeStart(), 1);
    QuickTimeStop();
}

TEST(SkyUtil, DitherMatrixAndShadeMap)
{
    const int row0[16] = {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170};
    // Counting each threshold shows that the matrix holds every value from 0 to 255 exactly once.
    int seen[256] = {0};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (y == 0) {
                EXPECT_EQ(g_DitherMatrix16[0][x], row0[x]);
            }
            ++seen[g_DitherMatrix16[y][x]];
        }
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(seen[v], 1) << v;
    EXPECT_EQ(g_DitherMatrix16[1][0], 192);

    const int w = 20, h = 3;
    FWHandle img = FW_HandleAlloc(w * h);
    BYTE* p = (BYTE*)FW_HandleLock(img);
    p[0] = 0;        // stays 0
    p[1] = 1;        // max(1, 128 / 2) = 64 -> 64 / 1 / 4 = 16
    p[2] = 255;      // 255 / 4 = 63
    p[w + 0] = 90;   // row 1: T = 192 -> max(90, 96) / 4 = 24
    p[w * 2 + 17] = 200; // column 17 wraps to 1 of row 2
    FW_HandleUnlock(img);
    // The image is rewritten in place and the map keeps its handle, so on success ownership passes
    // to the map and img must not be freed separately.
    ShadeMap* m = BuildShadeMap(img, w, h, 255);
    ASSERT_NE(m, nullptr);
    p = (BYTE*)FW_HandleLock(img);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 16);
    EXPECT_EQ(p[2], 63);
    EXPECT_EQ(p[w], 24);
    EXPECT_EQ(p[w * 2 + 17], 50);
    FW_HandleUnlock(img);
    EXPECT_EQ(m->width, w);
    EXPECT_EQ(m->height, h);
    // Corners are pixel positions with 16 fractional bits: 19 * 65536 = 1245184 for the last of 20
    // columns.
    EXPECT_EQ(m->cornerX[1], (w - 1) * 65536);
    EXPECT_EQ(m->cornerX[3], 0);
    EXPECT_EQ(m->cornerY[2], (h - 1) * 65536);
    EXPECT_EQ(m->cornerY[1], 0);
    EXPECT_EQ(m->image, img);
    EXPECT_EQ(m->levels, 255);
    FreeShadeMap(m); // frees the image too

    FWHandle small = FW_HandleAlloc(10);
    // A refused image stays with the caller, which is why one handle serves all four calls and is
    // freed at the end. It holds 10 bytes: 4 x 4 needs 16 and is refused, while 2 x 2 fits, so
    // there the level count decides.
    EXPECT_EQ(BuildShadeMap(small, 4, 4, 8), nullptr);   // image smaller than its size
    EXPECT_EQ(BuildShadeMap(small, 2, 2, 0), nullptr);   // no levels: no step
    EXPECT_EQ(BuildShadeMap(small, 2, 2, 256), nullptr); // more levels than grey values
    EXPECT_EQ(BuildShadeMap(small, 0, 2, 8), nullptr);
    FW_HandleFree(small);
}

} // namespace
