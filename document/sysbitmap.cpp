/*
 * Turns a bitmap resource into a bitmap that matches the screen, with its button colours taken
 * from the current system colours. The resource is found and its header is checked against the
 * resource size before any colour or pixel is read. The colour table is then recoloured in a
 * private copy, while the pixels are read straight from the resource. Both meet in SetDIBits,
 * which converts them into the caller's bitmap.
 */
#include "document/sysbitmap.h"
#include "document/framelink.h"
#include <cstring>
#include <vector>

void ReplaceWithSysColors(RGBQUAD* table, int count)
{
    struct Map {
        BYTE r, g, b;
        int sys;
    };
    static const Map maps[] = {
        {0, 0, 0, COLOR_BTNTEXT},       {128, 128, 128, COLOR_BTNSHADOW}, {192, 192, 192, COLOR_BTNFACE},
        {224, 224, 224, COLOR_3DLIGHT}, {255, 255, 255, COLOR_BTNHIGHLIGHT}, {255, 0, 255, COLOR_WINDOW},
    };
    for (int i = 0; i < count; ++i) {
        RGBQUAD& q = table[i];
        for (const Map& m : maps) {
            if (q.rgbRed == m.r && q.rgbGreen == m.g && q.rgbBlue == m.b) {
                const COLORREF c = GetSysColor(m.sys);
                q.rgbRed = GetRValue(c);
                q.rgbGreen = GetGValue(c);
                q.rgbBlue = GetBValue(c);
                // Stopping here keeps a replaced colour from being matched again: black turned
                // into 128,128,128 would otherwise go on to become the button shadow colour.
                break;
            }
        }
    }
}

int LoadBitmapWithSysColors(CBitmap* bitmap, LPCSTR name)
{
    // Emptied first because a new handle can only be attached to an empty object, and so that an
    // early return leaves no old bitmap behind.
    bitmap->DeleteObject();
    HMODULE module = AfxGetResourceHandle();
    HRSRC res = FindResource(module, name, RT_BITMAP);
    if (!res)
        return 0;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, res)));
    const DWORD size = SizeofResource(module, res);
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, data, sizeof bih);
    // A negative height marks a top-down bitmap, so only zero is refused; the limits also keep the
    // negation and the stride below from overflowing.
    if (bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biSize > size || bih.biWidth <= 0 || bih.biHeight == 0 ||
        bih.biWidth > 32767 || bih.biHeight > 32767 || bih.biHeight < -32767)
        return 0;
    DWORD colours = bih.biClrUsed;
    // A count of zero means a full table: 4 bits per pixel give 16 entries.
    if (colours == 0 && bih.biBitCount <= 8)
        colours = 1u << bih.biBitCount;
    if (colours > 256)
        return 0;
    const DWORD header = bih.biSize + colours * sizeof(RGBQUAD);
    // Rows are padded to 4 bytes: 10 pixels of 4 bits are 40 bits, so 8 bytes.
    const DWORD stride = ((DWORD(bih.biWidth) * bih.biBitCount + 31) / 32) * 4;
    const DWORD rows = DWORD(bih.biHeight < 0 ? -bih.biHeight : bih.biHeight);
    // Dividing avoids the overflow that stride times rows could cause, and testing the header
    // first keeps the subtraction from wrapping.
    if (header > size || DWORD(size - header) / (stride ? stride : 1) < rows)
        return 0;
    // A working copy of the header and colour table with the system colours put in.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    std::memcpy(info.data(), data, sizeof(BITMAPINFOHEADER));
    // The source header may be a longer variant; the copy keeps its first part only, so the size
    // must say that the table follows directly.
    reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), data + bih.biSize, colours * sizeof(RGBQUAD));
    ReplaceWithSysColors(reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER)), int(colours));

    CWindowDC screen(nullptr);
    CDC mem;
    if (!mem.CreateCompatibleDC(&screen))
        return 0;
    if (!bitmap->CreateCompatibleBitmap(&screen, bih.biWidth, int(rows)))
        return 0;
    CBitmap* old = mem.SelectObject(bitmap);
    auto* frame = MainFrameLink();
    CPalette* oldPal = nullptr;
    if (frame && frame->GetPalette()) {
        oldPal = mem.SelectPalette(frame->GetPalette(), FALSE);
        mem.RealizePalette();
    }
    SetDIBits(mem.GetSafeHdc(), HBITMAP(bitmap->GetSafeHandle()), 0, rows, data + header,
              reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    if (oldPal)
        mem.SelectPalette(oldPal, FALSE);
    mem.SelectObject(old);
    return 1;
}

int LoadBitmapWithSysColorsId(CBitmap* bitmap, UINT id)
{
    return LoadBitmapWithSysColors(bitmap, MAKEINTRESOURCE(id));
}
