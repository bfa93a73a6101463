// Files and archives of the class library: CFile, CStdioFile, CMemFile, CArchive and their exceptions.
#pragma once
#include "platform/wintypes.h"
#include "platform/core_object.h"
#include "platform/afxstr.h"
#include "platform/core_time.h"
#include <vector>

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    explicit CFileException(int cause = CFileException::none, LONG lOsError = -1, LPCTSTR lpszArchiveName = NULL)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) override;

    static int ErrnoToException(int nErrno);
    static int OsErrorToException(LONG lOsError);  // Win32 error code (GetLastError)
    [[noreturn]] static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = NULL);
    [[noreturn]] static void ThrowErrno(int nErrno, LPCTSTR lpszFileName = NULL);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = CArchiveException::none, LPCTSTR lpszArchiveName = NULL)
        : m_cause(cause), m_strFileName(lpszArchiveName) {}
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = NULL);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = NULL);

struct CFileStatus {
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    LONG m_size;
    BYTE m_attribute;  // CFile::Attribute bits
    BYTE m_padding;
    char m_szFullName[_MAX_PATH];
};

// A file on disk. Names go through NXResolvePath (backslashes, case-insensitive components).
// Failures throw CFileException*, except Open, which reports through its return value.
class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = (int)0x8000
    };
    enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
    enum { hFileNull = -1 };

    CFile();
    explicit CFile(int hFile);             // takes over an open descriptor
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);  // throws on failure
    ~CFile() override;                     // closes without throwing

    // FALSE on failure, with the cause in *pError when given.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL);
    virtual UINT Read(void* lpBuf, UINT nCount);   // bytes read; fewer at the end of the file
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual LONG Seek(LONG lOff, UINT nFrom);      // new position
    void SeekToBegin();
    virtual DWORD GetLength() const;
    virtual DWORD GetPosition() const;
    virtual void SetLength(DWORD dwNewLen);
    virtual void Flush();
    virtual void Close();
    virtual void Abort();                  // closes and ignores errors
    virtual CFile* Duplicate() const;
    virtual CString GetFileName() const;   // name with extension, no folder
    virtual CString GetFileTitle() const;  // name without extension
    virtual CString GetFilePath() const;   // as given to Open
    BOOL IsOpen() const { return m_hFile != (UINT)hFileNull; }

    // FALSE when the file does not exist.
    static BOOL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
    BOOL GetStatus(CFileStatus& rStatus) const;
    static void Remove(LPCTSTR lpszFileName);

    UINT m_hFile;  // POSIX descriptor, or hFileNull

protected:
    void CheckOpen() const;
    BOOL m_bCloseOnDelete;
    CString m_strFileName;
};

// A text file read and written line by line; "\r\n" and "\n" both end a line when reading.
class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CFile(lpszFileName, nOpenFlags) {}
    // Reads one line without its end; FALSE at the end of the file when nothing was read.
    virtual BOOL ReadString(CString& rString);
    // Reads up to nMax-1 characters, keeping a '\n' that ends the line; NULL at the end of the file.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    virtual void WriteString(LPCTSTR lpsz);  // written as given ("\n" stays "\n")
};

// A file in memory that grows as it is written.
class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);  // copies the buffer
    ~CMemFile() override = default;

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    LONG Seek(LONG lOff, UINT nFrom) override;
    DWORD GetLength() const override { return (DWORD)m_data.size(); }
    DWORD GetPosition() const override { return m_pos; }
    void SetLength(DWORD dwNewLen) override;
    void Flush() override {}
    void Close() override { m_data.clear(); m_pos = 0; }
    void Abort() override { Close(); }
    CFile* Duplicate() const override;
    const BYTE* Data() const { return m_data.data(); }
    // Hands the contents over and empties the file.
    std::vector<BYTE> Detach();

private:
    std::vector<BYTE> m_data;
    DWORD m_pos = 0;
};

// A buffered, little-endian stream of values over a CFile. A short read by the >> operators
// throws CArchiveException::endOfFile; Read itself returns what it could read.
class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = NULL);
    ~CArchive();  // flushes a storing archive that was not closed; never throws
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    UINT Read(void* lpBuf, UINT nMax);
    void ReadExact(void* lpBuf, UINT nCount);  // throws endOfFile when fewer bytes remain
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();  // flushes a storing archive, gives unread bytes back to a loading one
    void Abort();

    BOOL ReadString(CString& rString);
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);

    DWORD ReadCount();
    void WriteCount(DWORD dwCount);

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(char ch) { return *this << (BYTE)ch; }
    CArchive& operator<<(WORD w);
    CArchive& operator<<(short n) { return *this << (WORD)n; }
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(int n) { return *this << (DWORD)n; }  // also LONG
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(LPCTSTR s) { return *this << CString(s); }
    CArchive& operator<<(bool b) = delete;

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(char& ch) { return *this >> (BYTE&)ch; }
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(short& n) { return *this >> (WORD&)n; }
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(int& n) { return *this >> (DWORD&)n; }
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(CString& s);

    CObject* m_pDocument = NULL;  // the document being read or written, when there is one

private:
    void FillBuffer(UINT nNeeded);
    void FlushBuffer();

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buf;
    UINT m_cur = 0;    // next byte in the buffer
    UINT m_max = 0;    // end of valid bytes (loading) / of written bytes (storing)
    BOOL m_bClosed = FALSE;
};
