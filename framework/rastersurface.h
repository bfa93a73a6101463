// The drawing surface of a sky picture: an off-screen raster that the software
// drawers write into after Lock and GDI draws into between GetDC and ReleaseDC.
#pragma once
#include "framework/raster.h"
#include "platform/wintypes.h"

class RasterSurface {
public:
    // allowedFormats: mask of PixelFormat codes the surface may use.
    explicit RasterSurface(int allowedFormats) : m_allowedFormats(allowedFormats) {}
    virtual ~RasterSurface() = default;
    RasterSurface(const RasterSurface&) = delete;
    RasterSurface& operator=(const RasterSurface&) = delete;

    virtual int Create(int width, int height) = 0;
    virtual int Recreate() = 0;
    virtual void Destroy() = 0;
    virtual int16_t IsValid() { return 1; }
    virtual HDC GetDC() = 0;
    virtual void ReleaseDC(HDC dc) = 0;
    // Fills `out` for the whole surface, its pixels moved to `origin` when one
    // is given; 0 when there is nothing to lock.
    virtual int Lock(int flags, RasterInfo& out, const POINT* origin = nullptr) = 0;
    virtual void Unlock() = 0;
    virtual void Blit(HWND window, const RECT* area = nullptr) = 0;
    virtual int GetPixelFormat() = 0;
    virtual void Clear(COLORREF) {}

    int AllowedFormats() const { return m_allowedFormats; }

protected:
    int m_allowedFormats;
};
