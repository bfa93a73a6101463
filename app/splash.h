// The window shown while the program starts: the loading picture, centred on the screen.
#pragma once
#include "mediaobjects/cachedbitmap.h"
#include "platform/afx.h"
#include <cstdint>
#include <vector>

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
