// The control kit of the panels and of many dialogs: owner-drawn bevel buttons (strip,
// text and choice buttons), drop-down fields, panel entry fields, and the small panel
// controls (labels, wells, sprite windows, scroll bars). Every control object created
// with new belongs to its window: it deletes itself after the window is destroyed.
#pragma once
#include "platform/afx.h"
#include "platform/afxctrl.h"
#include <cstdint>
#include <string>

#define UM_SETVALUE 0x464
#ifndef UM_POPUP_MENU
#define UM_POPUP_MENU 0x4C8
#endif

// A colour word of the layout: bit 28 names a system colour (COLOR_x in the low 16 bits),
// otherwise the word is a COLORREF.
COLORREF ResolveColour(int32_t word);

// A text on a coloured ground; presses and double clicks go on to the parent (the panel), so
// that labels also start a column drag.
class CPanelLabel : public CWnd {
public:
    BOOL Create(int id, CWnd* parent, int x, int y, int w, int h, LPCSTR text);
    void SetTextColour(int32_t word) { m_textColour = word; }
    void SetBackColour(int32_t word) { m_backColour = word; }
    void SetAlignment(int alignment) { m_alignment = alignment; }
    void SetLabelFont(CFont* font) { m_pFont = font; }
    CFont* GetLabelFont() const { return m_pFont; }
    // Draws the label into dc over the client size w x h.
    void Draw(CDC* dc, int w, int h);

protected:
    void PostNcDestroy() override { delete this; }
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    // Re-sends a press to the panel in its coordinates, so that labels start a column drag.
    void ForwardToParent(UINT message, UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int m_alignment = 0;
    CFont* m_pFont = nullptr;
    int32_t m_backColour = 0x1000000F;
    int32_t m_textColour = 0x10000012;
};

// The sunken frame around a group of fields: white inside (Create, the panels) or button
// face inside (CreatePlain, dialogs).
class CBevelWell : public CWnd {
public:
    BOOL Create(int id, CWnd* parent, int x, int y, int w, int h);
    BOOL CreatePlain(int id, CWnd* parent, int x, int y, int w, int h);
    void Draw(CDC* dc, int w, int h);

protected:
    void PostNcDestroy() override { delete this; }
    void LoadColours();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    COLORREF m_frame = 0, m_face = 0, m_window = 0, m_light = 0, m_shadow = 0;
};

// A window showing a client-sized piece of the panel bitmap.
class CSpriteWnd : public CWnd {
public:
    void SetSprite(CBitmap* bitmap, int x, int y)
    {
        m_pBitmap = bitmap;
        m_x = x;
        m_y = y;
    }
    BOOL Create(int id, CWnd* parent, int x, int y, int w, int h);

protected:
    void PostNcDestroy() override { delete this; }
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    CBitmap* m_pBitmap = nullptr;
    int m_x = 0, m_y = 0;
};

class CPanelScrollBar : public CScrollBar {
public:
    BOOL Create(int id, CWnd* parent, int x, int y, int w, int h);

protected:
    void PostNcDestroy() override { delete this; }
};

// The 3-D edge of a button: raised or sunken.
class BevelPainter {
public:
    void Draw(CDC* dc, const RECT& rect, bool sunken);
};

// Draws a face picture in one of its looks (bits, combinable).
class BitmapStateRenderer {
public:
    enum Look { Checked = 1, Disabled = 2, Selected = 4, OwnDisabledPicture = 8 };
    BitmapStateRenderer(CBitmap* face, int x, int y, int w, int h);
    ~BitmapStateRenderer();
    void Draw(CDC* target, int x, int y, int flags);

private:
    bool ColourMask(COLORREF colour);
    bool EmbossMask();
    void PaintThroughMask(CDC* target, int x, int y, int w, int h, COLORREF colour, DWORD rop, int sx = 0,
                          int sy = 0);
    CBitmap* m_face;
    int m_x, m_y, m_w, m_h;
    CDC m_faceDC, m_maskDC;
    CBitmap m_mask;
    CBitmap* m_oldFace = nullptr;
    CBitmap* m_oldMask = nullptr;
    bool m_haveMask = false;
    COLORREF m_btnFace, m_highlight, m_shadow, m_windowText, m_selection, m_selectionText, m_grayText;
};

// The owner-drawn push button: a bevel around a face picture that a derived class paints.
// A click is posted to the parent as WM_COMMAND (id, BN_CLICKED).
class CBevelButton : public CWnd {
public:
    BOOL Create(int id, CWnd* parent, int x, int y, int w, int h);
    BOOL CreateStyled(int id, CWnd* parent, int x, int y, int w, int h, DWORD style);
    virtual void SetValue(int value);
    virtual BOOL DrawFace(CDC* dc, CBitmap* face) = 0;
    int GetValue() const { return m_value; }
    void SetCheck(bool checked);
    bool GetCheck() const { return m_checked != 0; }
    bool SetToggleMode(bool on);
    void SetAutoRepeat(bool on) { m_autoRepeat = on; }
    void SetDisabledSprite(CPoint origin) { m_disabledSprite = origin; }
    bool HasDisabledSprite() const { return m_disabledSprite.x != -1 && m_disabledSprite.y != -1; }
    bool IsPressed() const { return m_pressed != 0; }
    bool IsTimerRunning() const { return m_timerRunning != 0; }
    void Redraw();
    void Fire();
    void Paint(CDC* dc, const RECT& client);

    static constexpr UINT kRepeatTimer = 1;

protected:
    void PostNcDestroy() override { delete this; }
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT id);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The repeat timer (window timer 1); a test replaces the clock behind it.
    virtual BOOL StartRepeatTimer(UINT ms) { return SetTimer(kRepeatTimer, ms, nullptr) != 0; }
    virtual void StopRepeatTimer() { KillTimer(kRepeatTimer); }
    DECLARE_MESSAGE_MAP()

    int m_value = 0;
    int m_checked = 0;
    int m_pressed = 0;
    int m_autoRepeat = 0;
    int m_firstDelay = 500;
    int m_repeatPeriod = 55;
    int m_timerRunning = 0;
    int m_toggle = 0;
    CPoint m_disabledSprite{-1, -1};
};

// A bevel button whose face is sprite `value` of a horizontal strip in the panel bitmap.
class CStripButton : public CBevelButton {
public:
    void SetStrip(CBitmap* strip, int x, int y)
    {
        m_pStrip = strip;
        m_stripX = x;
        m_stripY = y;
    }
    BOOL DrawFace(CDC* dc, CBitmap* face) override;

private:
    CBitmap* m_pStrip = nullptr;
    int m_stripX = 0, m_stripY = 0;
};

// A bevel button showing its window text.
class CTextButton : public CBevelButton {
public:
    void SetFont(CFont* font) { m_pFont = font; }
    BOOL DrawFace(CDC* dc, CBitmap* face) override;

private:
    CFont* m_pFont = nullptr;
};

// Draws a choice face: lines of text (a '|' splits a line into label and description) and
// a picture at the right.
class ChoiceFacePainter {
public:
    bool Render(CDC* target, CBitmap* face, int w, int h, CFont* font, const std::string& text,
                CBitmap* picture, const RECT& pictureRect, bool labelOnly, int valueColumn);
};

// A bevel button showing one of a ';'-separated list of choices.
class CChoiceButton : public CBevelButton {
public:
    void SetSprite(CBitmap* bitmap, int x, int y, int w, int h);
    void LoadChoices(UINT stringId);
    void SetChoices(const std::string& list);
    void SetValue(int index) override;
    void SetFont(CFont* font) { m_pFont = font; }
    CFont* GetFont() const { return m_pFont; }
    BOOL DrawFace(CDC* dc, CBitmap* face) override;
    int GetCount() const { return m_count; }
    const std::string& GetLabel() const { return m_label; }
    // Item i of the list (the text between the i-th and the next ';').
    static std::string Item(const std::string& list, int i);

protected:
    CBitmap* m_pBitmap = nullptr;
    int m_spriteX = 0, m_spriteY = 0, m_spriteW = 0, m_spriteH = 0;
    int m_count = 0;
    std::string m_choices;
    std::string m_label = "***";
    CFont* m_pFont = nullptr;
};

// The popup of a choice button: one owner-drawn item per choice, each drawn as the button's
// face (label and picture) with the looks of a bevel button; built for one popup.
class OwnerDrawChoiceMenu : public CMenu {
public:
    OwnerDrawChoiceMenu(UINT firstId, int count, int itemWidth, int itemHeight, const std::string* choices,
                        CFont* font, CBitmap* picture, int stripX, int stripY, int pictureWidth, int pictureHeight,
                        int disabledX, int disabledY);
    // Makes the popup menu with item i as command first id + i.
    bool CreateItems();
    // Items of this width show the description parts after a label column as wide as the
    // button; 0 keeps the button's width and the label parts only.
    void SetPopupWidth(int width) { m_popupWidth = width; }
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

private:
    UINT m_firstId;
    int m_count;
    int m_itemWidth, m_itemHeight;
    const std::string* m_choices;
    CFont* m_pFont;
    CBitmap* m_pPicture;
    CPoint m_strip, m_disabledStrip;
    int m_pictureWidth, m_pictureHeight;
    int m_popupWidth = 0;
};

// A choice button that opens a popup of its choices; item i sends command id + 1 + i to the
// main window.
class CChoicePopupButton : public CChoiceButton {
public:
    void SetPopupWidth(int width) { m_popupWidth = width; }
    // Shows the popup menu under the button (the press of a choice button).
    void OpenPopup();
protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
    afx_msg void OnLButtonUp(UINT, CPoint) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    int m_popupWidth = 0;
};

// The flat field with a down arrow: a click asks the parent, with UM_POPUP_MENU, to show a
// menu under it.
class CDropDownField : public CWnd {
public:
    BOOL Create(int id, CWnd* parent, int x, int y, int w, int h);
    BOOL CreateStyled(int id, CWnd* parent, int x, int y, int w, int h, BOOL showArrow);
    void SetMenuId(int id) { m_menuId = id; }
    int GetMenuId() const { return m_menuId; }
    void SetFieldFont(CFont* font) { m_pFont = font; }
    void SetTextColour(COLORREF colour, BOOL followSystem);
    bool IsPressed() const { return m_pressed != 0; }
    void Draw(CDC* dc, int w, int h);
    // Where the text begins and where the arrow begins in a field `width` wide: the text
    // is cut off short of the arrow.
    static int TextLeft() { return kTextLeft; }
    static int ArrowLeft(int width) { return width - kArrowRight - kArrowWidth; }
    // The width that shows `text` whole in the field's font, clear of the arrow.
    int WidthFor(const char* text);

protected:
    void PostNcDestroy() override { delete this; }
    void LoadColours();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DECLARE_MESSAGE_MAP()

    static constexpr int kTextLeft = 3, kArrowWidth = 7, kArrowRight = 6, kArrowGap = 3;
    COLORREF m_face = 0, m_frame = 0, m_light = 0, m_shadow = 0, m_darkShadow = 0, m_text = 0;
    int m_systemText = 1;
    int m_pressed = 0;
    int m_showArrow = 1;
    int m_menuId = 0;
    CFont* m_pFont = nullptr;
};

// The field that shows the chosen item of submenu 0 of its own menu; a click tracks that
// menu (the current item checked) and sends the chosen command to the parent, which
// calls SetCurrentItem to show it.
class CMenuChoiceField : public CDropDownField {
public:
    // Shows the text of item `position` of submenu 0 (empty when there is none).
    void SetCurrentItem(int position);
    int GetCurrentItem() const { return m_current; }
    // The width that shows the widest item of submenu 0 whole.
    int WidthForItems();

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int m_current = 0;
};

// The entry field of the panels: filters characters by its flags and, in list mode, is a
// one-line picker over a multi-line list of choices.
class CPanelEdit : public CEdit {
public:
    enum Flags { Digits = 1, ReadOnly = 2, Decimal = 4, ListMode = 8, KeepObject = 0x10 };
    BOOL Create(int id, CWnd* parent, int x, int y, int w, int h, int flags);
    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }
    void SelectVisibleLine();
    // Whether a typed character reaches the edit control (not in list mode).
    bool AcceptsChar(UINT ch);

protected:
    void PostNcDestroy() override
    {
        if (!(m_flags & KeepObject))
            delete this;
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void NotifyChange();

private:
    int m_flags = 0;
};
