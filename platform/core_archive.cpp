// CArchive: a buffered little-endian value stream over a CFile.
#include "platform/afxfile.h"
#include <cstring>

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode)
{
    if (nBufSize < 128)
        nBufSize = 128;
    m_buf.resize((size_t)nBufSize);
}

CArchive::~CArchive()
{
    if (m_bClosed || !m_pFile)
        return;
    if (IsStoring() && !(m_nMode & bNoFlushOnDelete)) {
        try {
            FlushBuffer();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

void CArchive::FlushBuffer()
{
    if (IsStoring() && m_max > 0) {
        UINT n = m_max;
        m_max = m_cur = 0;
        m_pFile->Write(m_buf.data(), n);
    }
}

void CArchive::Flush()
{
    if (IsStoring()) {
        FlushBuffer();
        m_pFile->Flush();
    } else if (m_cur != m_max) {
        // Give the unread bytes back to the file.
        m_pFile->Seek(-(LONG)(m_max - m_cur), CFile::current);
        m_cur = m_max = 0;
    }
}

void CArchive::Close()
{
    if (m_bClosed)
        return;
    if (IsStoring())
        FlushBuffer();
    else
        Flush();
    m_bClosed = TRUE;
}

void CArchive::Abort()
{
    m_cur = m_max = 0;
    m_bClosed = TRUE;
}

void CArchive::FillBuffer(UINT nNeeded)
{
    // Keep the unread bytes at the start, then read to fill the buffer.
    UINT left = m_max - m_cur;
    if (left && m_cur)
        std::memmove(m_buf.data(), m_buf.data() + m_cur, left);
    m_cur = 0;
    m_max = left;
    if (nNeeded > m_buf.size())
        m_buf.resize(nNeeded);
    while (m_max < nNeeded) {
        UINT n = m_pFile->Read(m_buf.data() + m_max, (UINT)m_buf.size() - m_max);
        if (n == 0)
            break;
        m_max += n;
    }
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_pFile ? (LPCTSTR)m_pFile->GetFilePath() : NULL);
    BYTE* out = (BYTE*)lpBuf;
    UINT done = 0;
    while (done < nMax) {
        if (m_cur == m_max) {
            if (nMax - done >= m_buf.size()) {  // large reads go straight to the file
                UINT n = m_pFile->Read(out + done, nMax - done);
                done += n;
                break;
            }
            FillBuffer(1);
            if (m_cur == m_max)
                break;
        }
        UINT n = m_max - m_cur;
        if (n > nMax - done)
            n = nMax - done;
        std::memcpy(out + done, m_buf.data() + m_cur, n);
        m_cur += n;
        done += n;
    }
    return done;
}

void CArchive::ReadExact(void* lpBuf, UINT nCount)
{
    if (Read(lpBuf, nCount) != nCount)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile ? (LPCTSTR)m_pFile->GetFilePath() : NULL);
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly, m_pFile ? (LPCTSTR)m_pFile->GetFilePath() : NULL);
    const BYTE* in = (const BYTE*)lpBuf;
    if (nMax >= m_buf.size()) {
        FlushBuffer();
        m_pFile->Write(in, nMax);
        return;
    }
    if (m_max + nMax > m_buf.size())
        FlushBuffer();
    std::memcpy(m_buf.data() + m_max, in, nMax);
    m_max += nMax;
    m_cur = m_max;
}

namespace {
template <class T> void PutLE(CArchive& ar, T v)
{
    BYTE b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); i++)
        b[i] = (BYTE)(v >> (8 * i));
    ar.Write(b, sizeof b);
}
template <class T> T GetLE(CArchive& ar)
{
    BYTE b[sizeof(T)];
    ar.ReadExact(b, sizeof b);
    T v = 0;
    for (size_t i = 0; i < sizeof(T); i++)
        v |= (T)((T)b[i] << (8 * i));
    return v;
}
} // namespace

CArchive& CArchive::operator<<(BYTE by) { PutLE<BYTE>(*this, by); return *this; }
CArchive& CArchive::operator<<(WORD w) { PutLE<WORD>(*this, w); return *this; }
CArchive& CArchive::operator<<(DWORD dw) { PutLE<DWORD>(*this, dw); return *this; }
CArchive& CArchive::operator<<(float f)
{
    DWORD d;
    std::memcpy(&d, &f, 4);
    return *this << d;
}
CArchive& CArchive::operator<<(double d)
{
    uint64_t q;
    std::memcpy(&q, &d, 8);
    PutLE<uint64_t>(*this, q);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& by) { by = GetLE<BYTE>(*this); return *this; }
CArchive& CArchive::operator>>(WORD& w) { w = GetLE<WORD>(*this); return *this; }
CArchive& CArchive::operator>>(DWORD& dw) { dw = GetLE<DWORD>(*this); return *this; }
CArchive& CArchive::operator>>(float& f)
{
    DWORD d = GetLE<DWORD>(*this);
    std::memcpy(&f, &d, 4);
    return *this;
}
CArchive& CArchive::operator>>(double& d)
{
    uint64_t q = GetLE<uint64_t>(*this);
    std::memcpy(&d, &q, 8);
    return *this;
}

// Strings: length as a byte below 255, else 0xFF and a word below 0xFFFF, else 0xFF, 0xFFFF and
// a double word; then the characters without a terminating zero.
CArchive& CArchive::operator<<(const CString& s)
{
    DWORD n = (DWORD)s.GetLength();
    if (n < 0xFF) {
        *this << (BYTE)n;
    } else if (n < 0xFFFE) {
        *this << (BYTE)0xFF << (WORD)n;
    } else {
        *this << (BYTE)0xFF << (WORD)0xFFFF << n;
    }
    Write((LPCTSTR)s, n);
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    BYTE b;
    *this >> b;
    DWORD n = b;
    if (b == 0xFF) {
        WORD w;
        *this >> w;
        n = w;
        if (w == 0xFFFF)
            *this >> n;
    }
    // Read in steps so a damaged length cannot ask for a huge block before the data runs out.
    std::string text;
    const DWORD step = 65536;
    while (text.size() < n) {
        DWORD k = n - (DWORD)text.size();
        if (k > step)
            k = step;
        size_t at = text.size();
        text.resize(at + k);
        ReadExact(text.data() + at, k);
    }
    s = CString(text);
    return *this;
}

DWORD CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD n;
    *this >> n;
    return n;
}

void CArchive::WriteCount(DWORD dwCount)
{
    if (dwCount < 0xFFFF) {
        *this << (WORD)dwCount;
    } else {
        *this << (WORD)0xFFFF << dwCount;
    }
}

BOOL CArchive::ReadString(CString& rString)
{
    std::string line;
    BYTE c;
    bool any = false;
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        line += (char)c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(line);
    return any;
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        return NULL;
    UINT n = 0;
    BYTE c;
    bool any = false;
    while (n + 1 < nMax && Read(&c, 1) == 1) {
        any = true;
        if (c == '\r')
            continue;
        lpsz[n++] = (char)c;
        if (c == '\n')
            break;
    }
    lpsz[n] = '\0';
    return any ? lpsz : NULL;
}
