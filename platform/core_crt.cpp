// String calls of the window manager and the C run-time extensions, on Windows-1252 text.
#include "platform/winkernel.h"
#include "platform/afxstr.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

LPSTR lstrcpyn(LPSTR d, LPCSTR s, int n)
{
    if (!d || n <= 0)
        return d;
    size_t len = s ? strnlen(s, (size_t)n - 1) : 0;
    if (len)
        std::memmove(d, s, len);
    d[len] = '\0';
    return d;
}

int lstrcmpi(LPCSTR a, LPCSTR b) { return NXCompareNoCase1252(a, b); }

int wsprintf(LPSTR lpOut, LPCSTR lpFmt, ...)
{
    if (!lpOut)
        return 0;
    va_list ap;
    va_start(ap, lpFmt);
    int n = NXFormatV(lpOut, 1025, lpFmt, ap);
    va_end(ap);
    if (n < 0) {
        *lpOut = '\0';
        return 0;
    }
    return n > 1024 ? 1024 : n;
}

LPSTR CharUpper(LPSTR s)
{
    if (IS_INTRESOURCE(s))  // a single character in the low word
        return (LPSTR)(uintptr_t)NXCharUpper1252((BYTE)(uintptr_t)s);
    for (char* p = s; *p; p++)
        *p = (char)NXCharUpper1252((BYTE)*p);
    return s;
}

DWORD CharUpperBuff(LPSTR s, DWORD n)
{
    if (!s)
        return 0;
    for (DWORD i = 0; i < n; i++)
        s[i] = (char)NXCharUpper1252((BYTE)s[i]);
    return n;
}

static bool IsAlpha1252(BYTE c)
{
    return NXCharUpper1252(c) != NXCharLower1252(c) || c == 0xDF || c == 0xAA || c == 0xBA || c == 0x83;
}
BOOL IsCharAlpha(CHAR ch) { return IsAlpha1252((BYTE)ch); }
BOOL IsCharAlphaNumeric(CHAR ch) { return IsAlpha1252((BYTE)ch) || (ch >= '0' && ch <= '9'); }

int _stricmp(const char* a, const char* b) { return NXCompareNoCase1252(a, b); }
int _strnicmp(const char* a, const char* b, size_t n) { return NXCompareNoCase1252(a, b, n); }

static char* UToA(unsigned long long v, bool neg, char* buf, int radix)
{
    if (!buf)
        return buf;
    if (radix < 2 || radix > 36) {
        *buf = '\0';
        return buf;
    }
    char tmp[72];
    int n = 0;
    do {
        int d = (int)(v % (unsigned)radix);
        tmp[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
        v /= (unsigned)radix;
    } while (v);
    char* p = buf;
    if (neg)
        *p++ = '-';
    while (n)
        *p++ = tmp[--n];
    *p = '\0';
    return buf;
}

char* _itoa(int value, char* buffer, int radix)
{
    bool neg = radix == 10 && value < 0;
    unsigned long long v = neg ? (unsigned long long)(-(long long)value) : (unsigned long long)(unsigned)value;
    return UToA(v, neg, buffer, radix);
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    const char* p = path ? path : "";
    if (drive) {
        drive[0] = '\0';
        if (p[0] && p[1] == ':') {
            drive[0] = p[0];
            drive[1] = ':';
            drive[2] = '\0';
        }
    }
    if (p[0] && p[1] == ':')
        p += 2;
    const char* lastSep = NULL;
    for (const char* q = p; *q; q++)
        if (*q == '\\' || *q == '/')
            lastSep = q;
    const char* name = lastSep ? lastSep + 1 : p;
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        dot = name + std::strlen(name);
    auto put = [](char* out, const char* from, size_t n, size_t cap) {
        if (!out)
            return;
        if (n >= cap)
            n = cap - 1;
        std::memcpy(out, from, n);
        out[n] = '\0';
    };
    put(dir, p, (size_t)(name - p), _MAX_DIR);
    put(fname, name, (size_t)(dot - name), _MAX_FNAME);
    put(ext, dot, std::strlen(dot), _MAX_EXT);
}
