// Frame Work: the portability layer of free FW_ functions (files, memory
// blocks, rectangles and regions, value reads, length-prefixed strings, text
// helpers, colour models, word wrap, character sets, launching programs and
// documents, the assertion box).
#pragma once
#include "platform/wintypes.h"
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- files
// A file handle; FW_INVALID_FILE ((void*)-1) means "not open".
typedef HANDLE FWFile;
#define FW_INVALID_FILE INVALID_HANDLE_VALUE

// mode & 3: 0 read, 1 write, 2 read and write, 3 neither.
FWFile FW_FileOpen(const char* path, int mode);
FWFile FW_FileCreate(const char* path);
int FW_FileClose(FWFile file);
long FW_FileRead(FWFile file, long count, void* buffer);
long FW_FileWrite(FWFile file, long count, const void* buffer);
// origin 1: from the current position, 2: from the end, else from the start.
long FW_FileSeek(FWFile file, int origin, long offset);
long FW_FileTell(FWFile file);
long FW_FileSize(FWFile file);
int FW_FileDelete(const char* path);
// Converts a Mac-style path (":MEDIA:x") in the buffer; when the file exists,
// the buffer receives the converted path and the result is non-zero.
int FW_MacPathExists(char* path);
// Turns a program path ('\' or '/' separators, any letter case for existing
// entries) into the name of the file on this system.
void FW_NativePath(const char* path, char* out, size_t outSize);

// ---------------------------------------------------------------- memory
// Blocks: zero-filled, handed out as pointers; only pointers returned by the
// block functions may be given back.
void* FW_BlockAlloc(size_t size);
// Resizes the block (it may move; added bytes are zeroed). Null when it cannot
// grow: the old pointer then stays valid with its contents.
void* FW_BlockResize(void* block, size_t newSize);
void FW_BlockFree(void* block);
size_t FW_BlockSize(const void* block);

// Handles: zero-filled blocks locked around each use.
typedef HGLOBAL FWHandle;
FWHandle FW_HandleAlloc(size_t size);
// Null on failure; the old handle then stays valid.
FWHandle FW_HandleResize(FWHandle handle, size_t newSize);
void* FW_HandleLock(FWHandle handle);
void FW_HandleUnlock(FWHandle handle);
void FW_HandleFree(FWHandle handle);
void FW_HandlePurgeable(FWHandle handle);
void FW_HandleMoveable(FWHandle handle);
size_t FW_HandleSize(FWHandle handle);

void FW_MemFill(void* buffer, int byte, size_t length);
int FW_MemEqual(const void* a, const void* b, size_t length);

// ---------------------------------------------------------------- rectangles
// left, top, right, bottom; right and bottom are exclusive.
struct FWRect {
    int32_t left, top, right, bottom;
};

void FW_RectSet(FWRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void FW_RectOffset(FWRect* r, int32_t dx, int32_t dy);
int FW_RectContains(const FWRect* r, int32_t x, int32_t y);
int FW_RectIntersect(const FWRect* a, const FWRect* b, FWRect* out);
int FW_RectUnion(const FWRect* a, const FWRect* b, FWRect* out);
// Centres in the frame the largest rectangle of the shape's aspect ratio.
void FW_RectFit(const FWRect* shape, const FWRect* frame, FWRect* out);

// Regions (platform region handles).
typedef HRGN FWRegion;
FWRegion FW_RegionNew();
FWRegion FW_RegionFromRect(const FWRect* r);
FWRegion FW_RegionFromOval(const FWRect* r);
int FW_RegionContains(FWRegion region, int32_t x, int32_t y);
void FW_RegionDelete(FWRegion region);

// ---------------------------------------------------------------- values and text
int16_t FW_GetShort(const void* p, int bigEndian);
int32_t FW_GetLong(const void* p, int bigEndian);

void FW_PStrToCStr(char* buffer);
// Strings longer than 255 characters keep their first 255.
void FW_CStrToPStr(char* buffer);

void FW_TextToUpper(char* text, long length);
void FW_TextToLower(char* text, long length);
int FW_CharToUpper(int c);
int FW_CharToLower(int c);
int32_t FW_TextToInt(const char* text);
int32_t FW_TextToLong(const char* text);
int FW_TextCompare(const char* a, const char* b, int ignoreCase);
int FW_TextCompareN(const char* a, const char* b, long n, int ignoreCase);
int FW_IsAlpha(int c);
int FW_IsDigit(int c);

void FW_MacToAnsi(char* text, long length);
void FW_AnsiToMac(char* text, long length);

// Three 16-bit components (65535 = full). HSV keeps hue, saturation and
// value in red, green and blue; the hue is a fraction of a turn.
struct FWColor16 {
    uint16_t red, green, blue;
};
void FW_RGBToHSV(const FWColor16* rgb, FWColor16* hsv);
void FW_HSVToRGB(const FWColor16* hsv, FWColor16* rgb);

// Word wrap step over text[start..end] with a 256-entry width table.
// Returns 0 (everything fits or the line ends at the last CR), 1 (broken
// inside a word) or 2 (broken at a blank or a CR).
int FW_FindLineBreak(const char* text, long start, long end, const int* widths,
                     long* remainingWidth, long* outPos);

// ---------------------------------------------------------------- system
DWORD FW_Ticks();
DWORD FW_WaitTicks(DWORD milliseconds);
int FW_RandomRange(int lo, int hi);
short FW_KeyDown(int virtualKey);

// Starts the program with the blank-separated arguments (double quotes group
// words); nothing goes through a shell. 1 when it started, else 0.
int FW_RunProgram(const char* program, const char* arguments);

typedef int (*FWResolver)(const char* name, char* buffer);
void FW_SetResolver(FWResolver resolver);
int FW_CallResolver(const char* name, char* buffer);

// Folders under which documents may be opened with their program. Paths
// outside them are refused. count 0 clears the list.
void FW_SetDataRoots(const char* const* roots, int count);
// Whether the file lies under one of the data roots.
int FW_IsUnderDataRoot(const char* path);
// The program that opens documents with their registered program
// ("xdg-open" unless set otherwise).
void FW_SetOpener(const char* program);
int FW_OpenWithApp(const char* documentName);

// Draw a picture (FWPicture) or a picture file (FWPictureFile) of framework/picturefile.h
// into a device context: 1 when drawn, 0 otherwise.
int FW_DrawPicture(void* dc, void* picture, int x, int y, int width, int height, int srcX, int srcY);
int FW_DrawPictureFile(void* dc, void* pictureFile, int x, int y, int width, int height, int srcX,
                       int srcY);

// Shows the formatted message (at most 511 characters) in a task-modal box
// captioned "Frame Work Assertion", then goes on.
void FW_Assert(const char* format, int a1 = 0, int a2 = 0, int a3 = 0);

// ---------------------------------------------------------------- media paths
// The resolver from virtual data paths ("CATALOGS:STARS.DAT") to file names,
// installed by the application; without one a path is used as it stands.
typedef const char* (*FWMediaResolver)(const char* virtualPath);
void FW_SetMediaResolver(FWMediaResolver resolver);
FWMediaResolver FW_GetMediaResolver();
const char* FW_ResolveMediaPath(const char* virtualPath);
