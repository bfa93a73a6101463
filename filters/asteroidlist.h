// A single-column list for long lists whose items stay in one raw block as read from a
// file and become text only when a row is drawn or compared; and the list of asteroid
// names of the filter box's Asteroids page over it.
//
// The list draws its rows into an off-screen bitmap and copies that to the screen; it
// scrolls with its own scroll bar; Up and Down move the selection, Page Up, Page Down,
// Home and End only the visible range; a typed prefix selects the item it leads to.
// Notifications to the parent, posted: WM_COMMAND (code 1 selection changed after every
// key and click, code 2 double click) and WM_VKEYTOITEM for typed characters.
#pragma once
#include "platform/afx.h"
#include <cstdint>
#include <vector>

class CVirtualListWnd : public CWnd {
public:
    CVirtualListWnd() = default;
    ~CVirtualListWnd() override;

    // A visible child with a client edge, border and vertical scroll bar; the font is not
    // owned. The number of rows is fixed here: client height / character height.
    BOOL Create(const RECT& rect, CWnd* parent, int id, HFONT font);
    // Reloads the items from a source; the selection is cleared and the first item shown.
    int Load(int source);
    // Selects an item and scrolls it into view; a negative index clears the selection; an
    // index past the last item is ignored.
    void SetCurSel(int index);
    // Selects the item a typed key leads to (compared upper-cased and folded).
    void SelectPrefix(CString text);
    int GetCount() const { return m_count; }
    int GetCurSel() const { return m_selection; }
    int GetTopIndex() const { return m_top; }
    int GetVisibleRows() const { return m_visibleRows; }
    const uint8_t* GetItemBuffer() const { return m_items.empty() ? nullptr : m_items.data(); }
    bool IsScrollBarShown() const { return m_scrollShown; }

    virtual void GetItemText(int index, CString& text) = 0;
    virtual void Reload(int source) = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Filled by Reload.
    std::vector<uint8_t> m_items;
    int m_count = 0;

private:
    void Redraw();
    void Blit(CDC* dc);
    void Scroll(int code, int position);
    void Notify(int code);

    int m_id = 0;
    HFONT m_hFont = nullptr;
    CDC m_memDC;
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap = nullptr;
    HGDIOBJ m_hOldFont = nullptr;
    int m_bitmapWidth = 0, m_bitmapHeight = 0;
    int m_visibleRows = 0;
    int m_top = 0;
    int m_selection = -1;
    bool m_scrollShown = false;
    bool m_hasFocus = false;
};

// The asteroid names: source 0 the built-in index "Index:fastrds.idx" (20-byte records:
// big-endian int16 catalogue index, char[18] name), source 1 the user file
// user_Asteroids.ctl (4-byte header, 136-byte records with the name at 0).
class CAsteroidListWnd : public CVirtualListWnd {
public:
    static constexpr size_t kIndexRecord = 20, kUserRecord = 136, kUserHeader = 4;

    void GetItemText(int index, CString& text) override;
    void Reload(int source) override;
    // Takes the bytes of a source's file as Reload reads them (no window needed).
    void Assign(int source, std::vector<uint8_t> bytes);
    // The catalogue index of a built-in row, -1 when there is none.
    int CatalogueIndex(int index) const;
    // Sorts the user records by name without regard to case (source 1 only).
    void SortUserRecords();
    // The user asteroid file the list reads (INI "WorkDir" + "USER" + "\user_Asteroids.ctl").
    static CString UserFilePath();

private:
    int m_source = 0;
};
