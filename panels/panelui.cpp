/*
 * Links panel controllers to their windows, routes object-menu choices and tooltip requests, and
 * holds the globals the panels share. A menu choice may arrive at any ready controller; it goes to
 * the one named by g_ObjectMenuTarget, or else to the Aim panel's, and the target is cleared so
 * that it serves one choice. Controllers register in a live list, through which a dying window is
 * dropped from all of them. The plain controller picks its layout and control set by panel index
 * and expanded flag.
 */
#include "panels/panelui.h"
#include <algorithm>
#include <vector>
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "panels/panelwnd.h"
#include "res/resids.h"

PanelUI* g_ObjectMenuTarget = nullptr;
int32_t g_PanelEditTracking = 1;
int32_t g_PanelEditsCommitted = 1;
CToolTipCtrl* g_PanelToolTip = nullptr;

BEGIN_MESSAGE_MAP(PanelUI, CCmdTarget)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND_RANGE(kSolarSystemMenuFirst, kSolarSystemMenuLast, OnObjectMenu)
    ON_COMMAND_RANGE(kAsteroidMenuFirst, kCometMenuLast, OnObjectMenu)
    ON_COMMAND_RANGE(kStarMenuFirst, kConstellationMenuLast, OnObjectMenu)
    ON_COMMAND_RANGE(kSelectedAsteroidCommand, kSelectedCometCommand, OnSelectedObject)
    ON_COMMAND(kSpacecraftCommand, OnSpacecraftCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kSolarSystemMenuFirst, kSolarSystemMenuLast, OnUpdateObjectMenu)
    ON_UPDATE_COMMAND_UI_RANGE(kAsteroidMenuFirst, kCometMenuLast, OnUpdateObjectMenu)
    ON_UPDATE_COMMAND_UI_RANGE(kStarMenuFirst, kConstellationMenuLast, OnUpdateObjectMenu)
    ON_UPDATE_COMMAND_UI_RANGE(kSelectedAsteroidCommand, kSelectedCometCommand, OnUpdateSelectedObject)
    ON_UPDATE_COMMAND_UI(kSpacecraftCommand, OnUpdateSelectedObject)
END_MESSAGE_MAP()

namespace {
// Every controller alive, so that a panel window being destroyed can be forgotten by each
// controller that still points at it (the combined header's controllers share one window).
std::vector<PanelUI*>& LiveControllers()
{
    // Being a function-local static, the list is built on first use and so exists before the first
    // controller registers.
    static std::vector<PanelUI*> live;
    return live;
}
}  // namespace

PanelUI::PanelUI(PanelManager* manager) : m_pManager(manager)
{
    LiveControllers().push_back(this);
}

PanelUI::~PanelUI()
{
    auto& live = LiveControllers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Another controller may have attached the same window since, so the window's back pointer is
    // cleared only while it still names this one.
    if (m_pWnd && m_pWnd->GetPanelUI() == this)
        m_pWnd->SetPanelUI(nullptr);
    if (g_ObjectMenuTarget == this)
        g_ObjectMenuTarget = nullptr;
}

void PanelUI::ForgetWindow(PanelWnd* wnd)
{
    for (PanelUI* ui : LiveControllers())
        if (ui->m_pWnd == wnd)
            ui->m_pWnd = nullptr;
}

void PanelUI::AttachWindow(PanelWnd* wnd)
{
    // When controllers share a window, its back pointer names the last one attached, while the
    // earlier ones keep their own m_pWnd.
    m_pWnd = wnd;
    if (wnd)
        wnd->SetPanelUI(this);
}

void PanelUI::DetachWindow(PanelWnd* wnd)
{
    // Null means the controller's own window. A different window loses its controller, but m_pWnd
    // then stays as it is.
    PanelWnd* w = wnd ? wnd : m_pWnd;
    if (w)
        w->SetPanelUI(nullptr);
    if (!wnd || wnd == m_pWnd)
        m_pWnd = nullptr;
}

void PanelUI::OnOK()
{
    if (!IsReady())
        return;
    // The order matters: pending field edits are committed before the document refreshes.
    m_pManager->CommitEdits();
    m_pDocument->Refresh(nullptr, 0, nullptr);
}

PanelUI* PanelUI::TakeObjectMenuTarget()
{
    // Uses m_pManager unchecked, so callers test IsReady first.
    PanelUI* target = g_ObjectMenuTarget ? g_ObjectMenuTarget : m_pManager->GetPanelUI(kPanelAim);
    g_ObjectMenuTarget = nullptr;
    return target;
}

void PanelUI::OnObjectMenu(UINT id)
{
    // If this controller is not ready, the target is not taken and stays set for a later choice.
    PanelUI* target = IsReady() ? TakeObjectMenuTarget() : nullptr;
    if (!target)
        return;
    // Testing upper bounds alone is enough because the message map admits only the menu ranges and
    // the tests run in ascending order. For example, 38500 is past 38496 but not past 38528, so it
    // is a comet choice.
    if (id <= kSolarSystemMenuLast)
        target->OnSolarSystemMenu(id);
    else if (id <= kAsteroidMenuLast)
        target->OnAsteroidMenu(id);
    else if (id <= kCometMenuLast)
        target->OnCometMenu(id);
    else if (id <= kStarMenuLast)
        target->OnStarMenu(id);
    else if (id <= kDeepSkyMenuLast)
        target->OnDeepSkyMenu(id);
    else
        target->OnConstellationMenu(id);
}

void PanelUI::OnSelectedObject(UINT id)
{
    PanelUI* target = IsReady() ? TakeObjectMenuTarget() : nullptr;
    if (!target)
        return;
    const int index = m_pManager->GetSelectedObject(id);
    if (id == kSelectedAsteroidCommand)
        target->OnSelectedAsteroid(index);
    else if (id == kSelectedCometCommand)
        target->OnSelectedComet(index);
    else
        target->OnSpacecraft(index);
}

void PanelUI::OnSpacecraftCommand() { OnSelectedObject(kSpacecraftCommand); }

void PanelUI::OnUpdateObjectMenu(CCmdUI* ui) { ui->Enable(TRUE); }

void PanelUI::OnUpdateSelectedObject(CCmdUI* ui)
{
    if (IsReady())
        ui->Enable(m_pManager->GetSelectedObject(ui->m_nID) != -1);
}

void PanelUI::GetListFieldText(int id, CString& out)
{
    CWnd* c = m_pWnd ? m_pWnd->GetControl(id) : nullptr;
    if (!c)
        return;
    c->GetWindowText(out);
    const int line = m_pWnd->GetListFieldLine(id);
    const int start = int(c->SendMessage(EM_LINEINDEX, WPARAM(line)));
    if (start > 0 && start <= out.GetLength())
        out = out.Mid(start);
    const int cr = out.Find('\r');
    if (cr >= 0)
        out = out.Left(cr);
}

std::string PanelUI::GetFieldText(int id) const
{
    char buf[64];
    if (!m_pWnd)
        return {};
    m_pWnd->GetControlText(id, buf, sizeof buf);
    return buf;
}

void PanelUI::ReportBadValue(LPCSTR entered, LPCSTR corrected, int id)
{
    CString a, b, caption;
    a.LoadString(IDS_WRONG_VALUE);
    b.LoadString(IDS_VALUE_CORRECTED);
    caption.LoadString(IDS_PANEL_ERROR);
    const CString text = a + "'" + entered + "'" + b + "'" + corrected + "'";
    // Tracking is off during the write so that the correction does not count as typing. The old
    // value is put back, not a fixed 1, so a caller that had already turned tracking off finds it
    // still off.
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    if (m_pWnd)
        m_pWnd->SetControlText(id, corrected);
    g_PanelEditTracking = tracking;
    // The box comes after tracking is restored, because messages are handled while it is open. The
    // window is tested again afterwards since it may have gone meanwhile, and focus is set last
    // because the box takes it.
    g_PanelServices.messageBox(AfxGetMainWnd(), text, caption, MB_ICONWARNING);
    if (m_pWnd)
        m_pWnd->FocusControl(id);
}

int PanelUI::OnToolTipNeedText(NMHDR* hdr, LRESULT* result)
{
    auto* tip = reinterpret_cast<TOOLTIPTEXT*>(hdr);
    if (result)
        *result = 0;
    // Only with this flag is idFrom a window handle, which GetDlgCtrlID below relies on.
    if (!tip || !(tip->uFlags & TTF_IDISHWND))
        return 0;
    if (g_PanelToolTip && g_PanelToolTip->GetSafeHwnd())
        ::SetWindowPos(g_PanelToolTip->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const int id = ::GetDlgCtrlID(HWND(tip->hdr.idFrom));
    int variant = 0;
    // These controls change meaning with the controlled quantity, so the variant selects the text.
    // Quantities 0 and 2 also add ten times their coordinate system: quantity 2 in system 3 gives
    // 32, quantity 0 in system 2 gives 20.
    if (id >= 38081 && id <= 38088) {
        if (!m_pDocument)
            return 0;
        switch (m_pDocument->GetControlledQuantity()) {
        case 0: variant = 10 * m_pDocument->m_positionCoordSys; break;
        case 1: variant = 1; break;
        case 2: variant = 10 * m_pDocument->m_directionCoordSys + 2; break;
        case 3: variant = 3; break;
        case 4: variant = 4; break;
        case 5: variant = 5; break;
        default: return 0;
        }
    } else if (!((id >= 768 && id <= 1536) || (id >= 37632 && id <= 38400))) {
        return 0;
    }
    GetToolTipText(id, tip->szText, variant);
    tip->lpszText = tip->szText;
    tip->hinst = AfxGetResourceHandle();
    if (result)
        *result = 1;
    return 1;
}

// ---- The plain controller ------------------------------------------------------------

namespace {
// Rows are looked up by PanelIndex and must keep its order. Tall and short layouts differ only for
// Location, Aim and Control, and the control sets only for Aim.
struct PanelIds {
    int tallLayout, shortLayout, tallSet, shortSet;
};
// Layout and control set of each panel index, tall and short.
const PanelIds kPanelIds[kPanelCount] = {
    {14, 14, 14, 14}, {1, 1, 1, 1}, {2, 2, 2, 2},   {3, 4, 3, 3},     {5, 6, 4, 5},    {7, 7, 6, 6},
    {8, 8, 7, 7},     {9, 9, 8, 8}, {10, 11, 9, 9}, {12, 12, 10, 10}, {13, 13, 13, 13}};
}  // namespace

int PlainPanelUI::GetLayoutId()
{
    // Gives the tall layout whatever the expanded flag says; CurrentLayoutId follows the flag.
    return m_index == kPanelAim ? 5 : kPanelIds[m_index].tallLayout;
}

// Without a manager a panel counts as short. Panels that have no flag count as tall, which changes
// nothing because their two table entries are equal.
static bool Expanded(PanelManager* m, int index)
{
    if (!m)
        return false;
    switch (index) {
    case kPanelLocation: return *m->LocationExpanded() != 0;
    case kPanelAim: return *m->AimExpanded() != 0;
    case kPanelControl: return *m->ControlExpanded() != 0;
    default: return true;
    }
}

int PlainPanelUI::CurrentLayoutId() const
{
    return Expanded(m_pManager, m_index) ? kPanelIds[m_index].tallLayout : kPanelIds[m_index].shortLayout;
}

int PlainPanelUI::CurrentControlSet() const
{
    return Expanded(m_pManager, m_index) ? kPanelIds[m_index].tallSet : kPanelIds[m_index].shortSet;
}

void PlainPanelUI::BuildControls()
{
    if (!m_pWnd)
        return;
    m_pWnd->SizeToLayout(CurrentLayoutId());
    m_pWnd->BuildControls(CurrentControlSet());
}
