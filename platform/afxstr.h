// CString: the class library's 8-bit string (Windows-1252 text), and text helpers.
#pragma once
#include "platform/wintypes.h"
#include "platform/core_object.h"
#include <cstdarg>
#include <string>
#include <type_traits>

class CString {
public:
    CString() = default;
    CString(const CString& s) = default;
    CString(CString&& s) noexcept = default;
    // A small integer in place of the pointer (MAKEINTRESOURCE) loads that string resource.
    CString(LPCTSTR lpsz);
    CString(LPCTSTR lpch, int nLength);
    CString(const unsigned char* psz) : CString((LPCTSTR)psz) {}
    explicit CString(char ch, int nRepeat = 1);
    CString(const std::string& s) : m_s(s) {}
    ~CString() = default;

    int GetLength() const { return (int)m_s.size(); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int nIndex) const;          // 0 outside the string
    char operator[](int nIndex) const { return GetAt(nIndex); }
    // Any integer index (UINT, size_t ...) without ambiguity against operator LPCTSTR.
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    char operator[](I nIndex) const
    {
        return nIndex >= 0 && (uint64_t)nIndex < m_s.size() ? m_s[(size_t)nIndex] : '\0';
    }
    void SetAt(int nIndex, char ch);       // ignored outside the string
    operator LPCTSTR() const { return m_s.c_str(); }
    LPCTSTR GetString() const { return m_s.c_str(); }
    const std::string& Str() const { return m_s; }

    CString& operator=(const CString& s) = default;
    CString& operator=(CString&& s) noexcept = default;
    CString& operator=(LPCTSTR lpsz);
    CString& operator=(char ch);
    CString& operator=(const unsigned char* psz) { return *this = (LPCTSTR)psz; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(LPCTSTR lpsz);
    CString& operator+=(char ch) { m_s += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCTSTR b);
    friend CString operator+(LPCTSTR a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    int Compare(LPCTSTR lpsz) const;         // byte order (unsigned): <0, 0, >0
    int CompareNoCase(LPCTSTR lpsz) const;   // Windows-1252 case folding

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;   // clamped to the string
    CString Left(int nCount) const;
    CString Right(int nCount) const;

    void MakeUpper();
    void MakeLower();
    int Replace(char chOld, char chNew);
    int Replace(LPCTSTR lpszOld, LPCTSTR lpszNew);
    int Remove(char ch);
    int Delete(int nIndex, int nCount = 1);

    void TrimLeft();                       // white space: space, \t, \n, \v, \f, \r
    void TrimLeft(char chTarget);
    void TrimLeft(LPCTSTR lpszTargets);
    void TrimRight();
    void TrimRight(char chTarget);
    void TrimRight(LPCTSTR lpszTargets);
    void Trim() { TrimRight(); TrimLeft(); }

    int Find(char ch) const { return Find(ch, 0); }
    int Find(char ch, int nStart) const;
    int Find(LPCTSTR lpszSub) const { return Find(lpszSub, 0); }
    int Find(LPCTSTR lpszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCTSTR lpszCharSet) const;

    // printf formatting in the C locale (decimal point '.'), whatever the process locale.
    void Format(LPCTSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));
    void Format(UINT nFormatID, ...);
    void FormatV(LPCTSTR lpszFormat, va_list argList) __attribute__((format(printf, 2, 0)));

    BOOL LoadString(UINT nID);             // from AfxGetResourceHandle(); FALSE (and empty) when missing

    LPTSTR GetBuffer(int nMinBufLength);   // writable, nMinBufLength+1 bytes at least
    void ReleaseBuffer(int nNewLength = -1);

private:
    std::string m_s;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCTSTR b);
bool operator==(LPCTSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCTSTR b);
bool operator!=(LPCTSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, LPCTSTR b);
bool operator<(LPCTSTR a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, LPCTSTR b);
bool operator>(LPCTSTR a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, LPCTSTR b);
bool operator<=(LPCTSTR a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, LPCTSTR b);
bool operator>=(LPCTSTR a, const CString& b);

// ---------------------------------------------------------------- Windows-1252 text helpers
BYTE NXCharUpper1252(BYTE c);
BYTE NXCharLower1252(BYTE c);
int NXCompareNoCase1252(LPCSTR a, LPCSTR b);
int NXCompareNoCase1252(LPCSTR a, LPCSTR b, size_t n);
// Conversions for the toolkit, whose text is UTF-8.
std::string NXAnsiToUtf8(LPCSTR lpsz);
std::string NXAnsiToUtf8(LPCSTR lpch, size_t n);
// Characters with no Windows-1252 form become '?'.
std::string NXUtf8ToAnsi(const std::string& utf8);
// vsnprintf in the C locale; returns the length that the full text needs.
int NXFormatV(char* buf, size_t size, LPCSTR fmt, va_list args);
std::string NXFormatString(LPCSTR fmt, ...) __attribute__((format(printf, 1, 2)));
