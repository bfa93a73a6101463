// Picture files and decoded pictures for the media items: a .pic file is a JPEG stream,
// decoded into 32-bit rows (0x00RRGGBB, top to bottom) and set into a device context.
#include "framework/picturefile.h"
#include "framework/picture.h"
#include "platform/core_regularfile.h"
#include "platform/windows.h"

#include <algorithm>
#include <string>
#include <vector>

struct FWPictureFile {
    std::vector<uint8_t> bytes;
    int width = 0, height = 0, components = 0;
};

struct FWPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

namespace {

constexpr size_t kMaxPictureFileBytes = 64u << 20;

bool ReadRegularFile(const char* path, std::vector<uint8_t>& out)
{
    std::string bytes;
    if (!path || !NXReadRegularFile(path, bytes, kMaxPictureFileBytes))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// Sets w x h pixels from (srcX, srcY) of top-down 32-bit rows at (x, y) of the context,
// the rectangle cut to the picture.
int SetRows(void* dc, const uint32_t* pixels, int pictureW, int pictureH, int x, int y, int w, int h, int srcX,
            int srcY)
{
    if (!dc || !pixels || w <= 0 || h <= 0 || srcX < 0 || srcY < 0 || srcX >= pictureW || srcY >= pictureH)
        return 0;
    w = std::min(w, pictureW - srcX);
    h = std::min(h, pictureH - srcY);
    const BITMAPINFO bmi = TopDownRgb32Header(pictureW, pictureH);
    return ::SetDIBitsToDevice(static_cast<HDC>(dc), x, y, DWORD(w), DWORD(h), srcX, srcY, 0, UINT(pictureH), pixels,
                               &bmi, DIB_RGB_COLORS) > 0
               ? 1
               : 0;
}

}  // namespace

BITMAPINFO TopDownRgb32Header(int width, int height)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

FWPictureFile* FW_OpenPictureFile(const char* path)
{
    auto* file = new FWPictureFile;
    if (!ReadRegularFile(path, file->bytes)) {
        delete file;
        return nullptr;
    }
    // A file whose header the decoder cannot read is open but holds no picture (size 0).
    JpegUse use;
    JpegProbeRecord probe{file->bytes.data(), long(file->bytes.size())};
    if (use.ok() && !file->bytes.empty() && JpegProbe(&probe) == 0 && probe.width > 0 && probe.height > 0 &&
        long(probe.width) * probe.height <= kMaxPicPixels && (probe.components == 1 || probe.components == 3)) {
        file->width = probe.width;
        file->height = probe.height;
        file->components = probe.components;
    }
    return file;
}

void FW_ClosePictureFile(FWPictureFile* file) { delete file; }

int FW_PictureFileWidth(const FWPictureFile* file) { return file ? file->width : 0; }
int FW_PictureFileHeight(const FWPictureFile* file) { return file ? file->height : 0; }

FWPicture* FW_GetPictureFromFile(const FWPictureFile* file)
{
    if (!file || file->width <= 0 || file->height <= 0)
        return nullptr;
    JpegUse use;
    if (!use.ok())
        return nullptr;
    // The decoder's own rows: three bytes a pixel (red, green, blue), one for grey.
    const size_t n = size_t(file->width) * size_t(file->height);
    std::vector<uint8_t> rows(n * size_t(file->components));
    if (JpegDecode(file->bytes.data(), long(file->bytes.size()), rows.data(), file->width, nullptr, 2, 4,
                   file->height) != 0)
        return nullptr;
    auto* picture = new FWPicture;
    picture->width = file->width;
    picture->height = file->height;
    picture->pixels.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = rows.data() + i * size_t(file->components);
        const uint32_t r = p[0], g = file->components == 3 ? p[1] : p[0], b = file->components == 3 ? p[2] : p[0];
        picture->pixels[i] = (r << 16) | (g << 8) | b;
    }
    return picture;
}

void FW_DisposePicture(FWPicture* picture) { delete picture; }

int FW_PictureWidth(const FWPicture* picture) { return picture ? picture->width : 0; }
int FW_PictureHeight(const FWPicture* picture) { return picture ? picture->height : 0; }

int FW_DrawPicture(void* dc, void* picture, int x, int y, int width, int height, int srcX, int srcY)
{
    const auto* p = static_cast<const FWPicture*>(picture);
    return p ? SetRows(dc, p->pixels.data(), p->width, p->height, x, y, width, height, srcX, srcY) : 0;
}

int FW_DrawPictureFile(void* dc, void* pictureFile, int x, int y, int width, int height, int srcX, int srcY)
{
    FWPicture* picture = FW_GetPictureFromFile(static_cast<const FWPictureFile*>(pictureFile));
    const int drawn = FW_DrawPicture(dc, picture, x, y, width, height, srcX, srcY);
    FW_DisposePicture(picture);
    return drawn;
}
