// The window shown while the program starts: the loading picture, centred on the screen.
#pragma once
#include "platform/afx.h"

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

// A picture file loaded once and drawn at its own size.
class CachedBitmap {
public:
    void SetPath(const char* path) { m_path = path ? path : ""; }
    // 0 on success.
    int Load();
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void Draw(CDC*, int, int, int, int, int, int) {}
    void Release() {}

private:
    CString m_path;
    int m_width = 0;
    int m_height = 0;
};
