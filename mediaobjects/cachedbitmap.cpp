#include "mediaobjects/cachedbitmap.h"
#include "framework/picturefile.h"
#include "mediaobjects/qtpicture.h"

int CachedBitmap::Load()
{
    Unload();
    if (m_path.IsEmpty())
        return kMediaOk;
    // The picture is decoded once, by a picture item of its own, and drawn into the
    // rows kept here; every later paint is a plain copy.
    QTPicture picture;
    picture.SetPath(NXResolvePath(m_path).c_str());
    if (const int loaded = picture.Load(); loaded != kMediaOk)
        return loaded;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    if (w <= 0 || h <= 0)
        return kMediaNoPicture;
    const BITMAPINFO bmi = TopDownRgb32Header(w, h);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = bitmap ? ::CreateCompatibleDC(nullptr) : nullptr;
    if (!memory) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return kMediaNoBitmap;
    }
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    picture.Draw(CDC::FromHandle(memory), 0, 0, w, h, 0, 0);
    const auto* rows = static_cast<const uint32_t*>(bits);
    m_pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < m_pixels.size(); ++i)
        m_pixels[i] = rows[i] & 0xFFFFFF;
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(bitmap);
    m_width = w;
    m_height = h;
    return kMediaOk;
}

BITMAPINFO CachedBitmap::BitmapHeader() const { return TopDownRgb32Header(m_width, m_height); }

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

