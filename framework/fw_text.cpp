// Frame Work values, strings, characters, colour models and word wrap.
#include "framework/fw.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------- values

int16_t FW_GetShort(const void* p, int bigEndian)
{
    // Going through bytes means p needs no alignment. Without bigEndian the host's order applies:
    // bytes 01 02 give 258 with it, and 513 without it on a little-endian machine.
    const unsigned char* b = (const unsigned char*)p;
    uint16_t v;
    if (bigEndian)
        v = (uint16_t)((b[0] << 8) | b[1]);
    else
        std::memcpy(&v, b, 2);
    return (int16_t)v;
}

int32_t FW_GetLong(const void* p, int bigEndian)
{
    // Each byte is widened to unsigned before its shift, because a byte of 0x80 or more moved up
    // 24 bits would not fit a signed int. Four bytes of FF give -1.
    const unsigned char* b = (const unsigned char*)p;
    uint32_t v;
    if (bigEndian)
        v = ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
    else
        std::memcpy(&v, b, 4);
    return (int32_t)v;
}

// ---------------------------------------------------------------- length-prefixed strings

void FW_PStrToCStr(char* buffer)
{
    if (!buffer)
        return;
    // The length byte is read as unsigned, so lengths of 128 and more work. The text moves down by
    // one and the terminator takes the place freed at the end, so the result needs no more room
    // than before.
    size_t n = (unsigned char)buffer[0];
    std::memmove(buffer, buffer + 1, n);
    buffer[n] = 0;
}

void FW_CStrToPStr(char* buffer)
{
    if (!buffer)
        return;
    size_t n = std::strlen(buffer);
    if (n > 255)
        n = 255; // the length byte holds no more
    // The regions overlap, hence memmove. The text moves up over its own terminator: "abc" becomes
    // 3, a, b, c in the same four bytes, and no terminator follows.
    std::memmove(buffer + 1, buffer, n);
    buffer[0] = (char)(unsigned char)n;
}

// ---------------------------------------------------------------- case (Windows ANSI set)

int FW_CharToUpper(int c)
{
    // Reducing to a byte lets callers pass a plain, possibly negative char: -32 becomes 0xE0 and
    // gives 0xC0. The result lies between 0 and 255.
    unsigned char u = (unsigned char)c;
    if (u >= 'a' && u <= 'z')
        return u - 0x20;
    // 0xF7 is the division sign and has no case, and 0xFF has its capital elsewhere, at 0x9F.
    // Sharp s (0xDF) lies below the range and stays unchanged.
    if (u >= 0xE0 && u != 0xF7 && u != 0xFF)
        return u - 0x20;
    switch (u) {
    case 0x9A: return 0x8A; // s caron
    case 0x9C: return 0x8C; // oe
    case 0x9E: return 0x8E; // z caron
    case 0xFF: return 0x9F; // y diaeresis
    }
    return u;
}

int FW_CharToLower(int c)
{
    unsigned char u = (unsigned char)c;
    if (u >= 'A' && u <= 'Z')
        return u + 0x20;
    // Mirrors the range in FW_CharToUpper. 0xD7 is the multiplication sign, and 0xDF is left out
    // because it is already a small letter.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
        return u + 0x20;
    switch (u) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    }
    return u;
}

void FW_TextToUpper(char* text, long length)
{
    // The length alone ends the loop, so zero bytes inside the text are passed over and
    // length-prefixed strings can be converted as well.
    for (long i = 0; text && i < length; ++i)
        text[i] = (char)FW_CharToUpper(text[i]);
}

void FW_TextToLower(char* text, long length)
{
    for (long i = 0; text && i < length; ++i)
        text[i] = (char)FW_CharToLower(text[i]);
}

int FW_IsAlpha(int c)
{
    // ASCII letters only, unlike the case functions above: accented letters give 0.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? 1 : 0;
}

int FW_IsDigit(int c)
{
    return c >= '0' && c <= '9' ? 1 : 0;
}

// ---------------------------------------------------------------- numbers

namespace {

// Decimal value of the leading number within the first 255 characters,
// clamped to the 32-bit range.
int32_t LeadingNumber(const char* text)
{
    if (!text)
        return 0;
    char buf[256];
    size_t n = 0;
    // At most 255 characters are copied, which leaves the last byte of buf for the terminator and
    // keeps an unterminated text from being read further.
    while (n < 255 && text[n]) {
        buf[n] = text[n];
        ++n;
    }
    buf[n] = 0;
    errno = 0;
    // strtoll skips leading white space, takes a sign and stops at the first other character:
    // "12abc" gives 12 and "abc" gives 0. Longer numbers saturate at the 64-bit limits, which the
    // clamps below then reduce, so "9999999999" gives 2147483647.
    long long v = std::strtoll(buf, nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return (int32_t)v;
}

} // namespace

int32_t FW_TextToInt(const char* text)
{
    return LeadingNumber(text);
}

int32_t FW_TextToLong(const char* text)
{
    return LeadingNumber(text);
}

// ---------------------------------------------------------------- comparison

int FW_TextCompareN(const char* a, const char* b, long n, int ignoreCase)
{
    // A null text or a count of zero or less is reported as equal, so a caller that must tell null
    // apart has to test for it first.
    if (n <= 0 || !a || !b)
        return 0;
    for (long i = 0;; ++i) {
        // Reading unsigned bytes places characters from 0x80 up after ASCII. When case is ignored
        // both sides are folded to capitals, so '_' (0x5F) sorts after the letters.
        int ca = (unsigned char)a[i], cb = (unsigned char)b[i];
        if (ignoreCase) {
            ca = FW_CharToUpper(ca);
            cb = FW_CharToUpper(cb);
        }
        // The terminators take part: "ab" against "abc" gives 0 - 'c'.
        if (ca != cb || ca == 0 || cb == 0 || i + 1 >= n)
            return ca - cb;
    }
}

int FW_TextCompare(const char* a, const char* b, int ignoreCase)
{
    // With this limit, only a difference or a terminator ends the comparison.
    return FW_TextCompareN(a, b, LONG_MAX, ignoreCase);
}

// ---------------------------------------------------------------- Mac Roman and Windows ANSI

namespace {

// Unicode of Mac OS Roman 0x80-0xFF (0xDB the general currency sign).
constexpr uint16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Unicode of Windows code page 1252 0x80-0x9F (0 where undefined); 0xA0-0xFF
// are the same code points.
constexpr uint16_t kAnsi80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Undefined codes give 0, a value kMacRoman does not contain, so they match nothing when the
// tables are built.
constexpr uint16_t AnsiUnicode(int c)
{
    return c < 0x80 ? (uint16_t)c : c < 0xA0 ? kAnsi80[c - 0x80] : (uint16_t)c;
}

struct CharsetTables {
    std::array<unsigned char, 256> macToAnsi{};
    std::array<unsigned char, 256> ansiToMac{};
};

// The steps build on each other: every code first maps to itself, the upper half is then replaced
// by characters that share a Unicode value, and the substitutes overwrite the result last. Mac
// 0x80 and ANSI 0xC4 are both U+00C4, so each maps to the other.
constexpr CharsetTables BuildTables()
{
    CharsetTables t;
    for (int i = 0; i < 256; ++i) {
        t.macToAnsi[i] = (unsigned char)i;
        t.ansiToMac[i] = (unsigned char)i;
    }
    for (int m = 0x80; m < 0x100; ++m) {
        // A blank stands unless a match is found, so that no Mac code slips through as an
        // unrelated ANSI character.
        t.macToAnsi[m] = ' ';
        for (int a = 0x80; a < 0x100; ++a)
            if (AnsiUnicode(a) == kMacRoman[m - 0x80]) {
                t.macToAnsi[m] = (unsigned char)a;
                break;
            }
    }
    for (int a = 0x80; a < 0x100; ++a) {
        t.ansiToMac[a] = ' ';
        for (int m = 0x80; m < 0x100; ++m)
            if (AnsiUnicode(a) == kMacRoman[m - 0x80]) {
                t.ansiToMac[a] = (unsigned char)m;
                break;
            }
    }
    // Characters of one set without a counterpart in the other.
    constexpr unsigned char macSubst[][2] = {
        {0xAD, 0xD7}, {0xB2, 0x8B}, {0xB3, 0x9B}, {0xB6, 0xF0}, {0xC5, 0xA4}, {0xDB, 0xA4},
        {0xC6, 0xD0}, {0xDA, '/'},  {0xF5, 0xB9}, {0xF9, 0x88}, {0xFA, '\''}, {0xFB, 0xB0},
        {0xFD, 0x94},
    };
    // This must follow the matching loop, which would otherwise overwrite it. Mac 0xAD (U+2260)
    // has no ANSI match and becomes 0xD7.
    for (auto& s : macSubst)
        t.macToAnsi[s[0]] = s[1];
    constexpr unsigned char macBlank[] = {0xB0, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD, 0xC3,
                                          0xD7, 0xDE, 0xDF, 0xF0, 0xFE, 0xFF};
    for (unsigned char c : macBlank)
        t.macToAnsi[c] = ' ';
    constexpr unsigned char ansiSubst[][2] = {
        {0x8B, 0xB2}, {0x9B, 0xB3}, {0xA4, 0xC5}, {0xB9, 0xF5}, {0xD0, 0xC6}, {0xD7, 0xAD}, {0xF0, 0xB6},
    };
    // Some entries replace a real match: ANSI 0xA4 matched Mac 0xDB but is sent to 0xC5. As both
    // Mac codes become 0xA4, converting there and back does not restore 0xDB.
    for (auto& s : ansiSubst)
        t.ansiToMac[s[0]] = s[1];
    constexpr unsigned char ansiBlank[] = {0x80, 0x81, 0x8A, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9D, 0x9E, 0xA6,
                                           0xAD, 0xB2, 0xB3, 0xBC, 0xBD, 0xBE, 0xDD, 0xDE, 0xFD, 0xFE};
    for (unsigned char c : ansiBlank)
        t.ansiToMac[c] = ' ';
    return t;
}

// Computed at compile time, so the conversions need no set-up call and the tables never change.
constexpr CharsetTables kCharsets = BuildTables();

} // namespace

void FW_MacToAnsi(char* text, long length)
{
    // The cast matters where char is signed, as a code from 0x80 up would otherwise be a negative
    // index. Each character stays one byte, so the text keeps its length.
    for (long i = 0; text && i < length; ++i)
        text[i] = (char)kCharsets.macToAnsi[(unsigned char)text[i]];
}

void FW_AnsiToMac(char* text, long length)
{
    for (long i = 0; text && i < length; ++i)
        text[i] = (char)kCharsets.ansiToMac[(unsigned char)text[i]];
}

// ---------------------------------------------------------------- colour models

namespace {

uint16_t Round16(float x)
{
    float v = x * 65535.0f + 0.5f;
    // Written as a negation so that a value that is not a number gives 0 as well. The half added
    // above makes the final cast round to the nearest value.
    if (!(v > 0.0f))
        return 0;
    if (v >= 65535.0f)
        return 65535;
    return (uint16_t)v;
}

} // namespace

void FW_RGBToHSV(const FWColor16* rgb, FWColor16* hsv)
{
    float r = rgb->red / 65535.0f, g = rgb->green / 65535.0f, b = rgb->blue / 65535.0f;
    float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    float v = mx;
    // Black would divide by zero here and gets saturation 0. Greys also have saturation 0, which
    // skips the hue division below and leaves the hue at 0.
    float s = mx != 0.0f ? (mx - mn) / mx : 0.0f;
    float h = 0.0f;
    if (s != 0.0f) {
        float d = mx - mn;
        // The largest component picks the base of the hue: 0, 2 or 4 sixths of a turn, shifted by
        // the difference of the other two. Pure green gives 2, then 120 degrees, then a third of a
        // turn, stored as 21845.
        if (r == mx)
            h = (g - b) / d;
        else if (g == mx)
            h = 2.0f + (b - r) / d;
        else
            h = 4.0f + (r - g) / d;
        h *= 60.0f;
        // Red as the largest with more blue than green gives a negative angle: full red and blue
        // give -60, which becomes 300.
        if (h < 0.0f)
            h += 360.0f;
        h /= 360.0f;
    }
    hsv->red = Round16(h);
    hsv->green = Round16(s);
    hsv->blue = Round16(v);
}

void FW_HSVToRGB(const FWColor16* hsv, FWColor16* rgb)
{
    float h = hsv->red / 65535.0f, s = hsv->green / 65535.0f, v = hsv->blue / 65535.0f;
    float r, g, b;
    if (s == 0.0f) {
        r = g = b = v;
    } else {
        // A full turn is the same hue as 0. Left at 1 it would give sector 6 and end in the black
        // default case.
        if (h == 1.0f)
            h = 0.0f;
        h *= 6.0f;
        int sector = (int)h;
        float f = h - (float)sector;
        // Within a sector p is the lowest component, q falls from v towards p and t rises from p
        // towards v. Hue 21845 at full saturation gives sector 2 with f = 0, so red and blue are 0
        // and green is v.
        float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        case 5: r = v; g = p; b = q; break;
        default: r = g = b = 0.0f; break;
        }
    }
    rgb->red = Round16(r);
    rgb->green = Round16(g);
    rgb->blue = Round16(b);
}

// ---------------------------------------------------------------- word wrap

int FW_FindLineBreak(const char* text, long start, long end, const int* widths, long* remainingWidth,
                     long* outPos)
{
    if (!text || !widths || !remainingWidth || !outPos)
        return 0;
    // The parameter is both input and output: it enters as the width available and leaves as the
    // width still free at the reported position.
    long remaining = *remainingWidth;
    bool haveBlank = false, prevBlank = false;
    long blankPos = 0, blankRemaining = 0;
    // end is inclusive, so text[end] must be readable.
    for (long i = start; i <= end; ++i) {
        unsigned char c = (unsigned char)text[i];
        // A CR ends the line whatever width is left. For a CR LF pair within the range the
        // position is that of the LF, so both belong to the finished line.
        if (c == '\r') {
            *outPos = (i < end && text[i + 1] == '\n') ? i + 1 : i;
            *remainingWidth = remaining;
            return i == end ? 0 : 2;
        }
        long before = remaining;
        bool blank = c == ' ' || c == '\t';
        if (blank) {
            // The first blank of a run is kept, with the width left before it, so that blanks at a
            // break do not count towards the line.
            if (!prevBlank || !haveBlank) {
                haveBlank = true;
                blankPos = i;
                blankRemaining = before;
            }
        }
        prevBlank = blank;
        remaining -= widths[c];
        // A character that brings the rest exactly to 0 still fits. With 50 to fill and widths of
        // 10, "abc defg" overflows at e and goes back to the blank: position 3, 20 left, result 2.
        // If the blank itself overflows, the break is at that blank.
        if (remaining < 0) {
            if (haveBlank) {
                *outPos = blankPos;
                *remainingWidth = blankRemaining;
                return 2;
            }
            *outPos = i;
            *remainingWidth = before;
            // No blank was seen, so the position is that of the first character that does not fit.
            // It equals start when not even one character fits, so a caller that loops must handle
            // a step without progress.
            return 1;
        }
    }
    *outPos = end;
    *remainingWidth = remaining;
    return 0;
}
