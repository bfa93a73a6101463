#include "usercat/editors/editorbase.h"
#include "document/preferences.h"
#include "panels/controls.h"
#include "panels/fieldedits.h"
#include "platform/doc_menu.h"
#include "reports/print/reportframe.h"
#include "usercat/editors/rangemessages.h"
#include "usercat/editors/usereditors.h"

#include <algorithm>
#include <cstring>

using namespace usereditor;

namespace {
constexpr UINT kFirstCheck = WM_USER + 0x3B1;
constexpr COLORREF kNameColour = RGB(200, 200, 255);
// Labels shown in Arial 10 pt, and the frames, buttons and labels in Arial bold.
constexpr int kNormalLabels[] = {1910, 1911, 1912, 1913, 1916, 1865, 1866, 1869, 1917, 1935, 1936};
constexpr int kBoldControls[] = {1909, 1932, IDOK, IDCANCEL, 1914, 1915, kName};
constexpr int kRedLabels[] = {1922, 1924, 1926, 1930, 1933, 1934};
constexpr int kWindowColourLabels[] = {11401, 11402, 11404, 11405, 11407, 11408, 11410, 11411, 11414, 11415, 11416};
}  // namespace

CUserEditorDialog::CUserEditorDialog(UINT templateId, const UserEditorTools& tools, CWnd* parent)
    : CDialog(templateId, parent), m_boldFont(tools.boldFont), m_normalFont(tools.normalFont),
      m_sansFont(tools.sansFont), m_symbolFont(tools.symbolFont), m_nameBrush(tools.nameBrush),
      m_dialogScreenRect(tools.dialogScreenRect)
{
}

CUserEditorDialog::~CUserEditorDialog() = default;

std::string CUserEditorDialog::FieldText(int id) const
{
    CString text;
    if (CWnd* w = GetDlgItem(id))
        w->GetWindowText(text);
    return std::string((LPCSTR)text);
}

// ---- building --------------------------------------------------------------------------------

CRect CUserEditorDialog::Placeholder(int id)
{
    CRect r(0, 0, 0, 0);
    if (CWnd* w = GetDlgItem(id)) {
        w->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

CRect CUserEditorDialog::MakeWellAt(const CRect& r, UINT menuId, int wellId)
{
    auto* well = new CBevelWell;   // deletes itself with its window
    well->Create(wellId, this, r.left, r.top, r.Width(), r.Height());
    well->EnableWindow(FALSE);
    if (menuId) {
        auto* drop = new CDropDownField;
        drop->SetMenuId(int(menuId));
        drop->Create(kDropDown, this, r.right - 20, r.top + 1, 18, r.Height() - 2);
        if (m_sansFont)
            drop->SetFieldFont(m_sansFont);
        drop->ShowWindow(SW_SHOW);
    }
    return r;
}

CRect CUserEditorDialog::MakeWell(int place, UINT menuId) { return MakeWellAt(Placeholder(place), menuId); }

int CUserEditorDialog::FitWidth(int designed, const char* widest, Piece piece)
{
    // The edit's text starts 2 pixels inside it and stops 2 before its end.
    constexpr int kEditMargins = 2 + 2 + 1, kLabelAir = 3;
    CClientDC dc(this);
    CFont* old = m_sansFont ? dc.SelectObject(m_sansFont) : nullptr;
    const CSize text = dc.GetTextExtent(widest, int(std::strlen(widest)));
    if (old)
        dc.SelectObject(old);
    return std::max(designed, int(text.cx) + (piece == Piece::Edit ? kEditMargins : kLabelAir));
}

CNumberEdit* CUserEditorDialog::MakeNumber(int id, int mode, int limit, int x, int width, const CRect& well)
{
    auto* e = Own(new CNumberEdit(mode));
    e->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(x, well.top + 4, x + width, well.bottom - 2),
              this, UINT(id));
    e->SetLimitText(UINT(limit));
    return e;
}

CStatic* CUserEditorDialog::MakeLabel(int id, const char* text, int x, int width, const CRect& well)
{
    auto* s = Own(new CStatic);
    s->Create(text, WS_CHILD | WS_VISIBLE, CRect(x, well.top + 4, x + width, well.bottom - 2), this, UINT(id));
    return s;
}

CToggleEdit* CUserEditorDialog::MakeToggle(int id, UINT menuId, char first, char second, int limit, int x,
                                           int width, const CRect& well)
{
    auto* e = Own(new CToggleEdit);
    e->SetMenuId(int(menuId));
    e->SetHotLetters(first, second);
    e->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(x, well.top + 4, x + width, well.bottom - 2), this, UINT(id));
    e->SetLimitText(UINT(limit));
    return e;
}

CChoiceEdit* CUserEditorDialog::MakeChoice(int id, UINT menuId, int count, const char* letters, int limit, int x,
                                           int width, const CRect& well)
{
    auto* e = Own(new CChoiceEdit);
    e->SetMenuId(int(menuId));
    e->SetHotLetters(count, letters);
    e->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(x, well.top + 4, x + width, well.bottom - 2), this, UINT(id));
    e->SetLimitText(UINT(limit));
    return e;
}

CMenuChoiceField* CUserEditorDialog::MakeMenuChoice(int place, UINT menuId, int current, bool red)
{
    const CRect r = Placeholder(place);
    auto* field = new CMenuChoiceField;   // deletes itself with its window
    field->SetMenuId(int(menuId));
    field->CreateStyled(kDropDown, this, r.left, r.top, r.Width(), r.Height(), TRUE);
    if (m_sansFont)
        field->SetFieldFont(m_sansFont);
    if (red)
        field->SetTextColour(RGB(255, 0, 0), FALSE);
    field->SetCurrentItem(current);
    field->ShowWindow(SW_SHOW);
    m_choices.emplace_back(place, field);
    return field;
}

CNumberEdit* CUserEditorDialog::MakeSingle(int place, int id, int mode, int limit, UINT menuId, const char* widest)
{
    const CRect r = MakeWell(place, menuId);
    if (menuId) {
        // Wide enough for the widest text it shows, short of the drop-down arrow.
        const int room = r.right - 22 - (r.left + 10);
        const int width = widest ? std::min(FitWidth(40, widest, Piece::Edit), std::max(40, room)) : 40;
        return MakeNumber(id, mode, limit, r.left + 10, width, r);
    }
    auto* e = Own(new CNumberEdit(mode));
    e->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(r.left + 10, r.top + 3, r.right - 3, r.bottom - 3),
              this, UINT(id));
    e->SetLimitText(UINT(limit));
    return e;
}

int CUserEditorDialog::MakeDateGroup(const int ids[3], const int separators[2], int eraId, UINT eraMenu,
                                     const CRect& well)
{
    // ids: day, month, year. The order follows the date format: 0 m/d/y, 1 d/m/y, 2 y/m/d.
    int order[3] = {1, 0, 2};
    if (g_Preferences.m_dateFormat == 1)
        order[0] = 0, order[1] = 1, order[2] = 2;
    else if (g_Preferences.m_dateFormat == 2)
        order[0] = 2, order[1] = 1, order[2] = 0;
    static constexpr int kLimits[3] = {2, 2, 4};
    static constexpr int kWidths[3] = {15, 15, 30};
    int x = well.left + 5;
    for (int k = 0; k < 3; ++k) {
        const int piece = order[k];
        MakeNumber(ids[piece], 1, kLimits[piece], x, kWidths[piece], well);
        x += kWidths[piece];
        if (k < 2) {
            MakeLabel(separators[k], "/", x, 10, well);
            x += 10;
        }
    }
    MakeToggle(eraId, eraMenu, 'A', 'B', 3, x, 23, well);
    return x + 23;
}

// ---- showing ---------------------------------------------------------------------------------

std::string CUserEditorDialog::MenuItemText(UINT menuId, int index, size_t limit)
{
    CString word;
    if (index < 0 || !LoadMenuWord(menuId, index, word))
        return std::string();
    return std::string((LPCSTR)word).substr(0, limit);
}

void CUserEditorDialog::SetField(int id, const std::string& text)
{
    ++m_updating;
    SetDlgItemText(id, text.c_str());
    --m_updating;
}

void CUserEditorDialog::ShowEra(int id, UINT menuId, int era)
{
    CString word;
    if (LoadMenuWord(menuId, era ? 1 : 0, word))
        SetField(id, std::string((LPCSTR)word).substr(0, 4));
}

void CUserEditorDialog::ShowMenuChoice(int place, int current)
{
    for (auto& [p, field] : m_choices)
        if (p == place && ::IsWindow(field->m_hWnd))
            field->SetCurrentItem(current);
}

void CUserEditorDialog::ShowDate(const int ids[3], int eraId, UINT eraMenu, const editorrules::FieldDate& date)
{
    SetField(ids[0], NXFormatString("%02d", date.day));
    SetField(ids[1], NXFormatString("%02d", date.month));
    SetField(ids[2], NXFormatString("%04d", date.year));
    ShowEra(eraId, eraMenu, date.era);
}

// ---- reading and checking -------------------------------------------------------------------

void CUserEditorDialog::ReadNumber(CDataExchange* pDX, int id, double& value) { DDX_Text(pDX, id, value); }
void CUserEditorDialog::ReadNumber(CDataExchange* pDX, int id, int16_t& value) { DDX_Text(pDX, id, value); }
void CUserEditorDialog::ReadNumber(CDataExchange* pDX, int id, int& value) { DDX_Text(pDX, id, value); }

void CUserEditorDialog::ReadDate(CDataExchange* pDX, const int ids[3], editorrules::FieldDate& date)
{
    ReadNumber(pDX, ids[0], date.day);
    ReadNumber(pDX, ids[1], date.month);
    ReadNumber(pDX, ids[2], date.year);
}

void CUserEditorDialog::FailAt(CDataExchange* pDX, int id)
{
    pDX->PrepareEditCtrl(id);
    pDX->Fail();
}

void CUserEditorDialog::CheckReal(CDataExchange* pDX, double value, double low, double high, int id)
{
    if (value >= low && value <= high)
        return;
    ShowRealRangeMessage(low, high);
    FailAt(pDX, id);
}

void CUserEditorDialog::CheckInt(CDataExchange* pDX, int value, int low, int high, int id)
{
    if (value >= low && value <= high)
        return;
    ShowIntRangeMessage(low, high);
    FailAt(pDX, id);
}

void CUserEditorDialog::FailBadDate(CDataExchange* pDX, int yearId)
{
    ShowBadDateMessage();
    FailAt(pDX, yearId);
}

void CUserEditorDialog::FailHyperbolic(CDataExchange* pDX, int id)
{
    ShowHyperbolicOrbitHint();
    FailAt(pDX, id);
}

bool CUserEditorDialog::CheckFields()
{
    // A check shows its message while the focus moves back to the field: the focus changes
    // that raises start no second check.
    if (m_checking || !m_hWnd)
        return false;
    m_checking = true;
    const bool ok = UpdateData(TRUE) != FALSE;
    if (ok)
        ShowFields();
    m_checking = false;
    return ok;
}

void CUserEditorDialog::DoDataExchange(CDataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate)
        return;   // the fields are written by ShowFields
    ReadFields(pDX);
    ValidateFields(pDX);
}

// ---- the dialog ------------------------------------------------------------------------------

BOOL CUserEditorDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kName, RecordNameText().c_str());
    m_windowBrush.CreateSysColorBrush(COLOR_WINDOW);
    BuildFields();
    ApplyFonts();
    ShowFields();
    if (!m_dialogScreenRect.IsRectEmpty())
        SetWindowPos(nullptr, m_dialogScreenRect.left, m_dialogScreenRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (CWnd* ok = GetDlgItem(IDOK)) {
        ok->EnableWindow(!FieldText(kName).empty());
        ok->SetFocus();
    }
    // OK taking the focus checks the fields just shown.
    PostMessage(kFirstCheck);
    return FALSE;
}

void CUserEditorDialog::ApplyFonts()
{
    auto font = [this](int id, CFont* f) {
        if (CWnd* w = GetDlgItem(id); w && f)
            w->SetFont(f, FALSE);
    };
    for (CWnd* child = GetWindow(GW_CHILD); child && m_sansFont; child = child->GetWindow(GW_HWNDNEXT))
        if (child->GetDlgCtrlID() >= kFirstField || child->GetDlgCtrlID() == kDropDown)
            child->SetFont(m_sansFont, FALSE);
    for (int id : kNormalLabels)
        font(id, m_normalFont);
    for (int id : kBoldControls)
        font(id, m_boldFont);
    font(1933, m_symbolFont);
    font(1934, m_symbolFont);
}

void CUserEditorDialog::TrackFieldMenu(UINT menuId, LPARAM point)
{
    if (!menuId)
        return;
    HMENU menu = NXLoadMenu(menuId);
    if (!menu)
        return;
    if (HMENU popup = GetSubMenu(menu, 0))
        TrackPopupMenu(popup, TPM_RIGHTALIGN, short(LOWORD(point)), short(HIWORD(point)), 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

void CUserEditorDialog::FilterField(int id)
{
    editorrules::TextRule rule;
    if (m_updating || !TextRuleOf(id, rule))
        return;
    std::string text = FieldText(id);
    if (editorrules::FilterFieldText(text, rule)) {
        SetDlgItemText(id, text.c_str());
        if (CWnd* w = GetDlgItem(id))
            w->SendMessage(EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
    }
}

BOOL CUserEditorDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == EN_CHANGE) {
        if (id == kName) {
            if (CWnd* ok = GetDlgItem(IDOK))
                ok->EnableWindow(!FieldText(kName).empty());
        } else {
            FilterField(id);
        }
        return TRUE;
    }
    if (code == EN_KILLFOCUS && m_focusField == id)
        m_focusField = 0;
    if (code == EN_SETFOCUS && id >= kFirstField && id <= kLastField) {
        m_focusField = id;
        if (!m_checking) {
            OnFieldFocus(id);
            CheckFields();
        }
        return TRUE;
    }
    if (code == 0 && HandleCommand(UINT(id)))
        return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CUserEditorDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kFirstCheck:
        CheckFields();
        RunAfterInit();
        return 0;
    case UM_POPUP_MENU:
        TrackFieldMenu(UINT(wParam), lParam);
        return 0;
    case UM_FIELD_UP:
    case UM_FIELD_DOWN:
    case UM_FIELD_CHOICE:
        HandleFieldMessage(message, int(wParam), lParam);
        return 0;
    case UM_FIELD_PREV:
    case UM_FIELD_NEXT:
        if (CWnd* field = GetDlgItem(int(wParam))) {
            HWND next = ::GetNextDlgTabItem(m_hWnd, field->m_hWnd, message == UM_FIELD_PREV);
            if (next)
                ::SetFocus(next);
        }
        return 0;
    case UM_FIELD_ENTER:
        CheckFields();
        return 0;
    case UM_FIELD_ESCAPE:
        OnCancel();
        return 0;
    case WM_SYSCOLORCHANGE:
        m_windowBrush.DeleteObject();
        m_windowBrush.CreateSysColorBrush(COLOR_WINDOW);
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        const int id = ::GetDlgCtrlID(HWND(lParam));
        HDC dc = HDC(wParam);
        if (id == kName && m_nameBrush) {
            ::SetBkColor(dc, kNameColour);
            return LRESULT(m_nameBrush->GetSafeHandle());
        }
        for (int red : kRedLabels)
            if (id == red) {
                ::SetTextColor(dc, RGB(255, 0, 0));
                break;
            }
        for (int label : kWindowColourLabels)
            if (id == label) {
                ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
                return LRESULT(m_windowBrush.GetSafeHandle());
            }
        break;
    }
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CUserEditorDialog::OnOK()
{
    if (!CheckFields())
        return;
    WriteRecord(editorrules::StoredName(FieldText(kName), NameLimit()));
    EndDialog(IDOK);
}
