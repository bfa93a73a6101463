#include "tools/lib/text_check.h"
#include "platform/core_dlgtemplate.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// The length of the well-formed UTF-8 sequence of two to four bytes at s[i] (no overlong
// forms, no surrogates), or 0.
size_t Utf8SequenceAt(const std::string& s, size_t i)
{
    const auto b = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = b(i);
    auto trail = [&](size_t k) { return (b(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return trail(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return b(i + 1) >= lo && b(i + 1) <= hi && trail(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return b(i + 1) >= lo && b(i + 1) <= hi && trail(i + 2) && trail(i + 3) ? 4 : 0;
    }
    return 0;
}

// A letter of Windows-1252: A-Z, a-z, the accented letters and the few in 0x80..0x9F.
bool IsLetter(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    if (c >= 0xC0)
        return c != 0xD7 && c != 0xF7;
    return c == 0x83 || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F ||
           c == 0xAA || c == 0xB5 || c == 0xBA;
}

std::string Excerpt(const std::string& s, size_t at, size_t length)
{
    const size_t from = at > 24 ? at - 24 : 0, to = std::min(s.size(), at + length + 24);
    std::string out;
    for (size_t i = from; i < to; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

uint32_t Get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(s[at + size_t(k)]);
    return v;
}

}  // namespace

std::vector<TextFault> FindTextFaults(const std::string& text)
{
    std::vector<TextFault> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t n = Utf8SequenceAt(text, i);
        if (n) {
            const bool replacement = text.compare(i, 3, "\xEF\xBF\xBD") == 0;
            out.push_back({i, replacement ? "the replacement character U+FFFD (as UTF-8)" : "UTF-8 read as Windows-1252",
                           Excerpt(text, i, n)});
            i += n - 1;
            continue;
        }
        if (text[i] == '?' && i > 0 && i + 1 < text.size() && IsLetter(static_cast<unsigned char>(text[i - 1])) &&
            IsLetter(static_cast<unsigned char>(text[i + 1])))
            out.push_back({i, "a question mark standing for a letter", Excerpt(text, i, 1)});
    }
    return out;
}

bool BundleTexts(const std::string& bundle, std::vector<ShownText>& out, std::string* why)
{
    auto fail = [&](const std::string& w) {
        if (why)
            *why = bundle + ": " + w;
        return false;
    };
    std::ifstream f(bundle, std::ios::binary);
    if (!f)
        return fail("cannot be read");
    const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (s.size() < 12 || s.compare(0, 8, "NXRESBN1") != 0)
        return fail("not a resource bundle");
    const uint32_t count = Get32(s, 8);
    size_t at = 12;
    auto has = [&](size_t n) { return n <= s.size() && at <= s.size() - n; };
    for (uint32_t e = 0; e < count; ++e) {
        if (!has(1))
            return fail("ends inside its entries");
        const int kind = s[at++];
        if (kind == 0) {
            if (!has(8))
                return fail("ends inside a string");
            const uint32_t id = Get32(s, at), size = Get32(s, at + 4);
            at += 8;
            if (!has(size))
                return fail("a string runs past the end");
            out.push_back({"string " + std::to_string(id), s.substr(at, size)});
            at += size;
            continue;
        }
        std::string parts[2];
        for (std::string& part : parts) {
            if (!has(2))
                return fail("ends inside a resource's name");
            const size_t n = static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
            at += 2;
            if (!has(n))
                return fail("a resource's name runs past the end");
            part = s.substr(at, n);
            at += n;
        }
        if (!has(4))
            return fail("ends inside a resource");
        const uint32_t size = Get32(s, at);
        at += 4;
        if (!has(size))
            return fail("a resource runs past the end");
        const std::string data = s.substr(at, size);
        at += size;
        const std::string& type = parts[0];
        const std::string& name = parts[1];
        if (type == "#4" || type == "#9") {
            out.push_back({(type == "#4" ? "menu " : "accelerator table ") + name, data});
        } else if (type == "#5") {
            NXDlgTemplate t;
            std::string error;
            if (!NXReadDlgTemplate(data.data(), data.size(), t, &error))
                return fail("dialog " + name + ": " + error);
            out.push_back({"dialog " + name + " caption", t.caption});
            for (const NXDlgItem& item : t.items)
                out.push_back({"dialog " + name + " control " + std::to_string(item.id), item.text});
        }
    }
    if (at != s.size())
        return fail("has bytes after its last entry");
    return true;
}
