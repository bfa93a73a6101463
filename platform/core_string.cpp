// CString and the Windows-1252 text helpers.
#include "platform/afxstr.h"
#include "platform/core_cp1252.h"
#include "platform/winkernel.h"
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

// ---------------------------------------------------------------- Windows-1252
BYTE NXCharUpper1252(BYTE c)
{
    if (c >= 'a' && c <= 'z')
        return (BYTE)(c - 32);
    // Accented small letters lie 32 above their capitals. 0xF7 is the division sign, not a letter,
    // so it is left alone; 0xDF (sharp s) is below the range and also stays as it is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return (BYTE)(c - 32);
    switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
    }
}

BYTE NXCharLower1252(BYTE c)
{
    if (c >= 'A' && c <= 'Z')
        return (BYTE)(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return (BYTE)(c + 32);
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

// Folds both sides to lower case and compares at most n bytes as unsigned values; null counts as
// empty. Folding down affects the order: '_' (0x5F) sorts before 'A', which is compared as 'a'
// (0x61).
int NXCompareNoCase1252(LPCSTR a, LPCSTR b, size_t n)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (size_t i = 0; i < n; i++) {
        BYTE x = NXCharLower1252((BYTE)a[i]), y = NXCharLower1252((BYTE)b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
    return 0;
}

// The largest size_t serves as no limit, so the terminating zero ends the comparison.
int NXCompareNoCase1252(LPCSTR a, LPCSTR b) { return NXCompareNoCase1252(a, b, (size_t)-1); }

namespace {
// Encodes code points up to U+FFFF in one to three bytes. 0xE9 gives C3 A9: 0xE9 >> 6 is 3, and
// the low six bits are 0x29.
void AppendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}
} // namespace

std::string NXAnsiToUtf8(LPCSTR lpch, size_t n)
{
    std::string out;
    out.reserve(n + n / 4);
    for (size_t i = 0; i < n; i++) {
        BYTE c = (BYTE)lpch[i];
        unsigned cp = c;
        // Only 0x80-0x9F differ from Unicode's first 256 code points. A zero table entry marks a
        // byte without a character, which keeps its own number so that no input byte is dropped.
        if (c >= 0x80 && c < 0xA0)
            cp = kNX1252High[c - 0x80] ? kNX1252High[c - 0x80] : c;
        AppendUtf8(out, cp);
    }
    return out;
}

std::string NXAnsiToUtf8(LPCSTR lpsz) { return lpsz ? NXAnsiToUtf8(lpsz, std::strlen(lpsz)) : std::string(); }

std::string NXUtf8ToAnsi(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned cp;
        NXUtf8Step step = NXDecodeUtf8(s, i, cp);
        if (step == NXUtf8Step::truncated) {
            out += '?';
            break;
        }
        // A bad sequence costs one '?' and one byte, so decoding picks up again at the next byte
        // and the loop keeps moving.
        if (step != NXUtf8Step::ok) {
            out += '?';
            i++;
            continue;
        }
        // ASCII and 0xA0-0xFF have the same numbers in both sets. 0x80-0x9F must go through the
        // lookup, because Windows-1252 uses those bytes for other characters.
        if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
            out += (char)cp;
            continue;
        }
        int b = NX1252HighByte(cp);
        out += b < 0 ? '?' : (char)b;
    }
    return out;
}

namespace {
locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return loc;
}
} // namespace

// Returns the full length the text needs, without the zero, even when buf is too small, and a
// negative value on error. args is used up, so a caller formatting twice needs a copy.
int NXFormatV(char* buf, size_t size, LPCSTR fmt, va_list args)
{
    // uselocale switches only the calling thread, so numbers are written with '.' whatever locale
    // the program has set. The old locale must be put back before returning.
    locale_t old = uselocale(CLocale());
    int n = std::vsnprintf(buf, size, fmt ? fmt : "", args);
    uselocale(old);
    return n;
}

std::string NXFormatString(LPCSTR fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    CString s;
    s.FormatV(fmt, ap);
    va_end(ap);
    return s.Str();
}

// ---------------------------------------------------------------- CString
CString::CString(LPCTSTR lpsz)
{
    // Null is tested first because it would pass IS_INTRESOURCE too. Other pointer values below
    // 65536 are string ids, loaded from the resources instead of being read as text.
    if (lpsz && IS_INTRESOURCE(lpsz))
        LoadString((UINT)(uintptr_t)lpsz);
    else if (lpsz)
        m_s = lpsz;
}

CString::CString(LPCTSTR lpch, int nLength)
{
    if (lpch && nLength > 0)
        m_s.assign(lpch, (size_t)nLength);
}

CString::CString(char ch, int nRepeat)
{
    if (nRepeat > 0)
        m_s.assign((size_t)nRepeat, ch);
}

char CString::GetAt(int nIndex) const
{
    return nIndex >= 0 && (size_t)nIndex < m_s.size() ? m_s[(size_t)nIndex] : '\0';
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex >= 0 && (size_t)nIndex < m_s.size())
        m_s[(size_t)nIndex] = ch;
}

// Unlike the constructor, this takes no string ids. Text that points into this string is copied
// out first, so assigning a string its own tail does not read from a buffer being rewritten.
CString& CString::operator=(LPCTSTR lpsz)
{
    if (!lpsz)
        m_s.clear();
    else if (lpsz >= m_s.data() && lpsz <= m_s.data() + m_s.size())
        m_s = std::string(lpsz);  // text from inside this string
    else
        m_s = lpsz;
    return *this;
}

CString& CString::operator=(char ch)
{
    m_s.assign(1, ch);
    return *this;
}

CString& CString::operator+=(LPCTSTR lpsz)
{
    // The temporary copy lets a string be appended to itself.
    if (lpsz)
        m_s += std::string(lpsz);
    return *this;
}

CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
CString operator+(const CString& a, LPCTSTR b) { return CString(a.m_s + (b ? b : "")); }
CString operator+(LPCTSTR a, const CString& b) { return CString(std::string(a ? a : "") + b.m_s); }
CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.m_s); }

int CString::Compare(LPCTSTR lpsz) const
{
    // strcmp stops at the first zero byte and orders by unsigned byte, so accented letters come
    // after ASCII; its result is reduced to -1, 0 or 1.
    int r = std::strcmp(m_s.c_str(), lpsz ? lpsz : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(LPCTSTR lpsz) const { return NXCompareNoCase1252(m_s.c_str(), lpsz); }

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const
{
    // A negative start moves to 0 without shortening the count: Mid(-2, 3) of "abcdef" is "abc".
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    // substr throws when the start lies beyond the end; a count that runs too far it clips itself.
    if ((size_t)nFirst >= m_s.size())
        return CString();
    return CString(m_s.substr((size_t)nFirst, (size_t)nCount));
}

CString CString::Left(int nCount) const
{
    if (nCount <= 0)
        return CString();
    return CString(m_s.substr(0, (size_t)nCount));
}

CString CString::Right(int nCount) const
{
    if (nCount <= 0)
        return CString();
    // Without this, the subtraction below would wrap around when nCount exceeds the length.
    if ((size_t)nCount >= m_s.size())
        return *this;
    return CString(m_s.substr(m_s.size() - (size_t)nCount));
}

void CString::MakeUpper()
{
    for (char& c : m_s)
        c = (char)NXCharUpper1252((BYTE)c);
}

void CString::MakeLower()
{
    for (char& c : m_s)
        c = (char)NXCharLower1252((BYTE)c);
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    if (chOld == chNew)
        return 0;
    for (char& c : m_s)
        if (c == chOld) {
            c = chNew;
            n++;
        }
    return n;
}

// Makes one pass from left to right and never searches inserted text, so "aaa" with "aa" replaced
// by "b" gives "ba" and returns 1.
int CString::Replace(LPCTSTR lpszOld, LPCTSTR lpszNew)
{
    // An empty search text would match at the same place for ever.
    if (!lpszOld || !*lpszOld)
        return 0;
    std::string from(lpszOld), to(lpszNew ? lpszNew : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        size_t f = m_s.find(from, pos);
        if (f == std::string::npos)
            break;
        out.append(m_s, pos, f - pos);
        out += to;
        pos = f + from.size();
        n++;
    }
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s = std::move(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = m_s.size();
    std::string out;
    for (char c : m_s)
        if (c != ch)
            out += c;
    m_s = std::move(out);
    return (int)(before - m_s.size());
}

int CString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0)
        nIndex = 0;
    if (nCount > 0 && (size_t)nIndex < m_s.size())
        m_s.erase((size_t)nIndex, (size_t)nCount);
    return GetLength();
}

static const char kWhite[] = " \t\n\v\f\r";

void CString::TrimLeft() { TrimLeft(kWhite); }
void CString::TrimRight() { TrimRight(kWhite); }
void CString::TrimLeft(char ch) { m_s.erase(0, m_s.find_first_not_of(ch)); }
void CString::TrimRight(char ch)
{
    size_t p = m_s.find_last_not_of(ch);
    // With "ab  ", p is 1 and everything from 2 on goes; npos means that no character is to be
    // kept.
    m_s.erase(p == std::string::npos ? 0 : p + 1);
}
void CString::TrimLeft(LPCTSTR set)
{
    if (set)
        m_s.erase(0, m_s.find_first_not_of(set));
}
void CString::TrimRight(LPCTSTR set)
{
    if (!set)
        return;
    size_t p = m_s.find_last_not_of(set);
    m_s.erase(p == std::string::npos ? 0 : p + 1);
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    if ((size_t)nStart >= m_s.size())
        return -1;
    size_t p = m_s.find(ch, (size_t)nStart);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::Find(LPCTSTR sub, int nStart) const
{
    if (!sub)
        return -1;
    if (nStart < 0)
        nStart = 0;
    // A start equal to the length is allowed here, unlike in the single-character search: an empty
    // sub is found there, so Find("", 3) on "abc" gives 3.
    if ((size_t)nStart > m_s.size())
        return -1;
    size_t p = m_s.find(sub, (size_t)nStart);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::ReverseFind(char ch) const
{
    size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::FindOneOf(LPCTSTR set) const
{
    if (!set)
        return -1;
    size_t p = m_s.find_first_of(set);
    return p == std::string::npos ? -1 : (int)p;
}

// Formats into a separate buffer first and changes this string last, so the arguments may point to
// its own text.
void CString::FormatV(LPCTSTR lpszFormat, va_list argList)
{
    char small[256];
    va_list copy;
    // The first pass uses up its list, and argList must stay unread for a possible second pass.
    va_copy(copy, argList);
    int n = NXFormatV(small, sizeof small, lpszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    // n leaves out the zero, so 255 characters still fit in 256 bytes, while 256 go to the larger
    // buffer of 257.
    if ((size_t)n < sizeof small) {
        m_s.assign(small, (size_t)n);
        return;
    }
    std::string big((size_t)n + 1, '\0');
    NXFormatV(big.data(), big.size(), lpszFormat, argList);
    big.resize((size_t)n);
    m_s = std::move(big);
}

void CString::Format(LPCTSTR lpszFormat, ...)
{
    va_list ap;
    va_start(ap, lpszFormat);
    FormatV(lpszFormat, ap);
    va_end(ap);
}

void CString::Format(UINT nFormatID, ...)
{
    CString fmt;
    fmt.LoadString(nFormatID);
    va_list ap;
    va_start(ap, nFormatID);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    FormatV(fmt, ap);
#pragma GCC diagnostic pop
    va_end(ap);
}

// Replaces the text even on failure: the string is then empty and the result is FALSE.
BOOL CString::LoadString(UINT nID)
{
    char buf[4096];
    int n = ::LoadString(AfxGetResourceHandle(), nID, buf, (int)sizeof buf);
    m_s.assign(buf, n > 0 ? (size_t)n : 0);
    return n > 0;
}

// Gives room for nMinBufLength characters plus the zero that std::string keeps. Call ReleaseBuffer
// after writing, as until then the length counts the whole buffer.
LPTSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength > 0 && (size_t)nMinBufLength > m_s.size()) {
        size_t old = m_s.size();
        m_s.resize((size_t)nMinBufLength);
        m_s[old] = '\0';  // the buffer still reads as the old text until released
    }
    return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length means up to the first zero; strnlen keeps the search inside the buffer if
    // the writer filled it.
    if (nNewLength < 0)
        nNewLength = (int)strnlen(m_s.c_str(), m_s.size());
    if ((size_t)nNewLength > m_s.size())
        nNewLength = (int)m_s.size();
    m_s.resize((size_t)nNewLength);
}

// Compares the whole contents, zero bytes included, while the overloads taking LPCTSTR stop at the
// first zero.
bool operator==(const CString& a, const CString& b) { return a.Str() == b.Str(); }
bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, LPCTSTR b) { return a.Compare(b) != 0; }
bool operator!=(LPCTSTR a, const CString& b) { return b.Compare(a) != 0; }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
// With the text on the left, the comparison runs from b, so its sign is read the other way round.
bool operator<(LPCTSTR a, const CString& b) { return b.Compare(a) > 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator>(const CString& a, LPCTSTR b) { return a.Compare(b) > 0; }
bool operator>(LPCTSTR a, const CString& b) { return b.Compare(a) < 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CString& a, LPCTSTR b) { return a.Compare(b) <= 0; }
bool operator<=(LPCTSTR a, const CString& b) { return b.Compare(a) >= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CString& a, LPCTSTR b) { return a.Compare(b) >= 0; }
bool operator>=(LPCTSTR a, const CString& b) { return b.Compare(a) <= 0; }
