// Basic Windows-style types, handles and macros of the platform layer.
#pragma once
#include <cstdint>
#include <cstddef>

// Maps Windows-style scalar names onto standard C++ types, so that code written against that API
// keeps its integer widths on other platforms. Handles are pointers to structs that are declared
// but not defined here, so users can pass them around but not look inside. The macros at the end
// pack colours, message parameters and resource ids into single integers and take them apart
// again, and both directions must agree on the bit layout.
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
// Fixed at 32 bits because the native long is 64 bits wide on many 64-bit systems, which would
// change the layout of RECT, POINT and LARGE_INTEGER.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int INT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef char TCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t __int64;
typedef uint64_t DWORDLONG;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t DWORD_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef const char* LPCTSTR;
typedef char* LPTSTR;
typedef void* LPVOID;
typedef void* PVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef BOOL* LPBOOL;
typedef int* LPINT;
// Pointer-sized, so a message can carry a handle or an address; keeping one in a DWORD or LONG
// would drop its upper half on a 64-bit build.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;
typedef WORD ATOM;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

#define CALLBACK
#define WINAPI
#define APIENTRY
#define PASCAL
#define FAR
#define NEAR
#define AFXAPI
#define AFX_CDECL
#define CONST const
#define VOID void

#define MAX_PATH 260
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Handles are opaque pointers to the platform layer's own objects.
// The window-manager and drawing objects are defined by the GUI half of the layer.
struct NXWindowHandle;
struct NXDCHandle;
struct NXBitmapHandle;
struct NXPaletteHandle;
struct NXFontHandle;
struct NXPenHandle;
struct NXBrushHandle;
struct NXRegionHandle;
struct NXMenuHandle;
struct NXIconHandle;
struct NXAccelHandle;
struct NXModule;        // a resource module: the program's own, or a localised bundle
struct NXResourceInfo;  // one resource found in a module

// Being void*, this accepts any of the typed handles below without a cast, so the compiler cannot
// catch a wrong kind here as it does between, say, HPEN and HBRUSH.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
typedef void* HGDIOBJ;
typedef HANDLE HGLOBAL;    // a global memory block (see GlobalAlloc)
typedef HANDLE HLOCAL;
typedef NXWindowHandle* HWND;
typedef NXDCHandle* HDC;
typedef NXBitmapHandle* HBITMAP;
typedef NXPaletteHandle* HPALETTE;
typedef NXFontHandle* HFONT;
typedef NXPenHandle* HPEN;
typedef NXBrushHandle* HBRUSH;
typedef NXRegionHandle* HRGN;
typedef NXMenuHandle* HMENU;
typedef NXIconHandle* HICON;
typedef HICON HCURSOR;
typedef NXAccelHandle* HACCEL;
typedef NXModule* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef NXResourceInfo* HRSRC;
typedef int HFILE;
typedef size_t SIZE_T;
// Always a 16-bit unit, and a type distinct from wchar_t, so matching literals are written u"..."
// and not L"...".
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

// Not null, so a plain null test does not detect it.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define HFILE_ERROR ((HFILE)-1)

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINTS {
    SHORT x;
    SHORT y;
} POINTS;

// LowPart comes first to overlay the low half of QuadPart on little-endian machines: a QuadPart of
// 0x100000002 shows LowPart 2 and HighPart 1.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

// Red sits in the lowest byte: RGB(255, 128, 0) gives 0x000080FF.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD)(b)) & 0xffff))) << 16))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD)(b)) & 0xff))) << 8))
// The DWORD step stops sign extension: MAKELONG(0, 0x8000) is negative, and widening it directly
// would fill the upper 32 bits with ones.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
#define LOWORD(l) ((WORD)(((DWORD)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD)(w)) >> 8) & 0xff))

#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
// True for null as well, so test for null first where that matters.
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)

#define UNUSED_ALWAYS(x) ((void)(x))
#define UNREFERENCED_PARAMETER(x) ((void)(x))
