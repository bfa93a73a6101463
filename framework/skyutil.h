// Small services shared by the sky scene, the views, the command language and
// several dialogs: scaled fonts, the pen of sky lines, the 5-6-5-to-palette
// table, remembered folders, the media services, the object-name hash,
// statement splitting, spectral types, free disk space and shade maps.
#pragma once
#include "framework/fw.h"
#include "platform/cpukernels.h"

#include <cstdint>
#include <vector>

class CDC;
class CFont;
class CPen;
class CPalette;
class CPtrArray;

// ---------------------------------------------------------------- scaled fonts
// Creates into the font (deleting the one it held) a font of the given height
// and width (tenths of a point; width 0: the face's own), weight, italic flag,
// pitch and family and face, in the character set of string 3194. 1 when the
// font was created, else 0.
int CreateScaledFont(CFont* font, int height, int width, int weight, int italic, int pitchAndFamily,
                     const char* face);
// A new solid pen for sky lines: 1 pixel in the colour; on a printer 3 units
// wide, black on printers of fewer than 3 colours. The caller deletes it.
CPen* CreateLinePen(CDC* dc, int red, int green, int blue);
// The character height (negative: em height in pixels) of a font of the
// given size in tenths of a point on the 120-pixels-per-inch screen.
int ScaledFontHeight(int tenthsOfPoint);
// The character width of a font whose size in tenths of a point gives both
// height and width, for a font of that height measuring avgCharWidth pixels.
int ScaledFontWidth(int heightTenths, int widthTenths, int avgCharWidth);

// ---------------------------------------------------------------- palette table
// One palette index per 16-bit 5-6-5 colour (65536 bytes from FW_BlockAlloc).
extern BYTE* g_PaletteIndexTable;
// Fills table[65536] with the nearest of count palette colours (0x00BBGGRR)
// for every 5-6-5 value; entry 0xFFFF holds the nearest of white. Nearest is
// the smallest sum of squared component differences, the lowest index on a tie.
void FillPaletteIndexTable(BYTE* table, const COLORREF* colours, int count);
// The form filling the table takes: Avx2 or Plain (the processor's base instructions);
// Best (the default) is the fastest this processor runs. Both fill the same table.
extern NXKernel g_paletteTableKernel;
// Fills g_PaletteIndexTable from the palette colours once per run (allocating
// the table when the sky start-up has not).
void BuildPaletteIndexTableFromColours(const COLORREF* colours, int count);
bool PaletteIndexTableFilled();
// Fills g_PaletteIndexTable from the palette once per run; the palette is remembered.
void BuildPaletteIndexTable(CPalette* palette);
CPalette* PaletteIndexTablePalette();
// Forgets the filled table so that the next build fills it again.
void ResetPaletteIndexTable();
BYTE PaletteIndexFor565(WORD colour);

// ---------------------------------------------------------------- folders
// The folders remembered in TOLVAR.INI (section "Nimbolux 3", keys
// "UP_DATE_USER_DATA" and "MOVIE"), or the program folder when none is
// stored or the stored one no longer exists.
void GetUserDataFolder(char* buffer, size_t size);
void GetMovieFolder(char* buffer, size_t size);
// The folder stored under "MOVIE" when it still exists, else empty.
void GetStoredMovieFolder(char* buffer, size_t size);
// Store the folder of a file path.
void SetUserDataFolder(const char* filePath);
void SetMovieFolder(const char* filePath);
// Empties the path (ending with a separator) when no folder of that name exists.
void CheckFolderExists(char* folder);
// The folder of a file path, up to and including its last separator ('\' or
// '/'); empty for a bare file name.
void FolderOfPath(const char* path, char* out, size_t outSize);
// The folder the running program lies in, ending with '/'.
void GetProgramFolder(char* buffer, size_t size);

// ---------------------------------------------------------------- media services
int QuickTimeStart();
void QuickTimeStop();

// ---------------------------------------------------------------- names and text
// The 31-bit id of a user object's name.
int32_t HashObjectName(const char* name);
// Splits command text (length includes the terminating zero) into statements,
// each a terminated text in its own FW_BlockAlloc block appended to out. A
// braced block is one statement with its braces; other statements run to
// their ';', which is dropped. The caller frees every block with FW_BlockFree.
void SplitStatementsInto(const char* text, int length, std::vector<char*>& out);
// The same into a pointer array, which is emptied first.
void SplitStatements(const char* text, CPtrArray* list, int length);
// Spectral code class x 10 + subclass (0-109) of a spectral type, or 255.
BYTE ParseSpectralType(const char* text);

// ---------------------------------------------------------------- disks
// Free bytes on the disk holding the path, 0 on error.
uint64_t GetFreeDiskSpace(const char* rootPath);

// ---------------------------------------------------------------- shade maps
struct ShadeMap {
    int16_t width;
    int16_t height;
    int32_t cornerX[4]; // 16.16 fixed point: (0, w-1, w-1, 0)
    int32_t cornerY[4]; // (0, 0, h-1, h-1)
    FWHandle image;
    int32_t levels;
};
// The 16 x 16 ordered-dither thresholds (0-255).
extern const BYTE g_DitherMatrix16[16][16];
// Turns the grey image (width x height bytes, rows top to bottom) into a shade
// map in place and returns its record, or null when the sizes, the level
// count (1-255) or the image do not fit.
ShadeMap* BuildShadeMap(FWHandle image, int width, int height, int levels);
void FreeShadeMap(ShadeMap* map);
