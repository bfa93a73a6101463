// The user-objects dialog (Tools > Add User Object): a sheet with one page per kind of
// user object. Each page lists the names of its user catalogue file, shows the selected
// record, creates, edits and deletes records through the kind's editor, and runs links
// (command statements on the active document) on the selected object.
#pragma once
#include "document/dialogbases.h"
#include "panels/fieldedits.h"
#include "usercat/editorlink.h"
#include "usercat/usercatfiles.h"

#include <string>

class CNX3Doc;
class FrameLink;

// Owns the fonts and the brush the pages and their editors draw with.
class CUserObjectsSheet : public CPropertySheet {
public:
    explicit CUserObjectsSheet(CWnd* parent);
    ~CUserObjectsSheet() override;
    CFont m_boldFont;     // "Arial" bold 10 pt
    CFont m_normalFont;   // "Arial" 10 pt
    CFont m_sansFont;     // "MS Sans Serif" 8 pt
    CFont m_symbolFont;   // "Symbol" 10 pt
    CBrush m_searchBrush; // the search fields' background
};

class CUserCatalogPage : public CPropertyPage {
public:
    // page: 0 asteroids, 1 comets, 2 spacecraft, 3 stars, 4 deep sky.
    explicit CUserCatalogPage(int page);
    ~CUserCatalogPage() override;
    const UserKindInfo& Kind() const { return *m_kind; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;       // runs the selected link and ends the dialog
    void OnCancel() override;   // ends the dialog

    CListBox m_objectList;      // 1877
    CListBox m_linkList;        // 1839
    CListSearchEdit m_searchEdit;
    uint8_t m_record[kMaxUserRecordSize] = {};   // editing units
    UserCatalogPaths m_paths;

protected:
    afx_msg void OnNew();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    afx_msg void OnSelectObject();
    afx_msg void OnSearchChange();
    afx_msg void OnLinkDblClk();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    int OnVKeyToItem(UINT key);
    void TypeIntoSearch(char c);
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT message);
    void FillLinks(int fill);
    void EnableRecordButtons(BOOL enable);
    std::string SelectedName() const;
    void SetSearchText(const char* text);
    // Reads the record of m_record's name from the file and converts it for display.
    void ReadRecord();
    void ShowRecord();
    int AppendRecord();
    int ReplaceRecord();
    void AfterReplace();
    void ReloadLayer();
    // Whether the sky's layer holds the shown record (always, for the kinds other than
    // stars and deep-sky objects, whose layers keep the file's records in memory): a
    // record written into the file behind the layer comes in only when it next loads.
    bool LayerHolds();
    void RememberPage();
    int RunEditor();
    bool AskReplace();
    CWnd* Dialog() const;

    const UserKindInfo* m_kind;
    int m_settingSearchText = 0;
};

class CUserObjectsDialog : public CPalDialog {
public:
    explicit CUserObjectsDialog(CWnd* parent);
    ~CUserObjectsDialog() override;
    BOOL OnInitDialog() override;
    // Enter: the front page's OK button, when it is enabled.
    void OnOK() override;

    CUserObjectsSheet* m_pSheet = nullptr;
    CUserCatalogPage* m_pages[kUserKindCount] = {};

    // Where the page last left through its OK or Cancel lives (the main frame's member).
    static int32_t* s_pRememberedPage;

protected:
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    DECLARE_MESSAGE_MAP()
};

// Gives the frame its user-objects dialog and its "Add Object From File" command.
void InstallUserCatalog();
// The frame's command: runs the dialog on the frame's remembered page.
int RunUserObjectsDialog(FrameLink* frame);
