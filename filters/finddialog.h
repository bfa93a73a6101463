// The Find dialog (Information > Find, Ctrl+F): a catalogue of names (all objects,
// planets, moons, asteroids, comets, stars, deep-sky objects and constellations under
// several kinds of names, the dictionary, the photo gallery), searched as the user types;
// "List Links" lists what can be done with the chosen name (look at, lock on, locate on,
// information, report, ephemerides ...), and OK hands the command text of the chosen
// link to the main frame, which runs it on the document.
#pragma once
#include "document/dialogbases.h"
#include "filters/kwindex.h"
#include "filters/topicfile.h"
#include "panels/fieldedits.h"
#include <string>
#include <vector>

class CVirtualList;
class CDropDownField;

struct FindCatalogueEntry {
    int code;            // up to 9: the position in the catalogue menu; else submenu code / 10, item code % 10
    const char* index;   // "index:" + index + ".kwd" / ".idx"
    UINT command;        // its item in the catalogue menu
};
constexpr int kFindCatalogueCount = 19;
extern const FindCatalogueEntry kFindCatalogues[kFindCatalogueCount];
// The catalogue of a code, or null.
const FindCatalogueEntry* FindCatalogueOf(int code);

// Kept across openings (0 at start): the catalogue in use, and the row and link chosen at
// the last OK.
extern int g_FindCatalogue, g_FindEntry, g_FindLink;

class CFindDialog : public CPalDialog {
public:
    explicit CFindDialog(CWnd* parent);
    ~CFindDialog() override;

    // The command text of the confirmed link: its lines, each followed by ";", joined by
    // "\n"; empty when no link was chosen. Valid after DoModal gave IDOK.
    const std::string& GetCommand() const { return m_command; }
    // Makes the code the catalogue in use; another catalogue starts at its first row.
    static void SetFindCatalogue(int code);
    static const char* GetIndexFolder() { return FindIndexFolder(); }

    // What the dialog shows now (tests).
    CVirtualList* GetResultList() const { return m_pList; }
    KeywordIndex& GetIndex() { return m_index; }
    CDropDownField* GetCatalogueField() const { return m_pField; }

    // The tooltip control of the dialog's fields (tests).
    CToolTipCtrl& GetToolTip() { return m_tip; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    virtual void ReplaceList();

private:
    // Opens the catalogue's index and topic file under the wait cursor.
    bool OpenIndex();
    bool OpenIndexFiles();
    void UpdateCaption(bool show);
    void ClearLinks();
    void ListLinks(int select);
    void Confirm();
    void TrackCatalogueMenu(LPARAM point);
    void ShowRowInEdit(int row);
    void RestartAtFirstRow();
    void AddToolTips();

    KeywordIndex m_index;
    TopicList m_topics;
    CVirtualList* m_pList = nullptr;
    CDropDownField* m_pField = nullptr;
    CListSearchEdit m_search;
    CFont m_normal, m_bold, m_small;
    // The search field is drawn on it.
    CBrush m_searchBrush;
    CToolTipCtrl m_tip;
    std::vector<std::string> m_tipTexts;
    std::string m_command;
    int m_updating = 0;
};

// Runs the dialog for the main frame: the command text of the chosen link, empty when
// cancelled or when the catalogue cannot be opened.
std::string RunFindDialog(CWnd* parent);
// Makes the main frame's Information > Find open this dialog.
void InstallFindDialog();
