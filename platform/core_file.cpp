// CFile, CStdioFile, CMemFile and the file and archive exceptions.
#include "platform/afxfile.h"
#include "platform/core_regularfile.h"
#include "platform/winkernel.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

// ---------------------------------------------------------------- exceptions
int CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EEXIST: return accessDenied;
    case EROFS: return kNXFileOnReadOnlySystem;
    case EISDIR:
    case ENXIO:
    case ENODEV: return kNXFileNotRegular;
    case EBADF: return invalidFile;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case EFBIG: return kNXFileTooLarge;
    case EIO: return hardIO;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    default: return generic;
    }
}

int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL: return diskFull;
    case kNXErrorNotRegularFile: return kNXFileNotRegular;
    case kNXErrorFileTooLarge: return kNXFileTooLarge;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT: return hardIO;
    default: return generic;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    throw new CFileException(ErrnoToException(nErrno), (LONG)NXErrnoToWin32(nErrno), lpszFileName);
}

void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

// Copies the message for `cause` out of `kText` (the generic one for a cause
// out of range), with %1 standing for the file's name, into `out`.
template <int N>
static BOOL PutMessage(const char* const (&kText)[N], int cause, int generic, const CString& fileName,
                       LPTSTR out, UINT nMax, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!out || nMax == 0)
        return FALSE;
    CString text(kText[cause >= 0 && cause < N ? cause : generic]);
    text.Replace("%1", fileName.IsEmpty() ? "an unnamed file" : (LPCTSTR)fileName);
    lstrcpyn(out, text, (int)nMax);
    return TRUE;
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    static const char* const kText[] = {
        "No error occurred.",
        "An unspecified error occurred while accessing %1.",
        "%1 was not found.",
        "%1 contains an invalid path.",
        "%1 could not be opened because there are too many open files.",
        "Access to %1 was denied.",
        "An invalid file handle was associated with %1.",
        "%1 could not be removed because it is the current directory.",
        "%1 could not be created because the directory is full.",
        "Seek failed on %1.",
        "A hardware I/O error was reported while accessing %1.",
        "A sharing violation occurred while accessing %1.",
        "A locking violation occurred while accessing %1.",
        "Disk full while accessing %1.",
        "An attempt was made to access %1 past its end.",
        // The program's own: a folder, pipe or device where a file was asked for, a file
        // past a size limit, and a file system mounted read-only, are not "access denied"
        // or "disk full".
        "%1 is not a regular file.",
        "%1 is too large.",
        "%1 is on a file system that is mounted read-only.",
    };
    static_assert(kNXFileNotRegular == endOfFile + 1 && kNXFileTooLarge == endOfFile + 2 &&
                  kNXFileOnReadOnlySystem == endOfFile + 3);
    static_assert(sizeof kText / sizeof kText[0] == kNXFileOnReadOnlySystem + 1);
    return PutMessage(kText, m_cause, generic, m_strFileName, lpszError, nMaxError, pnHelpContext);
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    static const char* const kText[] = {
        "No error occurred.",
        "An unexpected error occurred while reading %1.",
        "An attempt was made to write to the reading %1.",
        "An unexpected file format was found in %1.",
        "An attempt was made to read from the writing %1.",
        "%1 contains incorrect or unexpected data.",
        "%1 contains an unexpected object.",
        "%1 contains an incorrect schema.",
    };
    static_assert(sizeof kText / sizeof kText[0] == badSchema + 1);
    return PutMessage(kText, m_cause, generic, m_strFileName, lpszError, nMaxError, pnHelpContext);
}

// ---------------------------------------------------------------- CFile
CFile::CFile() : m_hFile((UINT)hFileNull), m_bCloseOnDelete(FALSE) {}

CFile::CFile(int hFile) : m_hFile((UINT)hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile((UINT)hFileNull), m_bCloseOnDelete(FALSE)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    if (IsOpen() && m_bCloseOnDelete)
        Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (IsOpen())
        Abort();
    m_strFileName = lpszFileName;
    if (!lpszFileName || !*lpszFileName) {
        if (pError) {
            pError->m_cause = CFileException::badPath;
            pError->m_lOsError = ERROR_INVALID_NAME;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    int flags;
    switch (nOpenFlags & 3) {
    case modeWrite: flags = O_WRONLY; break;
    case modeReadWrite: flags = O_RDWR; break;
    default: flags = O_RDONLY; break;
    }
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(nOpenFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    std::string path = NXResolvePath(lpszFileName);
    int fd = NXOpenRegularFile(path, flags);
    int err = errno;
    if (fd < 0) {
        if (pError) {
            pError->m_cause = CFileException::ErrnoToException(err);
            pError->m_lOsError = (LONG)NXErrnoToWin32(err);
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = (UINT)fd;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

void CFile::CheckOpen() const
{
    if (!IsOpen())
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    CheckOpen();
    if (nCount == 0)
        return 0;
    size_t done = 0;
    while (done < nCount) {
        ssize_t n = ::read((int)m_hFile, (char*)lpBuf + done, nCount - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            CFileException::ThrowErrno(errno, m_strFileName);
        if (n == 0)
            break;
        done += (size_t)n;
    }
    return (UINT)done;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    CheckOpen();
    size_t done = 0;
    while (done < nCount) {
        ssize_t n = ::write((int)m_hFile, (const char*)lpBuf + done, nCount - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            CFileException::ThrowErrno(errno, m_strFileName);
        if (n == 0)
            AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
        done += (size_t)n;
    }
}

LONG CFile::Seek(LONG lOff, UINT nFrom)
{
    CheckOpen();
    int whence = nFrom == current ? SEEK_CUR : (nFrom == end ? SEEK_END : SEEK_SET);
    off_t r = ::lseek((int)m_hFile, lOff, whence);
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
    if (r > LONG_MAX)
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    return (LONG)r;
}

void CFile::SeekToBegin() { Seek(0, begin); }

DWORD CFile::GetLength() const
{
    CheckOpen();
    struct stat st;
    if (::fstat((int)m_hFile, &st) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    return (DWORD)st.st_size;
}

DWORD CFile::GetPosition() const
{
    CheckOpen();
    off_t r = ::lseek((int)m_hFile, 0, SEEK_CUR);
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
    return (DWORD)r;
}

void CFile::SetLength(DWORD dwNewLen)
{
    CheckOpen();
    if (::ftruncate((int)m_hFile, (off_t)dwNewLen) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Flush()
{
    if (!IsOpen())
        return;
    if (::fsync((int)m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Close()
{
    if (!IsOpen())
        return;
    int fd = (int)m_hFile;
    m_hFile = (UINT)hFileNull;
    m_bCloseOnDelete = FALSE;
    if (::close(fd) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Abort()
{
    if (IsOpen())
        ::close((int)m_hFile);
    m_hFile = (UINT)hFileNull;
    m_bCloseOnDelete = FALSE;
}

CFile* CFile::Duplicate() const
{
    CheckOpen();
    int fd = ::dup((int)m_hFile);
    if (fd < 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    CFile* f = new CFile(fd);
    f->m_bCloseOnDelete = TRUE;
    f->m_strFileName = m_strFileName;
    return f;
}

CString CFile::GetFilePath() const { return m_strFileName; }

CString CFile::GetFileName() const
{
    int cut = -1;
    for (int i = 0; i < m_strFileName.GetLength(); i++)
        if (m_strFileName[i] == '\\' || m_strFileName[i] == '/' || m_strFileName[i] == ':')
            cut = i;
    return m_strFileName.Mid(cut + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    std::memset(rStatus.m_szFullName, 0, sizeof rStatus.m_szFullName);
    if (!lpszFileName)
        return FALSE;
    std::string path = NXResolvePath(lpszFileName);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return FALSE;
    rStatus.m_ctime = CTime(st.st_ctime);
    rStatus.m_mtime = CTime(st.st_mtime);
    rStatus.m_atime = CTime(st.st_atime);
    rStatus.m_size = st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : (LONG)st.st_size;
    DWORD a = GetFileAttributes(lpszFileName);
    rStatus.m_attribute = a == INVALID_FILE_ATTRIBUTES ? 0 : (BYTE)(a & 0x3F);
    rStatus.m_padding = 0;
    size_t n = std::min(path.size(), sizeof rStatus.m_szFullName - 1);
    std::memcpy(rStatus.m_szFullName, path.data(), n);
    return TRUE;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    if (!IsOpen() || m_strFileName.IsEmpty())
        return FALSE;
    return GetStatus(m_strFileName, rStatus);
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    if (!DeleteFile(lpszFileName))
        CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
}

// ---------------------------------------------------------------- CStdioFile
BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    std::string line;
    bool any = false;
    char c;
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(line);
    return any;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        return NULL;
    UINT n = 0;
    char c;
    bool any = false;
    while (n + 1 < nMax && Read(&c, 1) == 1) {
        any = true;
        if (c == '\r')
            continue;
        lpsz[n++] = c;
        if (c == '\n')
            break;
    }
    lpsz[n] = '\0';
    return any ? lpsz : NULL;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (lpsz)
        Write(lpsz, (UINT)std::strlen(lpsz));
}

// ---------------------------------------------------------------- CMemFile
CMemFile::CMemFile(UINT) { m_hFile = 0; }

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT)
{
    m_hFile = 0;
    if (lpBuffer && nBufferSize)
        m_data.assign(lpBuffer, lpBuffer + nBufferSize);
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (m_pos >= m_data.size())
        return 0;
    UINT n = (UINT)std::min<size_t>(nCount, m_data.size() - m_pos);
    std::memcpy(lpBuf, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if ((uint64_t)m_pos + nCount > 0x7FFFFFFF)
        AfxThrowFileException(kNXFileTooLarge, kNXErrorFileTooLarge, m_strFileName);
    if (m_pos + nCount > m_data.size())
        m_data.resize(m_pos + nCount);
    if (nCount)
        std::memcpy(m_data.data() + m_pos, lpBuf, nCount);
    m_pos += nCount;
}

LONG CMemFile::Seek(LONG lOff, UINT nFrom)
{
    int64_t base = nFrom == current ? m_pos : (nFrom == end ? (int64_t)m_data.size() : 0);
    int64_t p = base + lOff;
    if (p < 0 || p > 0x7FFFFFFF)
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
    m_pos = (DWORD)p;
    return (LONG)p;
}

void CMemFile::SetLength(DWORD dwNewLen)
{
    m_data.resize(dwNewLen);
    if (m_pos > dwNewLen)
        m_pos = dwNewLen;
}

CFile* CMemFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}

std::vector<BYTE> CMemFile::Detach()
{
    std::vector<BYTE> out;
    out.swap(m_data);
    m_pos = 0;
    return out;
}
