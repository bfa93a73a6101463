// The clipboard: pictures go to and come from the toolkit's clipboard.
#include "platform/gui_internal.h"
#include "platform/windows.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <map>

namespace {

// Carries pictures between the Win32 clipboard calls and the toolkit's QClipboard, with QImage as
// the form in between. SetClipboardData reads a bitmap or packed DIB into an image and hands that
// to the toolkit; GetClipboardData builds a handle of the wanted format from the toolkit's image.
// Handles given out are remembered in one shared state, which owns them until the clipboard is
// emptied or a new picture is set. OpenClipboard must come before emptying, setting or getting,
// while asking for a format works without it.
struct ClipboardState {
    bool open = false;
    HWND owner = nullptr;
    std::map<UINT, HANDLE> served;   // handles GetClipboardData gave out, freed on emptying
};

ClipboardState& State()
{
    static ClipboardState s;
    return s;
}

void FreeServed()
{
    for (auto& [format, handle] : State().served) {
        // A bitmap is a GDI object and a DIB a global memory block, so each needs its own release
        // call.
        if (format == CF_BITMAP)
            DeleteObject(handle);
        else
            GlobalFree(handle);
    }
    State().served.clear();
}

QClipboard* Clipboard()
{
    // The toolkit's clipboard needs an application object, so one is ensured first.
    NXEnsureApplication();
    return QGuiApplication::clipboard();
}

// A packed bitmap (header, colour table or masks, pixels) from a global block.
QImage ImageFromPackedDib(HGLOBAL block)
{
    const SIZE_T size = GlobalSize(block);
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    if (!data)
        return {};
    QImage image;
    BITMAPINFOHEADER h;
    if (size >= sizeof h) {
        std::memcpy(&h, data, sizeof h);
        const uint64_t width = h.biWidth > 0 ? uint64_t(h.biWidth) : 0;
        // Negative heights mark top-down rows. Widening before the negation keeps -2147483648 from
        // overflowing.
        const uint64_t height = h.biHeight < 0 ? uint64_t(-int64_t(h.biHeight)) : uint64_t(h.biHeight);
        const uint64_t bpp = h.biBitCount;
        uint64_t table = 0;
        // A zero biClrUsed means a full table: 8 bits per pixel gives 256 entries, 1024 bytes.
        if (bpp <= 8)
            table = h.biClrUsed ? h.biClrUsed : (uint64_t(1) << bpp);
        uint64_t head = uint64_t(h.biSize) + table * 4;
        // After a plain 40-byte header the three colour masks follow separately, 4 bytes each.
        if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof h)
            head += 12;
        // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
        // so 12 bytes.
        const uint64_t stride = ((width * bpp + 31) / 32) * 4;
        const bool sane = h.biSize >= sizeof h && h.biSize <= size && width > 0 && width <= 32768 && height > 0 &&
                          height <= 32768 && h.biPlanes == 1 && table <= 256 &&
                          (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) &&
                          (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS);
        // The whole pixel array must lie inside the block, or the copy below would read past its
        // end.
        if (sane && head + stride * height <= size) {
            void* bits = nullptr;
            HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(data), DIB_RGB_COLORS,
                                              &bits, nullptr, 0);
            if (bitmap && bits) {
                // The section was created from the same header, so rows are copied in their stored
                // order without flipping.
                std::memcpy(bits, data + head, size_t(stride * height));
                image = NXBitmapToImage(bitmap);
            }
            if (bitmap)
                DeleteObject(bitmap);
        }
    }
    GlobalUnlock(block);
    return image;
}

// A packed 32-bit bottom-up bitmap in a new moveable global block.
HGLOBAL PackedDibFromImage(const QImage& source)
{
    // Four bytes per pixel make every row a multiple of 4, so no padding is needed.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const size_t rowBytes = size_t(image.width()) * 4;
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = image.width();
    h.biHeight = image.height();
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(rowBytes * size_t(image.height()));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof h + h.biSizeImage);
    auto* out = static_cast<uint8_t*>(GlobalLock(block));
    if (!out) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    std::memcpy(out, &h, sizeof h);
    // A positive biHeight means bottom-up rows: with 3 rows, image row 0 is written to row 2.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out + sizeof h + size_t(image.height() - 1 - y) * rowBytes, image.constScanLine(y), rowBytes);
    GlobalUnlock(block);
    return block;
}

bool HasImage()
{
    const QMimeData* data = Clipboard()->mimeData();
    return data && data->hasImage();
}

}  // namespace

QImage NXBitmapToImage(HBITMAP bitmap)
{
    NXBitmapHandle* b = NXGdiAs<NXBitmapHandle>(bitmap, OBJ_BITMAP);
    if (!b || b->surf.w <= 0 || b->surf.h <= 0 || !b->surf.top)
        return {};
    const NXSurface& s = b->surf;
    QImage image(s.w, s.h, QImage::Format_RGB32);
    for (int y = 0; y < s.h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < s.w; ++x) {
            // Pixels are read through the surface, so this loop does not depend on how they are
            // stored.
            const COLORREF c = s.toColour(s.read(x, y));
            row[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    return image;
}

HBITMAP NXImageToBitmap(const QImage& source)
{
    if (source.isNull())
        return nullptr;
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width();
    // The negative height asks for top-down rows, the order QImage uses, so rows are copied
    // straight across.
    info.bmiHeader.biHeight = -image.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    const size_t rowBytes = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(static_cast<uint8_t*>(bits) + size_t(y) * rowBytes, image.constScanLine(y), rowBytes);
    return bitmap;
}

BOOL OpenClipboard(HWND owner)
{
    ClipboardState& s = State();
    // A second open fails until CloseClipboard, even for the same owner.
    if (s.open)
        return FALSE;
    s.open = true;
    s.owner = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& s = State();
    if (!s.open)
        return FALSE;
    // Closing frees nothing: handles already given out stay valid.
    s.open = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!State().open)
        return FALSE;
    FreeServed();
    Clipboard()->clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    // The clipboard owns the handle whatever happens to it.
    QImage image;
    if (format == CF_BITMAP) {
        image = NXBitmapToImage(static_cast<HBITMAP>(data));
        if (data && NXGdiAs<NXBitmapHandle>(data, OBJ_BITMAP))
            DeleteObject(data);
    } else if (format == CF_DIB) {
        if (data && GlobalSize(data)) {
            image = ImageFromPackedDib(data);
            GlobalFree(data);
        }
    }
    // A closed clipboard or an unreadable picture leaves the current content and the served
    // handles as they were.
    if (!State().open || image.isNull())
        return nullptr;
    // Served handles hold the previous picture; dropping them makes the next GetClipboardData
    // build new ones.
    FreeServed();
    Clipboard()->setImage(image);
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardState& s = State();
    if (!s.open || (format != CF_BITMAP && format != CF_DIB) || !HasImage())
        return nullptr;
    // Repeated requests for a format get the same handle, which the caller must not free.
    auto it = s.served.find(format);
    if (it != s.served.end())
        return it->second;
    const QImage image = Clipboard()->image();
    if (image.isNull())
        return nullptr;
    HANDLE h = format == CF_BITMAP ? HANDLE(NXImageToBitmap(image)) : HANDLE(PackedDibFromImage(image));
    // A failed conversion is not remembered, so a later call tries again.
    if (h)
        s.served[format] = h;
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    return (format == CF_BITMAP || format == CF_DIB) && HasImage();
}
