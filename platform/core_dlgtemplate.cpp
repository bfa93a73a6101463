// Dialog template records: writing and checked reading.
#include "platform/core_dlgtemplate.h"
#include <cstring>

namespace {
const char kMagic[4] = {'N', 'X', 'D', 'T'};
const WORD kVersion = 1;

void Put16(std::string& o, unsigned v)
{
    o += (char)(v & 0xFF);
    o += (char)((v >> 8) & 0xFF);
}
void Put32(std::string& o, DWORD v)
{
    Put16(o, v & 0xFFFF);
    Put16(o, v >> 16);
}
void PutText(std::string& o, const std::string& s)
{
    const size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
    Put16(o, (unsigned)n);
    o.append(s.data(), n);
}

struct In {
    const unsigned char* p;
    size_t left;
    bool Get16(WORD& v)
    {
        if (left < 2)
            return false;
        v = (WORD)(p[0] | (p[1] << 8));
        p += 2;
        left -= 2;
        return true;
    }
    bool GetShort(short& v)
    {
        WORD w;
        if (!Get16(w))
            return false;
        v = (short)w;
        return true;
    }
    bool Get32(DWORD& v)
    {
        WORD lo, hi;
        if (!Get16(lo) || !Get16(hi))
            return false;
        v = (DWORD)lo | ((DWORD)hi << 16);
        return true;
    }
    bool GetText(std::string& s)
    {
        WORD n;
        if (!Get16(n) || n > left)
            return false;
        s.assign((const char*)p, n);
        if (s.find('\0') != std::string::npos)
            return false;
        p += n;
        left -= n;
        return true;
    }
};
} // namespace

std::string NXWriteDlgTemplate(const NXDlgTemplate& t)
{
    std::string o(kMagic, 4);
    Put16(o, kVersion);
    Put32(o, t.style);
    Put32(o, t.exStyle);
    for (short v : {t.x, t.y, t.cx, t.cy})
        Put16(o, (WORD)v);
    Put16(o, t.pointSize);
    PutText(o, t.face);
    PutText(o, t.caption);
    const size_t n = t.items.size() > 0xFFFF ? 0xFFFF : t.items.size();
    Put16(o, (unsigned)n);
    for (size_t i = 0; i < n; i++) {
        const NXDlgItem& c = t.items[i];
        Put32(o, c.style);
        Put32(o, c.exStyle);
        for (short v : {c.x, c.y, c.cx, c.cy})
            Put16(o, (WORD)v);
        Put16(o, c.id);
        PutText(o, c.cls);
        PutText(o, c.text);
    }
    return o;
}

bool NXReadDlgTemplate(const void* data, size_t size, NXDlgTemplate& out, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    if (!data || size < 6 || std::memcmp(data, kMagic, 4) != 0)
        return fail("not a dialog template");
    In in{(const unsigned char*)data + 4, size - 4};
    WORD version = 0;
    in.Get16(version);
    if (version != kVersion)
        return fail("unknown dialog template version");
    NXDlgTemplate t;
    WORD count = 0;
    if (!in.Get32(t.style) || !in.Get32(t.exStyle) || !in.GetShort(t.x) || !in.GetShort(t.y) || !in.GetShort(t.cx) ||
        !in.GetShort(t.cy) || !in.Get16(t.pointSize) || !in.GetText(t.face) || !in.GetText(t.caption) ||
        !in.Get16(count))
        return fail("truncated dialog header");
    if (t.cx < 0 || t.cy < 0)
        return fail("negative dialog size");
    // Every control takes at least 24 bytes, which bounds a damaged count.
    if (count > in.left / 24)
        return fail("control count larger than the template");
    t.items.resize(count);
    for (NXDlgItem& c : t.items) {
        if (!in.Get32(c.style) || !in.Get32(c.exStyle) || !in.GetShort(c.x) || !in.GetShort(c.y) ||
            !in.GetShort(c.cx) || !in.GetShort(c.cy) || !in.Get16(c.id) || !in.GetText(c.cls) || !in.GetText(c.text))
            return fail("truncated control");
        if (c.cx < 0 || c.cy < 0)
            return fail("negative control size");
        if (c.cls.empty())
            return fail("control without a class");
    }
    if (in.left != 0)
        return fail("bytes after the last control");
    out = std::move(t);
    return true;
}
