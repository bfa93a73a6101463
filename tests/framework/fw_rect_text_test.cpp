// Rectangles, values, strings, characters, colour models and word wrap.
#include "framework/fw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

FWRect R(int l, int t, int r, int b)
{
    return FWRect{l, t, r, b};
}

void ExpectRect(const FWRect& r, int l, int t, int rr, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

TEST(FwRect, ContainsIsHalfOpen)
{
    FWRect r = R(10, 20, 30, 40);
    struct {
        int x, y, in;
    } cases[] = {{10, 20, 1}, {29, 39, 1}, {30, 25, 0}, {15, 40, 0}, {9, 25, 0}, {15, 19, 0}};
    for (auto& c : cases)
        EXPECT_EQ(FW_RectContains(&r, c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(FwRect, IntersectOfTouchingRectanglesIsEmptyAndZeroed)
{
    FWRect a = R(0, 0, 10, 10), b = R(10, 0, 20, 10), out = R(5, 5, 5, 5);
    EXPECT_EQ(FW_RectIntersect(&a, &b, &out), 0);
    ExpectRect(out, 0, 0, 0, 0);

    FWRect c = R(5, 5, 15, 15);
    EXPECT_EQ(FW_RectIntersect(&a, &c, &out), 1);
    ExpectRect(out, 5, 5, 10, 10);
}

TEST(FwRect, UnionTreatsZeroSizeAsEmpty)
{
    FWRect zero = R(0, 0, 0, 0), b = R(1, 2, 3, 4), out;
    EXPECT_EQ(FW_RectUnion(&zero, &b, &out), 1);
    ExpectRect(out, 1, 2, 3, 4);
    EXPECT_EQ(FW_RectUnion(&b, &zero, &out), 1);
    ExpectRect(out, 1, 2, 3, 4);

    FWRect e1 = R(7, 7, 7, 7);
    out = R(1, 1, 1, 1);
    EXPECT_EQ(FW_RectUnion(&zero, &e1, &out), 0);
    ExpectRect(out, 0, 0, 0, 0);

    FWRect a = R(0, 0, 10, 10), c = R(20, -5, 30, 5);
    EXPECT_EQ(FW_RectUnion(&a, &c, &out), 1);
    ExpectRect(out, 0, -5, 30, 10);

    // Inverted rectangles that are not "empty" give an inverted union: refused.
    FWRect inv1 = R(10, 0, 0, 10), inv2 = R(10, 0, 0, 10);
    EXPECT_EQ(FW_RectUnion(&inv1, &inv2, &out), 0);
    ExpectRect(out, 0, 0, 0, 0);
}

TEST(FwRect, FitCentresTheLargestRectangleOfTheShape)
{
    struct {
        FWRect shape, frame, want;
    } cases[] = {
        {R(0, 0, 4, 3), R(0, 0, 100, 100), R(0, 12, 100, 87)},
        {R(0, 0, 3, 4), R(0, 0, 100, 100), R(12, 0, 87, 100)},
        {R(5, 5, 45, 35), R(10, 20, 110, 120), R(10, 32, 110, 107)},
        {R(0, 0, 10, 10), R(0, 0, 200, 100), R(50, 0, 150, 100)},
        // Degenerate shapes give an empty rectangle in the middle, never garbage.
        {R(0, 0, 0, 0), R(0, 0, 100, 50), R(50, 0, 50, 50)},
        {R(0, 0, 10, 0), R(0, 0, 100, 50), R(0, 25, 100, 25)},
    };
    for (auto& c : cases) {
        FWRect out;
        FW_RectFit(&c.shape, &c.frame, &out);
        ExpectRect(out, c.want.left, c.want.top, c.want.right, c.want.bottom);
    }
}

TEST(FwRect, SetAndOffset)
{
    FWRect r;
    FW_RectSet(&r, 1, 2, 3, 4);
    FW_RectOffset(&r, 10, -2);
    ExpectRect(r, 11, 0, 13, 2);
}

TEST(FwValues, GetShortAndLongFollowTheFlag)
{
    const unsigned char b[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE};
    EXPECT_EQ(FW_GetShort(b, 1), 258);
    EXPECT_EQ(FW_GetShort(b, 0), 513);
    EXPECT_EQ(FW_GetShort(b + 4, 1), (int16_t)0xFFFE);
    EXPECT_EQ(FW_GetLong(b, 1), 0x01020304);
    EXPECT_EQ(FW_GetLong(b, 0), 0x04030201);
    EXPECT_EQ(FW_GetLong(b + 1, 1), 0x020304FF); // any alignment
}

TEST(FwStrings, LengthPrefixedRoundTrip)
{
    char buf[300];
    buf[0] = (char)200;
    for (int i = 1; i <= 200; ++i)
        buf[i] = (char)('a' + i % 26);
    std::string want(buf + 1, 200);
    FW_PStrToCStr(buf);
    EXPECT_EQ(std::strlen(buf), 200u);
    EXPECT_EQ(std::string(buf), want);
    FW_CStrToPStr(buf);
    EXPECT_EQ((unsigned char)buf[0], 200);
    EXPECT_EQ(std::string(buf + 1, 200), want);

    // A text longer than the length byte can hold keeps its first 255 characters.
    char longText[301];
    std::memset(longText, 'x', 299);
    longText[299] = 0;
    FW_CStrToPStr(longText);
    EXPECT_EQ((unsigned char)longText[0], 255);

    char empty[4] = {0, 'z', 'z', 0};
    FW_PStrToCStr(empty);
    EXPECT_EQ(empty[0], 0);
}

TEST(FwText, CompareIncludesTheTerminator)
{
    struct {
        const char *a, *b;
        int ignore;
        int want; // sign for the first three kinds, exact value otherwise
        bool exact;
    } cases[] = {
        {"abc", "ABD", 1, -1, false},
        {"abc", "abc", 0, 0, true},
        {"ab", "abc", 0, -'c', true},
        {"abc", "ab", 0, 'c', true},
        {"abc", "ABC", 0, 'a' - 'A', true},
        {"abc", "ABC", 1, 0, true},
        {"\xE9t\xE9", "\xC9T\xC9", 1, 0, true}, // accented letters of the ANSI set
        {"\xFF", "a", 0, 0xFF - 'a', true},     // compared as unsigned characters
        {"", "", 0, 0, true},
    };
    for (auto& c : cases) {
        int r = FW_TextCompare(c.a, c.b, c.ignore);
        if (c.exact)
            EXPECT_EQ(r, c.want) << c.a << " / " << c.b;
        else
            EXPECT_LT(r, 0) << c.a << " / " << c.b;
    }
    EXPECT_EQ(FW_TextCompareN("abcx", "abcy", 3, 0), 0);
    EXPECT_EQ(FW_TextCompareN("abcx", "abcy", 4, 0), 'x' - 'y');
    EXPECT_EQ(FW_TextCompareN("abc", "xyz", 0, 0), 0);
    EXPECT_EQ(FW_TextCompareN("ab", "abc", 10, 0), -'c');
}

TEST(FwText, CaseMappingAndClasses)
{
    char t[] = "abz\xE9\xFF\xF7\xDF!";
    FW_TextToUpper(t, 0);
    EXPECT_STREQ(t, "abz\xE9\xFF\xF7\xDF!");
    FW_TextToUpper(t, (long)std::strlen(t));
    EXPECT_STREQ(t, "ABZ\xC9\x9F\xF7\xDF!");
    FW_TextToLower(t, (long)std::strlen(t));
    EXPECT_STREQ(t, "abz\xE9\xFF\xF7\xDF!");
    EXPECT_EQ(FW_CharToUpper('q'), 'Q');
    EXPECT_EQ(FW_CharToLower('Q'), 'q');
    EXPECT_EQ(FW_CharToLower(0xD7), 0xD7); // the multiplication sign has no case
    EXPECT_EQ(FW_IsAlpha('z'), 1);
    EXPECT_EQ(FW_IsAlpha(0xE9), 0);
    EXPECT_EQ(FW_IsAlpha('1'), 0);
    EXPECT_EQ(FW_IsDigit('9'), 1);
    EXPECT_EQ(FW_IsDigit('a'), 0);
}

TEST(FwText, TextToNumberReadsTheLeadingNumberOfTheFirst255Characters)
{
    struct {
        std::string text;
        int32_t want;
    } cases[] = {
        {"123abc", 123}, {"  -42", -42}, {"+7", 7},   {"", 0},
        {"abc", 0},      {"99999999999", INT32_MAX},   {"-99999999999", INT32_MIN},
        {std::string(254, '0') + "12", 1}, // the 256th character is not seen
    };
    for (auto& c : cases) {
        EXPECT_EQ(FW_TextToInt(c.text.c_str()), c.want) << c.text;
        EXPECT_EQ(FW_TextToLong(c.text.c_str()), c.want) << c.text;
    }
}

TEST(FwCharsets, MacRomanAndAnsiTables)
{
    struct {
        unsigned char from, to;
    } macToAnsi[] = {
        {'A', 'A'},   {0x80, 0xC4}, {0x8E, 0xE9}, {0xA5, 0x95}, {0xD2, 0x93}, {0xDB, 0xA4},
        {0xC5, 0xA4}, {0xAD, 0xD7}, {0xB2, 0x8B}, {0xDA, '/'},  {0xFA, '\''}, {0xB0, ' '},
        {0xFF, ' '},  {0xF0, ' '},  {0xCA, 0xA0}, {0xD8, 0xFF}, {0xF6, 0x88}, {0xF9, 0x88},
    };
    for (auto& c : macToAnsi) {
        char s[1] = {(char)c.from};
        FW_MacToAnsi(s, 1);
        EXPECT_EQ((unsigned char)s[0], c.to) << std::hex << (int)c.from;
    }
    struct {
        unsigned char from, to;
    } ansiToMac[] = {
        {'z', 'z'},   {0xE9, 0x8E}, {0xC4, 0x80}, {0x8B, 0xB2}, {0x9B, 0xB3}, {0xA4, 0xC5},
        {0xD7, 0xAD}, {0x80, ' '},  {0x8A, ' '},  {0xFE, ' '},  {0x95, 0xA5}, {0xB0, 0xA1},
    };
    for (auto& c : ansiToMac) {
        char s[1] = {(char)c.from};
        FW_AnsiToMac(s, 1);
        EXPECT_EQ((unsigned char)s[0], c.to) << std::hex << (int)c.from;
    }
    // Every ANSI character the Mac set also has comes back unchanged.
    const unsigned char blanks[] = {0x80, 0x81, 0x8A, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9D, 0x9E, 0xA6,
                                    0xAD, 0xB2, 0xB3, 0xBC, 0xBD, 0xBE, 0xDD, 0xDE, 0xFD, 0xFE};
    for (int a = 0; a < 256; ++a) {
        if (std::memchr(blanks, a, sizeof blanks))
            continue;
        char s[1] = {(char)a};
        FW_AnsiToMac(s, 1);
        if (a >= 0x80) {
            EXPECT_NE((unsigned char)s[0], ' ') << std::hex << a;
        }
        FW_MacToAnsi(s, 1);
        EXPECT_EQ((unsigned char)s[0], a) << std::hex << a;
    }
}

TEST(FwColour, HsvOfPrimariesAndGreys)
{
    struct {
        FWColor16 rgb, hsv;
    } cases[] = {
        {{65535, 0, 0}, {0, 65535, 65535}},
        {{0, 65535, 0}, {21845, 65535, 65535}},
        {{0, 0, 65535}, {43690, 65535, 65535}},
        {{65535, 65535, 0}, {10923, 65535, 65535}},
        {{32768, 32768, 32768}, {0, 0, 32768}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (auto& c : cases) {
        FWColor16 hsv;
        FW_RGBToHSV(&c.rgb, &hsv);
        EXPECT_EQ(hsv.red, c.hsv.red);
        EXPECT_EQ(hsv.green, c.hsv.green);
        EXPECT_EQ(hsv.blue, c.hsv.blue);
    }
}

TEST(FwColour, HsvRoundTripAndFullTurn)
{
    FWColor16 h0{0, 50000, 60000}, h1{65535, 50000, 60000}, a, b;
    FW_HSVToRGB(&h0, &a);
    FW_HSVToRGB(&h1, &b);
    EXPECT_EQ(a.red, b.red);
    EXPECT_EQ(a.green, b.green);
    EXPECT_EQ(a.blue, b.blue);
    EXPECT_EQ(a.red, 60000);

    FWColor16 grey{12345, 0, 40000};
    FW_HSVToRGB(&grey, &a);
    EXPECT_EQ(a.red, 40000);
    EXPECT_EQ(a.green, 40000);
    EXPECT_EQ(a.blue, 40000);

    for (unsigned r = 0; r < 65536; r += 9973)
        for (unsigned g = 0; g < 65536; g += 12007)
            for (unsigned bl = 0; bl < 65536; bl += 15013) {
                FWColor16 rgb{(uint16_t)r, (uint16_t)g, (uint16_t)bl}, hsv, back;
                FW_RGBToHSV(&rgb, &hsv);
                FW_HSVToRGB(&hsv, &back);
                EXPECT_NEAR(back.red, rgb.red, 3);
                EXPECT_NEAR(back.green, rgb.green, 3);
                EXPECT_NEAR(back.blue, rgb.blue, 3);
            }
}

TEST(FwWrap, FindLineBreak)
{
    int widths[256];
    for (int& w : widths)
        w = 1;
    struct {
        const char* text;
        long start, end, width;
        int result;
        long pos, remaining;
    } cases[] = {
        {"abc def", 0, 6, 5, 2, 3, 2},   // breaks at the blank
        {"abc", 0, 2, 10, 0, 2, 7},      // everything fits
        {"abcdefg", 0, 6, 3, 1, 3, 0},   // a word longer than the line
        {"ab\r\ncd", 0, 5, 10, 2, 3, 8}, // CR LF ends the line
        {"ab\r", 0, 2, 10, 0, 2, 8},     // CR at the end
        {"ab\rcd", 0, 4, 10, 2, 2, 8},   // CR without LF
        {"ab  cdef", 0, 7, 5, 2, 2, 3},  // the first of two blanks is the break
        {"xx ab cd", 3, 7, 4, 2, 5, 2},  // walking from a start position
    };
    for (auto& c : cases) {
        long remaining = c.width, pos = -1;
        int r = FW_FindLineBreak(c.text, c.start, c.end, widths, &remaining, &pos);
        EXPECT_EQ(r, c.result) << c.text;
        EXPECT_EQ(pos, c.pos) << c.text;
        EXPECT_EQ(remaining, c.remaining) << c.text;
    }
}

} // namespace
