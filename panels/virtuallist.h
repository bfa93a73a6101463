// A single-column list that stores no rows: each row's text is asked from its source when
// it is painted, so lists of tens of thousands of catalogue names show at once.
#pragma once
#include "platform/afx.h"
#include <cstdint>

class VirtualListSource {
public:
    virtual ~VirtualListSource() = default;
    virtual int32_t GetCount() = 0;
    // Copies the row's text with a terminating zero; returns its length (a null buffer of
    // size 0 asks only for the length).
    virtual int32_t GetText(char* buffer, int32_t size, int32_t row) = 0;
    virtual int32_t GetItemData(void* out, int32_t size, int32_t row) = 0;
    // The first row matching the text in the source's order, or the count past the last.
    virtual int32_t FindPrefix(const char* text) = 0;
};

class CVirtualList : public CWnd {
public:
    enum Notification { SelectionChanged = 1, DoubleClicked = 2 };
    void SetSource(VirtualListSource* source, int row);
    int GetCount() const { return m_count; }
    int GetTopIndex() const { return m_top; }
    int GetCurSel() const { return m_selection; }
    int GetVisibleRows() const { return m_visibleRows; }
    int GetFullRows() const { return m_fullRows; }
    int GetRowHeight() const { return m_rowHeight; }
    void SetCurSel(int row);
    int GetTextLength(int row);
    int GetText(int row, char* buffer);   // buffer of 4096
    void GetTextString(int row, CString& out);
    int GetItemData(int row, void* out, int size);
    int SelectPrefix(const char* text);

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnSetFocus(CWnd*);
    afx_msg void OnKillFocus(CWnd*);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DECLARE_MESSAGE_MAP()

private:
    bool HasRows() const { return m_source && m_count > 0; }
    void Measure(int cy);
    void UpdateScrollBar();
    void UpdateScrollPos();
    void Notify(int code);
    void DrawFocus(CDC* dc);
    // Moves the top so that the selection is visible.
    void FollowSelection();

    VirtualListSource* m_source = nullptr;
    int32_t m_count = 0, m_top = 0, m_selection = 0, m_visibleRows = 0, m_fullRows = 0;
    int32_t m_rowHeight = 10, m_charWidth = 6;
    HFONT m_font = nullptr;
};
