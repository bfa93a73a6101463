// Sky utility services.
#include "framework/skyutil.h"
#include "platform/afx.h"
#include "res/resids.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>

// ---------------------------------------------------------------- scaled fonts

int ScaledFontHeight(int tenthsOfPoint)
{
    // Tenths of a point at 120 pixels per inch; the text mapping mode maps
    // device units one to one.
    int y = -::MulDiv(tenthsOfPoint, 120, 72);
    return -(int)(std::abs(y) * 0.1 + 0.5);
}

int ScaledFontWidth(int heightTenths, int widthTenths, int avgCharWidth)
{
    int y = std::abs(::MulDiv(heightTenths, 120, 72));
    int x = std::abs(::MulDiv(widthTenths, 120, 72));
    if (y == 0)
        return 0;
    return (int)((double)x * avgCharWidth / y + 0.5);
}

int CreateScaledFont(CFont* font, int height, int width, int weight, int italic, int pitchAndFamily,
                     const char* face)
{
    if (!font)
        return 0;
    font->DeleteObject();
    // A memory DC of the screen in the text mapping mode, both origins at 0:
    // logical units are pixels.
    CDC dc;
    dc.Attach(::CreateCompatibleDC(nullptr));
    if (dc.GetSafeHdc()) {
        dc.SetMapMode(MM_TEXT);
        dc.SetViewportOrg(0, 0);
    }
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = ScaledFontHeight(height);
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)(italic ? 1 : 0);
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
    if (face) {
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    // The character set of the edition's scaled fonts.
    CString charset;
    charset.LoadString(IDS_FONT_CHARSET);
    lf.lfCharSet = (BYTE)std::atoi((LPCSTR)charset);
    if (!font->CreateFontIndirect(&lf))
        return 0;
    if (width != 0) {
        int average = 0;
        if (dc.GetSafeHdc()) {
            CFont* old = dc.SelectObject(font);
            TEXTMETRIC tm;
            std::memset(&tm, 0, sizeof tm);
            if (dc.GetTextMetrics(&tm))
                average = tm.tmAveCharWidth;
            dc.SelectObject(old);
        }
        font->DeleteObject();
        lf.lfWidth = ScaledFontWidth(height, width, average);
        if (!font->CreateFontIndirect(&lf))
            return 0;
    }
    return 1;
}

CPen* CreateLinePen(CDC* dc, int red, int green, int blue)
{
    COLORREF colour = RGB(red, green, blue);
    int width = 1;
    if (dc && dc->GetSafeHdc() && dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER) {
        width = 3;
        // NUMCOLORS is -1 on devices of more than 256 colours.
        int colours = dc->GetDeviceCaps(NUMCOLORS);
        if (colours >= 0 && colours < 3)
            colour = RGB(0, 0, 0);
    }
    CPen* pen = new CPen;
    if (!pen->CreatePen(PS_SOLID, width, colour)) {
        delete pen;
        return nullptr;
    }
    return pen;
}

// ---------------------------------------------------------------- palette table

BYTE* g_PaletteIndexTable = nullptr;

namespace {
bool g_paletteTableFilled = false;
}

namespace {

// Distances are packed as (distance << 8) | index, so that one unsigned
// minimum finds the nearest entry and, on a tie, the lowest index. The
// largest packed value, 3 x 255 x 255 << 8 | 255, fits 32 bits. Built for
// the wider vector units too (FillNearest chooses).
inline __attribute__((always_inline)) void FillNearestAll(BYTE* table, const int* pr, const int* pg, const int* pb)
{
    constexpr int count = 256;
    alignas(32) uint32_t blue[32][256];
    for (int b5 = 0; b5 < 32; ++b5)
        for (int k = 0; k < count; ++k) {
            int db = (b5 << 3) - pb[k];
            blue[b5][k] = ((uint32_t)(db * db) << 8) | (uint32_t)k;
        }
    alignas(32) uint32_t red[256];
    alignas(32) uint32_t rg[256];
    for (int r5 = 0; r5 < 32; ++r5) {
        for (int k = 0; k < count; ++k) {
            int dr = (r5 << 3) - pr[k];
            red[k] = (uint32_t)(dr * dr);
        }
        for (int g6 = 0; g6 < 64; ++g6) {
            for (int k = 0; k < count; ++k) {
                int dg = (g6 << 2) - pg[k];
                rg[k] = (red[k] + (uint32_t)(dg * dg)) << 8;
            }
            BYTE* row = table + ((r5 << 11) | (g6 << 5));
            for (int b5 = 0; b5 < 32; ++b5) {
                const uint32_t* bl = blue[b5];
                uint32_t best = UINT32_MAX;
                for (int k = 0; k < count; ++k) {
                    uint32_t d = rg[k] + bl[k];
                    best = d < best ? d : best;
                }
                row[b5] = (BYTE)(best & 0xFF);
            }
        }
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void FillNearestAvx2(BYTE* table, const int* pr, const int* pg, const int* pb)
{
    FillNearestAll(table, pr, pg, pb);
}
#endif
void FillNearestPlain(BYTE* table, const int* pr, const int* pg, const int* pb)
{
    FillNearestAll(table, pr, pg, pb);
}

void FillNearest(BYTE* table, const int* pr, const int* pg, const int* pb)
{
#if defined(__x86_64__)
    static constexpr NXKernel forms[] = {NXKernel::Avx2};
    if (NXPickKernel(g_paletteTableKernel, forms, 1) == NXKernel::Avx2) {
        FillNearestAvx2(table, pr, pg, pb);
        return;
    }
#endif
    FillNearestPlain(table, pr, pg, pb);
}

} // namespace

NXKernel g_paletteTableKernel = NXKernel::Best;

void FillPaletteIndexTable(BYTE* table, const COLORREF* colours, int count)
{
    if (!table)
        return;
    if (!colours || count <= 0) {
        std::memset(table, 0, 65536);
        return;
    }
    if (count > 256)
        count = 256;
    // A shorter palette is padded with its first colour: on a tie the lower
    // index wins, so the padding is never chosen.
    int pr[256], pg[256], pb[256];
    for (int k = 0; k < 256; ++k) {
        COLORREF c = colours[k < count ? k : 0];
        pr[k] = GetRValue(c);
        pg[k] = GetGValue(c);
        pb[k] = GetBValue(c);
    }
    FillNearest(table, pr, pg, pb);
    // The brightest 5-6-5 value stands for pure white.
    uint32_t best = UINT32_MAX;
    for (int k = 0; k < count; ++k) {
        int dr = 255 - pr[k], dg = 255 - pg[k], db = 255 - pb[k];
        uint32_t d = ((uint32_t)(dr * dr + dg * dg + db * db) << 8) | (uint32_t)k;
        best = d < best ? d : best;
    }
    table[0xFFFF] = (BYTE)(best & 0xFF);
}

void BuildPaletteIndexTableFromColours(const COLORREF* colours, int count)
{
    if (g_paletteTableFilled)
        return;
    if (!g_PaletteIndexTable)
        g_PaletteIndexTable = (BYTE*)FW_BlockAlloc(65536);
    if (!g_PaletteIndexTable)
        return;
    FillPaletteIndexTable(g_PaletteIndexTable, colours, count);
    g_paletteTableFilled = true;
}

namespace {
CPalette* g_tablePalette = nullptr;
}

void BuildPaletteIndexTable(CPalette* palette)
{
    g_tablePalette = palette;
    if (g_paletteTableFilled || !palette || !palette->GetSafeHandle())
        return;
    int n = palette->GetEntryCount();
    if (n <= 0)
        return;
    if (n > 256)
        n = 256;
    PALETTEENTRY entries[256];
    n = (int)palette->GetPaletteEntries(0, (UINT)n, entries);
    COLORREF colours[256];
    for (int i = 0; i < n; ++i)
        colours[i] = RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
    if (n > 0)
        BuildPaletteIndexTableFromColours(colours, n);
}

CPalette* PaletteIndexTablePalette()
{
    return g_tablePalette;
}

bool PaletteIndexTableFilled()
{
    return g_paletteTableFilled;
}

void ResetPaletteIndexTable()
{
    g_paletteTableFilled = false;
}

BYTE PaletteIndexFor565(WORD colour)
{
    return g_PaletteIndexTable ? g_PaletteIndexTable[colour] : 0;
}

// ---------------------------------------------------------------- folders

void CheckFolderExists(char* folder)
{
    if (!folder || !*folder)
        return;
    size_t n = std::strlen(folder);
    char native[PATH_MAX];
    char name[PATH_MAX];
    if (n >= sizeof name) {
        folder[0] = 0;
        return;
    }
    std::memcpy(name, folder, n - 1);
    name[n - 1] = 0; // the separator goes
    FW_NativePath(name, native, sizeof native);
    struct stat st;
    if (!name[0] || ::stat(native, &st) != 0 || !S_ISDIR(st.st_mode))
        folder[0] = 0;
}

void FolderOfPath(const char* path, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    out[0] = 0;
    if (!path)
        return;
    const char* a = std::strrchr(path, '\\');
    const char* b = std::strrchr(path, '/');
    const char* sep = a > b ? a : b;
    if (!sep)
        return;
    size_t len = (size_t)(sep - path) + 1;
    if (len >= outSize)
        return; // a folder that does not fit is not stored at all
    std::memcpy(out, path, len);
    out[len] = 0;
}

void GetProgramFolder(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = 0;
    char exe[PATH_MAX];
    DWORD n = ::GetModuleFileName(nullptr, exe, sizeof exe);
    if (n == 0 || n >= sizeof exe)
        return;
    exe[n] = 0;
    FolderOfPath(exe, buffer, size);
}

namespace {

const char kIniFile[] = "TOLVAR.INI";
const char kIniSection[] = "Nimbolux 3";

// The stored folder when it still exists, else empty.
void GetStoredFolder(const char* key, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    DWORD n = size > 0x7FFFFFFF ? 0x7FFFFFFF : (DWORD)size;
    ::GetPrivateProfileString(kIniSection, key, "", buffer, n, kIniFile);
    if (buffer[0])
        CheckFolderExists(buffer);
}

void GetRememberedFolder(const char* key, char* buffer, size_t size)
{
    GetStoredFolder(key, buffer, size);
    if (buffer && size && !buffer[0])
        GetProgramFolder(buffer, size);
}

void SetRememberedFolder(const char* key, const char* filePath)
{
    char folder[PATH_MAX];
    FolderOfPath(filePath, folder, sizeof folder);
    ::WritePrivateProfileString(kIniSection, key, folder, kIniFile);
}

} // namespace

void GetUserDataFolder(char* buffer, size_t size)
{
    GetRememberedFolder("UP_DATE_USER_DATA", buffer, size);
}

void GetMovieFolder(char* buffer, size_t size)
{
    GetRememberedFolder("MOVIE", buffer, size);
}

void GetStoredMovieFolder(char* buffer, size_t size)
{
    GetStoredFolder("MOVIE", buffer, size);
}

void SetUserDataFolder(const char* filePath)
{
    SetRememberedFolder("UP_DATE_USER_DATA", filePath);
}

void SetMovieFolder(const char* filePath)
{
    SetRememberedFolder("MOVIE", filePath);
}

// ---------------------------------------------------------------- media services

// The media services of this program need no loading: starting always works.
int QuickTimeStart()
{
    return 1;
}

void QuickTimeStop()
{
}

// ---------------------------------------------------------------- name hash

namespace {

struct CrcTable {
    uint32_t v[256];
    constexpr CrcTable() : v()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            v[i] = c;
        }
    }
};
constexpr CrcTable kCrc;

} // namespace

int32_t HashObjectName(const char* name)
{
    if (!name)
        return 0;
    int32_t c = 0;
    const unsigned char* p = (const unsigned char*)name;
    // The first byte is taken before the end is tested: an empty name gives
    // table[0], which is 0.
    do {
        c = (int32_t)(kCrc.v[(uint32_t)(c ^ *p) & 0xFF] ^ (uint32_t)(c >> 8));
    } while (*p && *++p);
    return c & 0x7FFFFFFF;
}

// ---------------------------------------------------------------- statements

namespace {

char* NewStatement(const char* from, size_t len, size_t blockSize)
{
    char* s = (char*)FW_BlockAlloc(blockSize);
    if (!s)
        return nullptr;
    std::memcpy(s, from, len);
    s[len] = 0;
    return s;
}

} // namespace

void SplitStatementsInto(const char* text, int length, std::vector<char*>& out)
{
    if (!text || length <= 1)
        return;
    const size_t end = (size_t)length - 1; // the terminating zero is not walked
    size_t i = 0;
    for (;;) {
        while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i >= end || text[i] == 0)
            return;
        size_t start = i, stop; // stop: index of the closing character
        char* s;
        if (text[i] == '{') {
            stop = i + 1;
            while (stop < end && text[stop] != '}' && text[stop] != 0)
                ++stop;
            if (stop >= end || text[stop] != '}')
                return; // an unclosed block is dropped
            size_t len = stop - start + 1;
            s = NewStatement(text + start, len, len + 3);
        } else {
            stop = i;
            while (stop < end && text[stop] != ';' && text[stop] != 0)
                ++stop;
            // A last statement without ';' is kept as it stands.
            size_t len = stop - start;
            s = NewStatement(text + start, len, len + 1);
        }
        if (!s)
            return; // out of memory: the statements so far stay
        out.push_back(s);
        if (stop >= end || text[stop] == 0)
            return;
        i = stop + 1;
        if (i < end && text[i] == '\n')
            ++i;
    }
}

void SplitStatements(const char* text, CPtrArray* list, int length)
{
    if (!list)
        return;
    list->RemoveAll();
    std::vector<char*> parts;
    SplitStatementsInto(text, length, parts);
    for (char* p : parts)
        list->Add(p);
}

// ---------------------------------------------------------------- spectral types

BYTE ParseSpectralType(const char* text)
{
    if (!text || !*text)
        return 255;
    static const char kClasses[] = "OBAFGKMSRNC";
    const char* p = text;
    const char* cls = nullptr;
    for (; *p; ++p)
        if ((cls = std::strchr(kClasses, *p)) != nullptr)
            break;
    if (!cls || !*p)
        return 255;
    int code = (int)(cls - kClasses) * 10;
    for (; *p; ++p)
        if (*p >= '0' && *p <= '9')
            return (BYTE)(code + (*p - '0'));
    return (BYTE)code;
}

// ---------------------------------------------------------------- disks

uint64_t GetFreeDiskSpace(const char* rootPath)
{
    if (!rootPath)
        return 0;
    char native[PATH_MAX];
    FW_NativePath(rootPath, native, sizeof native);
    struct statvfs s;
    if (::statvfs(native, &s) != 0)
        return 0;
    return (uint64_t)s.f_bavail * (uint64_t)s.f_frsize;
}

// ---------------------------------------------------------------- shade maps

namespace {

struct Dither16 {
    BYTE v[16][16];
    constexpr Dither16() : v()
    {
        // From ((0, 2), (3, 1)) by doubling: T2n = ((4Tn, 4Tn+2), (4Tn+3, 4Tn+1)).
        int t[16][16] = {{0, 2}, {3, 1}};
        for (int n = 2; n < 16; n *= 2) {
            constexpr int add[2][2] = {{0, 2}, {3, 1}};
            int u[16][16] = {};
            for (int y = 0; y < 2 * n; ++y)
                for (int x = 0; x < 2 * n; ++x)
                    u[y][x] = 4 * t[y % n][x % n] + add[y / n][x / n];
            for (int y = 0; y < 2 * n; ++y)
                for (int x = 0; x < 2 * n; ++x)
                    t[y][x] = u[y][x];
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                v[y][x] = (BYTE)t[y][x];
    }
};
constexpr Dither16 kDither;

} // namespace

const BYTE g_DitherMatrix16[16][16] = {
#define NX_ROW(y)                                                                                           \
    {kDither.v[y][0], kDither.v[y][1], kDither.v[y][2], kDither.v[y][3], kDither.v[y][4], kDither.v[y][5], \
     kDither.v[y][6], kDither.v[y][7], kDither.v[y][8], kDither.v[y][9], kDither.v[y][10],                  \
     kDither.v[y][11], kDither.v[y][12], kDither.v[y][13], kDither.v[y][14], kDither.v[y][15]}
    NX_ROW(0),  NX_ROW(1),  NX_ROW(2),  NX_ROW(3),  NX_ROW(4),  NX_ROW(5),  NX_ROW(6),  NX_ROW(7),
    NX_ROW(8),  NX_ROW(9),  NX_ROW(10), NX_ROW(11), NX_ROW(12), NX_ROW(13), NX_ROW(14), NX_ROW(15),
#undef NX_ROW
};

ShadeMap* BuildShadeMap(FWHandle image, int width, int height, int levels)
{
    if (!image || width <= 0 || height <= 0 || width > 32767 || height > 32767 || levels <= 0 ||
        levels > 255)
        return nullptr;
    if (FW_HandleSize(image) < (size_t)width * (size_t)height)
        return nullptr;
    ShadeMap* map = (ShadeMap*)FW_BlockAlloc(sizeof(ShadeMap));
    if (!map)
        return nullptr;
    const int step = 255 / levels;
    BYTE* px = (BYTE*)FW_HandleLock(image);
    for (int y = 0; y < height; ++y) {
        BYTE* row = px + (size_t)y * (size_t)width;
        for (int x = 0; x < width; ++x) {
            int v = row[x];
            if (v == 0)
                continue;
            int t = g_DitherMatrix16[y & 15][x & 15] / 2;
            row[x] = (BYTE)((v > t ? v : t) / step / 4);
        }
    }
    FW_HandleUnlock(image);
    map->width = (int16_t)width;
    map->height = (int16_t)height;
    const int32_t w1 = (width - 1) * 65536, h1 = (height - 1) * 65536;
    const int32_t xs[4] = {0, w1, w1, 0}, ys[4] = {0, 0, h1, h1};
    for (int i = 0; i < 4; ++i) {
        map->cornerX[i] = xs[i];
        map->cornerY[i] = ys[i];
    }
    map->image = image;
    map->levels = levels;
    return map;
}

void FreeShadeMap(ShadeMap* map)
{
    if (!map)
        return;
    if (map->image)
        FW_HandleFree(map->image);
    FW_BlockFree(map);
}
