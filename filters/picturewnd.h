// A bevelled button whose face is a rectangle cut out of a bitmap held in memory: one
// picture holds many small images side by side and each button shows its own part. One
// palette index (or, for 24-bit pictures, one colour) is transparent; the other pixels keep
// their colours or are drawn as a one-colour glyph. The face is drawn once into an
// off-screen surface and copied from there at every paint. A button may show a line of
// text instead.
#pragma once
#include "framework/dibfile.h"
#include "panels/controls.h"
#include <string>

class CPictureWnd : public CBevelButton {
public:
    // 0xFFFF as a glyph or text colour: the system button-text colour.
    static constexpr COLORREF kButtonText = 0xFFFF;

    CPictureWnd() = default;
    ~CPictureWnd() override;

    // The part (srcX, srcY from the picture's top, width x height) of a picture the
    // caller keeps loaded while the button lives.
    void SetPicture(const DibFile* picture, int srcX, int srcY, int width, int height);
    void SetKeyColors(int keyColor, int copyColors, COLORREF glyphColor);
    void SetText(const char* text, int length, COLORREF textColor, CFont* font, int width, int height);
    BOOL DrawFace(CDC* dc, CBitmap* face) override;

    // The off-screen surface's size (tests).
    CSize GetSurfaceSize() const { return CSize(m_width, m_height); }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void ReleaseSurface();
    void DrawSurface(CDC* dc);

    const DibFile* m_pPicture = nullptr;
    int m_srcX = 0, m_srcY = 0;
    int m_width = 0, m_height = 0;
    int m_trueColor = 0;
    int m_copyColors = 0;
    int m_keyColor = 0;
    COLORREF m_glyphColor = 0;
    std::string m_text;   // a copy: the caller's text need not outlive the call
    int m_hasText = 0;
    COLORREF m_textColor = 0;
    CFont* m_pTextFont = nullptr;
    int m_dirty = 0;
    int m_resize = 0;
    CDC m_memDC;
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap = nullptr;
};

// True when the picture holds the whole part (x, y from its top, w x h).
bool PictureCovers(const DibFile& picture, int x, int y, int w, int h);
