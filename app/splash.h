// The window shown while the program starts: the loading picture, centred on the screen.
#pragma once
#include "platform/afx.h"
#include <cstdint>
#include <vector>

class CachedBitmap;

class CSplashWnd : public CFrameWnd {
public:
    CSplashWnd();
    ~CSplashWnd() override;
    // Creates the hidden owner frame (kept by the application) and the splash itself.
    BOOL Create();
    void PostNcDestroy() override;

    CachedBitmap* m_pPicture = nullptr;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

// A picture file (.pic) decoded once into colour pixels and drawn at its own size.
class CachedBitmap {
public:
    void SetPath(const char* path) { m_path = path ? path : ""; }
    // 0 on success; 1 when the file cannot be read or decoded (the picture is then
    // empty and draws nothing).
    int Load();
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Draws width x height pixels from (sourceX, sourceY) of the picture at (x, y).
    void Draw(CDC* pDC, int x, int y, int width, int height, int sourceX, int sourceY);
    void Release();

private:
    CString m_path;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;  // rows top to bottom, 0x00RRGGBB
};
