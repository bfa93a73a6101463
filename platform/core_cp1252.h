// Windows-1252 and UTF-8 basics shared by the string layer and the resource generator.
// Header only and free of the rest of the platform layer, so that build-time tools can
// include it without linking the platform library.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Code points of 0x80..0x9F; 0 where the code page leaves the byte undefined.
inline constexpr char16_t kNX1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte 0x80..0x9F that shows code point cp in Windows-1252, or -1 when there is none.
inline int NX1252HighByte(unsigned cp)
{
    int found = -1;
    for (int k = 0; k < 32; k++)
        if (kNX1252High[k] && kNX1252High[k] == cp)
            found = 0x80 + k;
    return found;
}

enum class NXUtf8Step { ok, badLead, truncated, badTrail };

// Decodes the UTF-8 sequence starting at s[i] (up to four bytes, not checked for overlong
// forms) into cp and, when it is whole, moves i past it; otherwise i stays where it was.
inline NXUtf8Step NXDecodeUtf8(const std::string& s, size_t& i, unsigned& cp)
{
    unsigned char c = (unsigned char)s[i];
    size_t len;
    if (c < 0x80) {
        cp = c;
        len = 1;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        len = 2;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        len = 3;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        len = 4;
    } else {
        return NXUtf8Step::badLead;
    }
    if (i + len > s.size())
        return NXUtf8Step::truncated;
    bool ok = true;
    for (size_t k = 1; k < len; k++) {
        unsigned char cc = (unsigned char)s[i + k];
        if ((cc & 0xC0) != 0x80)
            ok = false;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok)
        return NXUtf8Step::badTrail;
    i += len;
    return NXUtf8Step::ok;
}

// UTF-8 text as Windows-1252; false (and the reason) when it is not UTF-8 or holds a
// character the code page cannot show.
inline bool NXUtf8To1252(const std::string& s, std::string& out, std::string& why)
{
    out.clear();
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            out += (char)c;
            i++;
            continue;
        }
        unsigned cp;
        if (NXDecodeUtf8(s, i, cp) != NXUtf8Step::ok) {
            why = "invalid UTF-8";
            return false;
        }
        const int b = cp >= 0xA0 && cp < 0x100 ? (int)cp : NX1252HighByte(cp);
        if (b < 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "U+%04X has no Windows-1252 form", cp);
            why = buf;
            return false;
        }
        out += (char)b;
    }
    return true;
}
