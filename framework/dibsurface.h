// The sky's off-screen surface: a DIB section in the display's own 16-bit
// layout (or 8-bit palette indices), drawn by the rasterisers and by GDI.
#pragma once
#include "framework/rastersurface.h"
#include "platform/windows.h"

struct BITMAPINFOHEADER;
struct BITMAPINFO;

// PixelFormat code of a bitmap header (0 for anything not drawn here).
int FormatFromHeader(const BITMAPINFOHEADER& header);

class DibSurface : public RasterSurface {
public:
    explicit DibSurface(int allowedFormats);
    ~DibSurface() override;

    int Create(int width, int height) override;
    int Recreate() override;
    void Destroy() override;
    int16_t IsValid() override;
    HDC GetDC() override;
    void ReleaseDC(HDC dc) override;
    int Lock(int flags, RasterInfo& out, const POINT* origin = nullptr) override;
    void Unlock() override {}
    void Blit(HWND window, const RECT* area = nullptr) override;
    int GetPixelFormat() override;
    void Clear(COLORREF colour) override;

    // Copies the surface from `source` to the destination rectangle of the window.
    virtual void BlitRect(HWND window, const RECT& destination, POINT source);
    // Copies every pixel that is not the key colour onto the device, scaled to
    // the destination (the whole surface at (0, 0) when none is given).
    virtual int DrawKeyed(HDC dc, COLORREF key, const RECT* destination = nullptr);
    virtual int GetWidth() { return m_width; }
    virtual int GetHeight() { return m_height; }

    HBITMAP GetBitmapHandle() const { return m_hBitmap; }
    const BITMAPINFO* GetBitmapInfo() const { return m_pBitmapInfo; }

    // PixelFormat code of the screen (0 when not recognised).
    static int GetDisplayFormat();
    // The format Create chooses for an allowed-format mask on this display.
    static int ChooseFormat(int allowedFormats);
    // The palette that Blit realises in the window (the main frame's identity
    // palette in 8-bit modes, else none).

private:
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hPrevObject = nullptr;
    int m_width = 0;
    int m_height = 0;
    COLORREF m_clearColour = 0;
    BITMAPINFO* m_pBitmapInfo = nullptr;
};

// Bytes of a BITMAPINFO with 256 colour entries.
constexpr size_t kBitmapInfoBytes = 40 + 256 * 4;
