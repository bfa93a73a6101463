// The blue field labels of the information windows: a click opens the dictionary
// article or Help Manual page that line `index` of section `key` of
// "Catalogs:OIRefDic.txt" names.
#pragma once
#include "objinfo/refdic.h"
#include "platform/afx.h"

class CHotLinkLabel : public CWnd {
public:
    CHotLinkLabel();
    // A visible child over rect (parent client coordinates) showing caption in font
    // with the DrawText format; with an alternate font the caption is cells split at
    // '|', the even ones drawn in altFont, the odd ones in font, bottom-aligned.
    BOOL Create(const char* key, int index, const char* caption, CWnd* parent, const RECT& rect, CFont* font,
                CFont* altFont, UINT format, UINT id);
    // A red line along the bottom edge.
    void SetUnderline() { m_underline = TRUE; }
    // Opens what the label leads to; false when the index names nothing usable.
    bool Follow() const;

    // Draws the caption into dc within the client rectangle r.
    void Draw(CDC* dc, const CRect& r);

    CString m_caption;
    CString m_key;
    int m_index = 0;
    COLORREF m_color = RGB(0, 0, 255);
    CFont* m_pFont = nullptr;
    CFont* m_pAltFont = nullptr;
    UINT m_format = 0;
    BOOL m_pressed = FALSE;
    BOOL m_underline = FALSE;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// Replaces the hidden label labelId of parent by link, at the label's place and with
// its text (or caption when given). False when the label is missing.
bool CreateHotLinkOver(CHotLinkLabel& link, CWnd* parent, int labelId, const char* key, int index, CFont* font,
                       UINT format, CFont* altFont = nullptr, const char* caption = nullptr);

// Opens the link of line index of section key: the dictionary article through the
// dictionary window, a Help Manual page through the Help Manual browser (as a file
// address). False when nothing was opened.
bool FollowRefDicLink(const char* key, int index);
