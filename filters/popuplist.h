// The drop-down list of the time-zone fields: a bordered popup below a field; the selection
// follows the mouse, a click on a row or Enter reports the row to the owner with
// UM_POPUP_LIST_RESULT (wParam the row, -1 for Escape or no selection), a click outside
// closes it without a word. It deletes itself when it closes.
#pragma once
#include "platform/afx.h"
#include "platform/afxctrl.h"
#include "res/resids.h"

#define UM_POPUP_LIST_RESULT 0x5F4

// The zone hours of the 52 rows of the time-zone list (strings 61585 + row).
constexpr int kTimeZoneRows = 52;
constexpr UINT kFirstTimeZoneString = IDS_FIRST_TIME_ZONE;
float TimeZoneTable(int row);

class CPopupListWnd : public CListBox {
public:
    // rect: screen coordinates, the list's top right corner at the bottom right corner of
    // the field it drops from; it is changed to the place the list took: its height whole
    // rows, above the field when there is no room below, moved in from the screen's edges.
    BOOL Create(CWnd* owner, RECT* rect);
    // Closes the list (the frame and the list go; the object deletes itself).
    void Close();

    // The list open now, if any (tests, and the frame's command lock).
    static CPopupListWnd* s_pOpen;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PostNcDestroy() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void Report(int row);
    int RowAt(CPoint point);
    // The row Enter or a click reports: the owner's row (LB_SETCURSEL) until the user moves
    // the selection with a key or the mouse. A row the list gained by taking the focus
    // is not a choice.
    int ChosenRow();

    CWnd* m_pOwner = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    int m_ownerRow = -1;
    bool m_userMoved = false;
};
