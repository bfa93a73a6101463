#include "app/cachedbitmap.h"
#include "platform/core_regularfile.h"
#include "app/nx3app.h"
#include "framework/picture.h"
#include <cstring>
#include <fstream>

int CachedBitmap::Load()
{
    Unload();
    if (m_path.IsEmpty())
        return kMediaOk;
    // A .pic file is a JPEG stream; the largest picture the decoder takes is far
    // below this.
    constexpr size_t kMaxFileBytes = 64u << 20;
    std::string file;
    bool opened = false;
    if (!NXReadRegularFile(NXResolvePath(m_path), file, kMaxFileBytes, &opened))
        return opened ? kMediaNoPicture : kMediaPictureNotOpened;
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    JpegUse use;
    if (!use.ok())
        return kMediaNoPicture;
    JpegProbeRecord probe{bytes.data(), long(bytes.size())};
    if (JpegProbe(&probe) != 0 || probe.width <= 0 || probe.height <= 0 ||
        long(probe.width) * probe.height > kMaxPicPixels || (probe.components != 1 && probe.components != 3))
        return kMediaNoPicture;
    // The decoder's own rows: three bytes a pixel (red, green, blue), one for grey.
    std::vector<uint8_t> rows(size_t(probe.width) * size_t(probe.height) * size_t(probe.components));
    if (JpegDecode(bytes.data(), long(bytes.size()), rows.data(), probe.width, nullptr, 2, 4, probe.height) != 0)
        return kMediaNoPicture;
    m_pixels.resize(size_t(probe.width) * size_t(probe.height));
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        const uint8_t* p = rows.data() + i * size_t(probe.components);
        const uint32_t r = p[0], g = probe.components == 3 ? p[1] : p[0], b = probe.components == 3 ? p[2] : p[0];
        m_pixels[i] = (r << 16) | (g << 8) | b;
    }
    m_width = probe.width;
    m_height = probe.height;
    return kMediaOk;
}

BITMAPINFO CachedBitmap::BitmapHeader() const
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = m_width;
    bmi.bmiHeader.biHeight = -m_height;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

int CachedBitmap::ReadyToDraw(CDC* pDC, int width, int height) const
{
    if (m_pixels.empty())
        return kMediaNotLoaded;
    if (!pDC || !pDC->GetSafeHdc())
        return kMediaNoDeviceContext;
    if (width <= 0 || height <= 0)
        return kMediaOk;  // nothing to draw
    return kMediaReadyToDraw;
}

int CachedBitmap::Draw(CDC* pDC, int x, int y, int width, int height, int sourceX, int sourceY)
{
    const int ready = ReadyToDraw(pDC, width, height);
    if (ready != kMediaReadyToDraw)
        return ready;
    const BITMAPINFO bmi = BitmapHeader();
    ::SetDIBitsToDevice(pDC->GetSafeHdc(), x, y, DWORD(width), DWORD(height), sourceX, sourceY, 0, UINT(m_height),
                        m_pixels.data(), &bmi, DIB_RGB_COLORS);
    return kMediaOk;
}

int CachedBitmap::DrawStretched(CDC* pDC, int x, int y, int width, int height)
{
    const int ready = ReadyToDraw(pDC, width, height);
    if (ready != kMediaReadyToDraw)
        return ready;
    const BITMAPINFO bmi = BitmapHeader();
    ::SetStretchBltMode(pDC->GetSafeHdc(), COLORONCOLOR);
    ::StretchDIBits(pDC->GetSafeHdc(), x, y, width, height, 0, 0, m_width, m_height, m_pixels.data(), &bmi,
                    DIB_RGB_COLORS, SRCCOPY);
    return kMediaOk;
}

void CachedBitmap::Unload()
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = m_height = 0;
}

