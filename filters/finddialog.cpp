/*
 * Runs the modal Find dialog, which leads from a keyword to its linked topics and returns the
 * command text of the chosen one. The catalogue code selects a keyword index and a topic file;
 * typing in the edit moves the result list, List Links fills the second list from the selected
 * row, and OK turns the selected link into the command. Edit, list and links are kept in step
 * through OnCommand, where a change of selection empties the links until they are listed again.
 * Catalogue, row and link live in globals, so the next opening resumes where the last confirmed
 * one ended.
 */
#include "filters/finddialog.h"
#include "document/frameservices.h"
#include "document/framelink.h"
#include "document/mediapaths.h"
#include "panels/controls.h"
#include "panels/virtuallist.h"
#include "platform/doc_menu.h"
#include "res/resids.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <sys/stat.h>

int g_FindCatalogue = 0, g_FindEntry = 0, g_FindLink = 0;

// A code is also a position in the catalogue menu. Below 10 it is an item of the top level; from
// 10 on, the tens are the submenu and the units the item in it, so 52 is item 2 of submenu 5. The
// text is the base name of the .kwd and .idx files, and the last number is the menu command that
// OnCommand looks for. Moving a menu item therefore means changing its code here.
const FindCatalogueEntry kFindCatalogues[kFindCatalogueCount] = {
    {0, "find_all", 33026},
    {1, "find_planets", 33027},
    {2, "find_moons", 33028},
    {30, "find_asteroids", 33029},
    {31, "find_astr_pr", 33030},
    {40, "find_comets", 33031},
    {41, "find_com_des", 33032},
    {50, "find_stars", 33034},
    {51, "find_stars_BSC5", 33221},
    {52, "find_stars_FK5", 33222},
    {53, "find_stars_BFN", 33223},
    {60, "find_deepsky", 33036},
    {61, "find_deepsky_m", 33037},
    {62, "find_deepsky_ngc_ic", 33038},
    {63, "find_deepsky_rest", 33224},
    {70, "find_constellations_lat", 33225},
    {71, "find_constellations_english", 33226},
    {8, "find_dictionary", 33040},
    {9, "find_photogalery", 33227},
};

const FindCatalogueEntry* FindCatalogueOf(int code)
{
    for (const FindCatalogueEntry& e : kFindCatalogues)
        if (e.code == code)
            return &e;
    return nullptr;
}

namespace {

enum : int {
    kTemplate = IDD_FIND, kMenu = IDR_FIND_CATALOGUES,
    kList = 1877, kSearch = 1001, kListLinks = 3, kLinks = 1839, kFindLabel = 1878, kFieldPlace = 1876,
    kNamesGroup = 1879, kLinksGroup = 1880, kShowLabel = 1881, kField = 10000,
};
constexpr int kSearchLimit = 60;
constexpr int kCaptionMax = 30;
constexpr size_t kCommandMax = 1023;
// The search field's background.
constexpr COLORREF kSearchBackground = PALETTERGB(200, 200, 255);

CString Text(UINT id, const char* fallback)
{
    CString s;
    if (!s.LoadString(id))
        s = fallback;
    return s;
}

// The text of an item of a menu, without its access-key marks.
std::string ItemText(HMENU menu, int position)
{
    char text[128] = "";
    if (!menu || GetMenuString(menu, UINT(position), text, sizeof text, MF_BYPOSITION) <= 0)
        return "";
    std::string out;
    // A single & is dropped and a doubled one leaves one behind, as its first half is kept and its
    // second is not. Copying stops at a tab, where a menu text's shortcut begins.
    for (const char* p = text; *p && *p != '\t'; ++p)
        if (*p != '&' || p[1] == '&')
            out += *p;
    return out;
}

// Item data of a link: line count in the top byte, first line below.
constexpr DWORD_PTR LinkData(int lines, int first)
{
    return DWORD_PTR((uint32_t(lines) & 0xFF) << 24 | (uint32_t(first) & 0xFFFFFF));
}

}  // namespace


CFindDialog::CFindDialog(CWnd* parent) : CPalDialog(UINT(kTemplate), parent)
{
    m_searchBrush.CreateSolidBrush(kSearchBackground);
}

CFindDialog::~CFindDialog()
{
    delete m_pList;   // its window went with the dialog
}

void CFindDialog::SetFindCatalogue(int code)
{
    // A row number means something only within its catalogue, so it is reset when the code really
    // changes and kept when the same one is set again.
    if (code != g_FindCatalogue) {
        g_FindCatalogue = code;
        g_FindEntry = 0;
    }
}

bool CFindDialog::OpenIndex()
{
    CWaitCursor wait;
    return OpenIndexFiles();
}

bool CFindDialog::OpenIndexFiles()
{
    // Both files are closed before the code is looked up, so a failure below does not leave the
    // previous catalogue's data open.
    m_index.Close();
    m_topics.Close();
    const FindCatalogueEntry* e = FindCatalogueOf(g_FindCatalogue);
    if (!e)
        return false;
    const std::string base = std::string(GetIndexFolder()) + e->index;
    const std::string path = ResolveMediaPath((base + ".kwd").c_str());
    if (!m_index.Open(path.c_str(), UsesNaturalOrder(e->index))) {
        // Said once for each file; Find then ends (or keeps the list empty).
        static std::set<std::string> told;
        // insert reports true only for a path not yet in the set, and the set lasts as long as the
        // program runs.
        if (told.insert(path).second) {
            struct stat st;
            // Separates a regular file that exists but cannot be read as an index from one that is
            // absent or is, say, a folder.
            const bool there = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
            const std::string text = "'" + path + "'\n" + (there ? "File damaged: it is no keyword index" : "Can't open file");
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        }
        return false;
    }
    m_topics.Open(ResolveMediaPath((base + ".idx").c_str()));   // without it the links stay empty
    return true;
}

void CFindDialog::ReplaceList()
{
    // The template's list box serves only as a placeholder. Its rectangle, caption, tab stop and
    // place in the tab order are read before it is destroyed, and the new list takes the same id,
    // so that GetDlgItem and OnCommand find it as before.
    CWnd* old = GetDlgItem(kList);
    CRect r(0, 0, 0, 0);
    CString text;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
    CWnd* before = nullptr;
    if (old) {
        old->GetWindowRect(&r);
        ScreenToClient(&r);
        old->GetWindowText(text);
        style |= old->GetStyle() & WS_TABSTOP;
        before = old->GetWindow(GW_HWNDPREV);
        old->DestroyWindow();
    }
    m_pList = new CVirtualList;
    m_pList->CreateEx(WS_EX_CLIENTEDGE, nullptr, text, style, r, this, kList);
    // The same place in the tab order: after the control that stood before the list box.
    if (before)
        m_pList->SetWindowPos(before, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_pList->SetFont(&m_normal, FALSE);
    m_pList->SetSource(&m_index, g_FindEntry);
}

void CFindDialog::UpdateCaption(bool show)
{
    if (!m_pField)
        return;
    HMENU menu = NXLoadMenu(kMenu);
    HMENU top = menu ? GetSubMenu(menu, 0) : nullptr;
    const int code = g_FindCatalogue;
    std::string caption = ItemText(top, code >= 10 ? code / 10 : code).substr(0, kCaptionMax);
    m_pField->SetWindowText(caption.c_str());
    if (show) {
        m_pField->EnableWindow(TRUE);
        m_pField->ShowWindow(SW_SHOW);
    }
    m_pField->Invalidate(FALSE);
    m_pField->UpdateWindow();
    CString label;
    // Code 52 names both its submenu and the item in it, codes 0 to 3 get the "by Proper names"
    // form, and 8 and 9 show the caption alone.
    if (code >= 10) {
        const std::string item = ItemText(GetSubMenu(top, code / 10), code % 10);
        label.Format((LPCSTR)Text(IDS_SHOW_KIND_BY, "Show %s by %s"), caption.c_str(), item.c_str());
    } else if (code <= 3) {
        label.Format((LPCSTR)Text(IDS_SHOW_BY_PROPER_NAMES, "Show %s by Proper names"), caption.c_str());
    } else {
        label.Format((LPCSTR)Text(IDS_SHOW_KIND, "Show %s"), caption.c_str());
    }
    SetDlgItemText(kShowLabel, label);
    if (menu)
        DestroyMenu(menu);
}

void CFindDialog::ShowRowInEdit(int row)
{
    CString name;
    if (m_pList && row >= 0 && row < m_pList->GetCount())
        m_pList->GetTextString(row, name);
    // SetWindowText raises EN_CHANGE while it runs. Without this flag OnCommand would take the new
    // text for typing, search again and clear the links. A row out of range empties the edit.
    m_updating = 1;
    m_search.SetWindowText(name);
    m_search.SetSel(0, -1);
    m_updating = 0;
}

void CFindDialog::ClearLinks()
{
    if (auto* links = static_cast<CListBox*>(GetDlgItem(kLinks)))
        links->ResetContent();
    // With no links listed, Enter has to list them rather than confirm, so the default button
    // moves to List Links and OK is disabled. ListLinks reverses both.
    SetDefID(kListLinks);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
}

void CFindDialog::ListLinks(int select)
{
    auto* links = static_cast<CListBox*>(GetDlgItem(kLinks));
    if (!links || !m_pList)
        return;
    links->ResetContent();
    const int row = m_pList->GetCurSel();
    CString rowText;
    if (row >= 0 && row < m_pList->GetCount())
        m_pList->GetTextString(row, rowText);
    std::string keyword = (LPCSTR)rowText;
    // The part from the first parenthesis on is cut before titles are formed, so "Mars (planet)"
    // becomes "Mars " with its blank. Without a parenthesis the whole text stays.
    keyword = keyword.substr(0, keyword.find('('));
    uint32_t ids[TopicList::kMaxTopics] = {};
    const int n = row >= 0 && row < m_pList->GetCount() ? m_pList->GetItemData(row, ids, TopicList::kMaxTopics) : 0;
    // At most kMaxTopics - 1 topics are passed on, and a negative count becomes none.
    m_topics.SetTopics(ids, std::clamp(n, 0, TopicList::kMaxTopics - 1));
    for (int i = 0; i < m_topics.GetTopicListCount(); ++i) {
        char title[256];
        int lines = 0, first = 0;
        // Skipped topics make list positions differ from topic numbers. Each entry therefore
        // carries its own line range, set at the position AddString returned.
        if (!m_topics.GetSortedTopic(i, title, sizeof title, &lines, &first))
            continue;
        const int at = links->AddString(TopicTitle(title, keyword.c_str()).c_str());
        if (at >= 0)
            links->SetItemData(at, LinkData(lines, first));
    }
    // The list was just emptied, so a `select` beyond its end leaves nothing selected, and Confirm
    // then yields an empty command.
    links->SetCurSel(select);
    links->SetFocus();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(TRUE);
    SetDefID(IDOK);
}

void CFindDialog::Confirm()
{
    m_command.clear();
    auto* links = static_cast<CListBox*>(GetDlgItem(kLinks));
    const int link = links ? links->GetCurSel() : -1;
    if (link >= 0) {
        const DWORD_PTR data = links->GetItemData(link);
        const uint32_t lines = uint32_t(data >> 24) & 0xFF, first = uint32_t(data) & 0xFFFFFF;
        m_command = m_topics.CommandText(first, lines, int(kCommandMax) + 1);
        if (m_command.size() > kCommandMax)
            m_command.resize(kCommandMax);
    }
    // The controls are read before EndDialog, while their windows still exist. A missing
    // selection, -1, is remembered as 0 so that the next opening starts at the first row.
    g_FindEntry = m_pList ? std::max(0, m_pList->GetCurSel()) : 0;
    g_FindLink = std::max(0, link);
    EndDialog(IDOK);
}

void CFindDialog::TrackCatalogueMenu(LPARAM point)
{
    HMENU menu = NXLoadMenu(kMenu);
    HMENU top = menu ? GetSubMenu(menu, 0) : nullptr;
    if (top) {
        if (const FindCatalogueEntry* e = FindCatalogueOf(g_FindCatalogue))
            CheckMenuItem(top, e->command, MF_BYCOMMAND | MF_CHECKED);
        // The point is in screen coordinates, which are negative on a monitor left of or above the
        // main one; the cast to short keeps the sign, so 0xFF9C is -100. The chosen item arrives
        // in OnCommand as a menu command.
        TrackPopupMenu(top, TPM_RIGHTALIGN | TPM_LEFTBUTTON, short(LOWORD(point)), short(HIWORD(point)), 0, m_hWnd,
                       nullptr);
    }
    if (menu)
        DestroyMenu(menu);
}

BOOL CFindDialog::OnInitDialog()
{
    CPalDialog::OnInitDialog();
    m_normal.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    m_bold.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    m_small.CreatePointFont(80, "MS Sans Serif");

    // 1.-2. The catalogue field over its placeholder, and its caption.
    CRect place(0, 0, 0, 0);
    if (CWnd* w = GetDlgItem(kFieldPlace)) {
        w->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    m_pField = new CDropDownField;
    m_pField->SetMenuId(kMenu);
    m_pField->Create(kField, this, place.left, place.top, place.Width(), place.Height());
    m_pField->SetFieldFont(&m_bold);
    UpdateCaption(true);

    // 3. The catalogue; none ends the dialog at once.
    if (!OpenIndex()) {
        // Zero is not IDOK, so RunFindDialog returns an empty string, as it does after Cancel.
        EndDialog(0);
        return TRUE;
    }
    // The remembered row may lie outside the index now open, so it is checked before the list and
    // the edit use it.
    if (g_FindEntry < 0 || g_FindEntry >= m_index.GetCount())
        g_FindEntry = 0;
    // 4.-5. The result list in the list box's place; the edit shows the selected row.
    ReplaceList();
    CRect editRect(0, 0, 0, 0);
    CWnd* editBefore = nullptr;
    if (CWnd* old = GetDlgItem(kSearch)) {
        old->GetWindowRect(&editRect);
        ScreenToClient(&editRect);
        editBefore = old->GetWindow(GW_HWNDPREV);
        old->DestroyWindow();
    }
    m_search.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, editRect, this, kSearch);
    if (editBefore)
        m_search.SetWindowPos(editBefore, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The partner must already exist, which is why ReplaceList runs before the edit is created.
    m_search.SetPartner(m_pList);
    m_search.SetLimitText(kSearchLimit);
    ShowRowInEdit(g_FindEntry);
    // 6. The links of that row.
    ListLinks(g_FindLink);
    // 8. Fonts.
    for (int id : {int(kFindLabel), int(kNamesGroup), int(kLinksGroup), int(kSearch), int(kLinks)})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_normal, FALSE);
    for (int id : {int(IDOK), int(IDCANCEL), int(kListLinks)})
        if (CWnd* w = GetDlgItem(id))
            w->SetFont(&m_bold, FALSE);
    if (CWnd* w = GetDlgItem(kShowLabel))
        w->SetFont(&m_small, FALSE);
    // 9. Tooltips from the program's tooltip table.
    AddToolTips();
    // 7. The edit takes the focus with its text selected.
    m_search.SetFocus();
    // ListLinks above moved the focus to the links, so the edit can take it only after that call.
    // Returning FALSE below keeps the dialog manager from setting the focus itself.
    m_search.SetSel(0, -1);
    PostAfterInit();
    return FALSE;
}

void CFindDialog::AddToolTips()
{
    if (!m_tip.Create(this))
        return;
    // Each field with the table's row of its id ("List Links" has the row 1879).
    const struct {
        CWnd* window;
        int row;
    } tools[] = {{m_pList, kList}, {&m_search, kSearch}, {m_pField, kFieldPlace}, {GetDlgItem(kListLinks), kNamesGroup},
                 {GetDlgItem(kLinks), kLinks}};
    m_tipTexts.clear();
    // Room for all entries is reserved first, so that none moves while pointers to their text are
    // being handed out.
    m_tipTexts.reserve(std::size(tools));
    for (const auto& t : tools) {
        char text[80] = "";
        GetToolTipText(t.row, text, 0);
        if (!t.window || !t.window->GetSafeHwnd() || !text[0])
            continue;
        m_tipTexts.push_back(text);
        m_tip.AddTool(t.window, m_tipTexts.back().c_str());
    }
    m_tip.Activate(TRUE);
}

BOOL CFindDialog::PreTranslateMessage(MSG* msg)
{
    // The tooltip control learns of mouse movement over the fields only from messages relayed
    // here, before they are dispatched.
    if (m_tip.GetSafeHwnd())
        m_tip.RelayEvent(msg);
    return CPalDialog::PreTranslateMessage(msg);
}

void CFindDialog::RestartAtFirstRow()
{
    const bool open = OpenIndex();
    // If the new catalogue cannot be opened, the list gets no source and shows none of the old
    // rows, while the dialog stays open for another choice.
    if (m_pList)
        m_pList->SetSource(open ? &m_index : nullptr, 0);
    ShowRowInEdit(0);
    ListLinks(0);
    // Has to follow ListLinks, which gives the focus to the links.
    m_search.SetFocus();
    m_search.SetSel(0, -1);
    UpdateCaption(false);
}

BOOL CFindDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Kept to detect a change at the end: choosing the catalogue that is already shown counts as
    // handled but does not restart the list.
    const int before = g_FindCatalogue;
    BOOL handled = FALSE;
    bool stop = false;
    for (const FindCatalogueEntry& e : kFindCatalogues)
        if (id == e.command && lParam == 0) {
            g_FindCatalogue = e.code;
            handled = TRUE;
        }
    if (!handled && id == UINT(kList) && m_pList) {
        const int row = m_pList->GetCurSel();
        // The edit follows the list on every notification with a valid row. A selection change
        // then clears the links, which belong to the previous row, and a double click lists the
        // new ones.
        if (row >= 0 && row < m_pList->GetCount())
            ShowRowInEdit(row);
        if (code == CVirtualList::SelectionChanged)
            ClearLinks();
        else if (code == CVirtualList::DoubleClicked)
            ListLinks(0);
        handled = TRUE;
    } else if (!handled && id == UINT(kLinks)) {
        if (code == LBN_DBLCLK) {
            Confirm();
            stop = true;
        }
        handled = TRUE;
    } else if (!handled && id == UINT(kSearch)) {
        if (code == EN_CHANGE && !m_updating && m_pList) {
            CString text;
            m_search.GetWindowText(text);
            const int count = m_pList->GetCount();
            // The search result is limited to the last row: with 10 rows, a result of 10 selects
            // row 9. An empty list uses 0.
            const int row = count > 0 ? std::min(m_index.FindTyped(text), count - 1) : 0;
            m_pList->SetCurSel(row);
            ClearLinks();
        }
        handled = TRUE;
    } else if (!handled && id == IDOK && code == BN_CLICKED) {
        Confirm();
        stop = true;
        handled = TRUE;
    } else if (!handled && id == UINT(kListLinks) && code == BN_CLICKED) {
        ListLinks(0);
        handled = TRUE;
    }
    // Confirm has already ended the dialog, so neither the restart nor the base class may act on
    // it any more.
    if (stop)
        return TRUE;
    if (g_FindCatalogue != before) {
        g_FindEntry = 0;
        RestartAtFirstRow();
    }
    if (handled)
        return TRUE;
    return CPalDialog::OnCommand(wParam, lParam);
}

LRESULT CFindDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLOREDIT:
        // Only the search edit is tinted. SetBkColor colours the background behind the characters
        // and the returned brush the rest of the field, so both use the same colour.
        if (HWND(lParam) && HWND(lParam) == m_search.GetSafeHwnd()) {
            ::SetBkColor(HDC(wParam), kSearchBackground);
            return LRESULT(m_searchBrush.GetSafeHandle());
        }
        break;
    case UM_POPUP_MENU:
        if (wParam == WPARAM(kMenu))
            TrackCatalogueMenu(lParam);
        return 0;
    case WM_VKEYTOITEM: {
        // A letter or digit typed in the result list restarts the search with it.
        const UINT ch = UINT(wParam) & 0xFFFF;
        // The edit takes the character as if it had been typed into it when empty.
        if (ch < 256 && std::isalnum(int(ch))) {
            const char text[2] = {char(ch), 0};
            m_search.SetFocus();
            // Unlike in ShowRowInEdit, m_updating stays clear here, so the EN_CHANGE this raises
            // moves the list to the typed character. The caret is then put behind it, and further
            // typing extends the text.
            m_search.SetWindowText(text);
            m_search.SetSel(1, 1);
        }
        return -1;
    }
    default:
        break;
    }
    return CPalDialog::WindowProc(message, wParam, lParam);
}

std::string RunFindDialog(CWnd* parent)
{
    CFindDialog dialog(parent);
    if (dialog.DoModal() != IDOK)
        return "";
    return dialog.GetCommand();
}

namespace {
// Adapts the call to the frame's service table, which passes a FrameLink where the dialog needs a
// parent window.
std::string RunFindDialogOfFrame(FrameLink* frame) { return RunFindDialog(FrameWindowOf(frame)); }
}  // namespace

// Until this has run, the frame's service table does not lead to this dialog.
void InstallFindDialog() { g_FrameServices.runFindDialog = RunFindDialogOfFrame; }
