// Windows-style kernel services of the platform layer: files, paths, memory, time,
// private-profile (INI) files, modules and resources, and the C run-time extensions the code uses.
#pragma once
#include "platform/wintypes.h"
#include <cstring>
#include <ctime>
#include <string>

// ---------------------------------------------------------------- errors
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
DWORD NXErrnoToWin32(int err);

// ---------------------------------------------------------------- paths
// Turns a path written the Windows way into a Linux one: '\' becomes '/', and each component
// that does not exist as spelled is looked up without regard to case in its folder (the first
// match in name order wins). Components that match nothing are kept as spelled, so the result
// also names files about to be created.
std::string NXResolvePath(const char* lpszPath);
// The folder that bare INI names live in: $XDG_CONFIG_HOME/nimbolux (default ~/.config/nimbolux).
std::string NXConfigFolder();

// ---------------------------------------------------------------- low-level files (16-bit style)
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000
#define OFS_MAXPATHNAME 128

typedef struct _OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;   // Win32 error code of a failure
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[OFS_MAXPATHNAME];  // the resolved path (cut to fit)
} OFSTRUCT, *LPOFSTRUCT, *POFSTRUCT;

// OF_EXIST opens and closes the file and returns a value other than HFILE_ERROR when it could be
// opened; OF_DELETE deletes it; OF_PARSE only fills in the path; otherwise it opens like _lopen.
HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle);

HFILE _lopen(LPCSTR lpPathName, int iReadWrite);   // HFILE_ERROR on failure
HFILE _lcreat(LPCSTR lpPathName, int iAttribute);  // creates or truncates, opens read/write
UINT _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);        // bytes read, or HFILE_ERROR
UINT _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes);       // bytes written, or HFILE_ERROR
LONG _llseek(HFILE hFile, LONG lOffset, int iOrigin);          // new position, or HFILE_ERROR
HFILE _lclose(HFILE hFile);                                    // 0, or HFILE_ERROR

// ---------------------------------------------------------------- Win32 files
#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                  LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                  DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);  // INVALID_HANDLE_VALUE on failure
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LPLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL CloseHandle(HANDLE hObject);
BOOL DeleteFile(LPCSTR lpFileName);
BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
DWORD GetFileAttributes(LPCSTR lpFileName);   // INVALID_FILE_ATTRIBUTES when missing
BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer);          // ends with '/'
UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectory(LPCSTR lpPathName);

// Buffer-filling calls return the length copied without the terminating zero, or, when the buffer
// is too small, the size needed including it (Win32 convention).

typedef struct _WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATA, *LPWIN32_FIND_DATA;

// Patterns use '*' and '?' and match without regard to case.
HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

BOOL GetDiskFreeSpaceEx(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                        PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes);

// ---------------------------------------------------------------- kernel objects
// Base of the objects behind HANDLE values that CloseHandle releases. Other parts of the
// platform layer derive from it and register their objects with NXRegisterHandle.
class NXKernelObject {
public:
    virtual ~NXKernelObject() = default;
};
HANDLE NXRegisterHandle(NXKernelObject* pObject);       // the handle value (the object's address)
NXKernelObject* NXHandleObject(HANDLE h);                // NULL for handles not registered
template <class T> T* NXHandleAs(HANDLE h) { return dynamic_cast<T*>(NXHandleObject(h)); }

// ---------------------------------------------------------------- global memory
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_INVALID_HANDLE 0x8000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// A fixed block's handle is its address; a moveable block's handle stays the same while its
// memory may move. Blocks are always zero-filled when made or grown. Requests above 2 GB fail.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
LPVOID GlobalLock(HGLOBAL hMem);          // NULL for an invalid handle
BOOL GlobalUnlock(HGLOBAL hMem);          // TRUE while still locked
// NULL on failure, the old block untouched. The handle may change for a fixed block.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
HGLOBAL GlobalFree(HGLOBAL hMem);         // NULL on success, hMem when it is not a block
SIZE_T GlobalSize(HGLOBAL hMem);          // 0 for an invalid handle
HGLOBAL GlobalHandle(LPCVOID pMem);       // the block whose memory starts at pMem, or NULL
UINT GlobalFlags(HGLOBAL hMem);           // lock count in the low byte; GMEM_INVALID_HANDLE
#define LocalAlloc GlobalAlloc
#define LocalLock GlobalLock
#define LocalUnlock GlobalUnlock
#define LocalReAlloc GlobalReAlloc
#define LocalFree GlobalFree
#define LocalSize GlobalSize
#define LocalHandle GlobalHandle
#define GlobalAllocPtr(flags, cb) (GlobalLock(GlobalAlloc((flags), (cb))))
#define GlobalPtrHandle(lp) (GlobalHandle(lp))
#define GlobalLockPtr(lp) (GlobalLock(GlobalPtrHandle(lp)))
#define GlobalUnlockPtr(lp) (GlobalUnlock(GlobalPtrHandle(lp)))
#define GlobalFreePtr(lp) (GlobalUnlockPtr(lp), GlobalFree(GlobalPtrHandle(lp)))

// ---------------------------------------------------------------- time
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

#define TIME_ZONE_ID_INVALID ((DWORD)0xFFFFFFFF)
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

typedef struct _TIME_ZONE_INFORMATION {
    LONG Bias;           // minutes: UTC = local time + Bias
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;  // wYear 0; wDay = week of the month (5 = last); zero when no DST
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;   // usually -60
} TIME_ZONE_INFORMATION, *PTIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;

// The C run-time's time-zone globals under their Windows names (seconds west of UTC, DST flag).
#define _tzset tzset
#define _timezone timezone
#define _daylight daylight
#define _tzname tzname

DWORD GetTickCount();                     // milliseconds since an arbitrary start, wraps at 2^32
ULONGLONG GetTickCount64();
void Sleep(DWORD dwMilliseconds);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
// The rules of the current year from the C library's time-zone database (TZ or /etc/localtime).
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);

// ---------------------------------------------------------------- private-profile files
// Win32 semantics: a missing file, section or key gives the default (NULL default = "", trailing
// blanks removed); section and key names match without regard to case; values are text with
// surrounding blanks (and one pair of matching quotes) removed; the result is truncated to
// nSize-1 characters and the count copied is returned. A bare file name ("TOLVAR.INI") lives in
// NXConfigFolder(); a path is taken as given (through NXResolvePath). Writing creates the folder,
// file and section; a NULL value deletes the key, a NULL key deletes the section. NULL section or
// key when reading lists the section or key names, each ended by a zero, with a final zero.
DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                              DWORD nSize, LPCSTR lpFileName);
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
// WIN.INI, kept in NXConfigFolder() like the others.

// ---------------------------------------------------------------- modules and resources
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// GetModuleFileName(NULL or the program's module) gives the program's real path (/proc/self/exe).
DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
HMODULE GetModuleHandle(LPCSTR lpModuleName);  // NULL name: the program's own module
// "X.dll" loads the resource bundle "X.nxr" beside the program (see core_resources.h).
HINSTANCE LoadLibrary(LPCSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);

// Strings are Windows-1252. Copies at most nBufferMax-1 characters; 0 (and an empty buffer) when
// the string is missing.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax);
HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);  // read-only data, needs no freeing
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);

// The module resources are taken from: the program's own unless a localised bundle was set.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);

#define ZeroMemory(dest, len) memset((dest), 0, (len))
#define FillMemory(dest, len, fill) memset((dest), (fill), (len))
#define CopyMemory(dest, src, len) memcpy((dest), (src), (len))
#define MoveMemory(dest, src, len) memmove((dest), (src), (len))
#define hmemcpy(dest, src, len) memmove((dest), (src), (len))

// ---------------------------------------------------------------- miscellaneous kernel calls
int MulDiv(int nNumber, int nNumerator, int nDenominator);  // rounded; -1 when nDenominator is 0

// ---------------------------------------------------------------- string calls (Windows-1252)
LPSTR lstrcpyn(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);  // copies iMaxLength-1 and a zero
int lstrcmpi(LPCSTR lpString1, LPCSTR lpString2);
// printf-style without floating point, at most 1024 characters, C locale.
int wsprintf(LPSTR lpOut, LPCSTR lpFmt, ...) __attribute__((format(printf, 2, 3)));
LPSTR CharUpper(LPSTR lpsz);
DWORD CharUpperBuff(LPSTR lpsz, DWORD cchLength);
BOOL IsCharAlpha(CHAR ch);
BOOL IsCharAlphaNumeric(CHAR ch);

// ---------------------------------------------------------------- C run-time extensions
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
#define stricmp _stricmp
#define strnicmp _strnicmp
#define _strcmpi _stricmp
char* _itoa(int value, char* buffer, int radix);
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
