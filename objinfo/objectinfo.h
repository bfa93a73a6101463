// The strip dialog that every object-information window derives from: a narrow
// "Object info" strip with the object's position and key values, the object combo,
// and the buttons Center, Lock, Report, Ephemerides, More... and Close. "More..."
// unfolds a sheet of the type's pages below the strip.
#pragma once
#include "document/dialogbases.h"
#include "framework/objectref.h"
#include "objinfo/infotext.h"
#include <cstdint>
#include <string>
#include <vector>

class CNX3Doc;
struct ReportObjectRecord;

// Controls common to every strip template.
enum StripControl : int {
    IDC_INFO_OBJECT_LABEL = 1589,
    IDC_INFO_OBJECT = 1527,
    IDC_INFO_RA_LABEL = 1017,
    IDC_INFO_RA = 1019,
    IDC_INFO_DEC_LABEL = 1010,
    IDC_INFO_DEC = 1020,
    IDC_INFO_CONSTELLATION = 2075,
    IDC_INFO_UPPER_FRAME = 1536,
    IDC_INFO_FRAME = 1537,
    IDC_INFO_SHEET_ANCHOR = 1538,
    IDC_INFO_CENTER_LABEL = 1533,
    IDC_INFO_CENTER = 5,
    IDC_INFO_LOCK = 4,
    IDC_INFO_REPORT_LABEL = 1534,
    IDC_INFO_REPORT = 3,
    IDC_INFO_EPHEMERIDES = 7,
    IDC_INFO_MORE_LABEL = 1535,
    IDC_INFO_MORE = 6,
    IDC_INFO_CLOSE = 1,
};

// State handed from a dialog replaced by picking another object to the next one; a
// dialog closed by the user forgets it. rect.right == 0: no place remembered.
extern BOOL g_infoDialogExpanded;
extern int g_infoDialogPage;
extern RECT g_infoDialogRect;

class CObjectInfoDialog : public CNXDialog {
public:
    CObjectInfoDialog(UINT templateId, CWnd* parent);
    ~CObjectInfoDialog() override;

    void PostNcDestroy() override;
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    // While the main window's help-cursor mode is on, a command is not run: it opens
    // the Help Manual page of its control (and ends the mode), or is swallowed when
    // the control has none.
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

    // listIndex: entry n of the view's picked list (0 or more), -1 opened by the
    // visibility report, -2 by the ephemerides, -2000 by LOAD DIALOG INFO.
    virtual void SetObject(int16_t listIndex, int32_t objectId, BOOL refresh);
    // 0: nothing to mark; 1: right ascension and declination (radians) in a and b;
    // 2: a and b are a pixel position in the sky view.
    virtual int16_t GetRaDec(double& a, double& b);
    // Called after every refresh of the document while the dialog is open.
    virtual void OnDocumentRefresh() {}
    // Fills the strip's fields from the object.
    virtual void UpdateFields() {}
    // The visibility report's record of an object, from a zero-filled start: false
    // (after the message "No object is currently selected") for type 0.
    virtual bool FillReportDescriptor(int32_t type, int32_t id, ReportObjectRecord& record);
    // The pages of the unfolded sheet, added in their order; none by default.
    virtual void AddPages(CScaledPropertySheet& /*sheet*/) {}
    // The pages are gone (folding): forget the pointers to them.
    virtual void PagesDeleted() {}
    // Button 7 follows the sheet in the dialogs that have it.
    virtual bool MovesEphemeridesButton() const { return false; }

    // Puts a view model's texts, visibility and fonts into the controls.
    void ShowFields(const StripFields& fields);
    // The constellation lookup and abbreviations of the active document's scene.
    static int ConstellationIndexAt(double ra, double dec);
    static std::string ConstellationAbbreviation(int index);

    // Remembers the state for the next dialog and destroys the window.
    void SaveStateAndClose();
    // Unfolds or folds the sheet ("More..." / "Brief").
    void ToggleMore();
    // Grows (folded) or shrinks (unfolded) the strip by h pixels around the sheet.
    void ArrangeForSheet(int h);

    // The document and view the dialog works for: the main window's active ones.
    static CNX3Doc* ActiveDoc();

    CRect m_stripRect;
    CRect m_sheetRect;
    BOOL m_expanded = FALSE;
    CScaledPropertySheet* m_pSheet = nullptr;
    ObjectRefArray m_objects;
    int32_t m_objectId = -1;
    int32_t m_objectType = 0;
    int16_t m_listIndex = 0;
    BOOL m_modal = FALSE;
    CFont* m_fonts[4] = {};

protected:
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnSelendokObject();
    afx_msg void OnMore();
    afx_msg void OnCenter();
    afx_msg void OnLock();
    // The visibility report and the ephemerides of the object; a window that one of them
    // opened (list index -1 or -2) goes back to it instead.
    afx_msg void OnReport();
    afx_msg void OnEphemerides();
    DECLARE_MESSAGE_MAP()

private:
    // The help-cursor mode's handling of a command id: TRUE when the mode took it.
    BOOL HelpModeCommand(UINT id);
    void Forget();
    void DeleteSheet();
};

// Sets font on every descendant of parent, without redrawing.
void SetFontOnDescendants(CWnd* parent, CFont* font);
// Puts a view model's texts, visibility and fonts (of the four given) into the
// controls of a window (a strip or a page).
void ApplyStripFields(CWnd* wnd, const StripFields& fields, CFont* const fonts[4]);
// Shows menu resource menuId's first popup at the screen point packed in point (x low,
// y high; UM_POPUP_MENU's lParam), right-aligned, with a check mark on position
// checked and the items whose commands greyed() answers true greyed; the chosen
// command goes to owner. False when the menu is missing.
bool TrackInfoMenu(CWnd* owner, UINT menuId, LPARAM point, int checked, bool (*greyed)(UINT, const void*) = nullptr,
                   const void* context = nullptr);
// The text of item position of menu resource menuId's first popup.
CString InfoMenuItemText(UINT menuId, int position);

// The dialog template of an object's information window: 0 when none shows it.
UINT ObjectInfoDialogTemplate(int32_t type, int32_t id);
// The dialog of an object, not yet created; null when its type has none.
CObjectInfoDialog* NewObjectInfoDialog(int32_t type, int32_t id, CWnd* parent);
