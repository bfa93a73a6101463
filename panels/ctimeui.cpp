/*
 * Drives the document's clock from a panel: running, single steps, return to the start, and the
 * time step with its unit. The document holds the step in days, and the fields show it as a
 * rounded number in the chosen unit. Menu commands write to the document first and then refresh
 * the fields, while typed text only sets a flag and is stored when the focus leaves. Whenever the
 * shown step changes, the one it replaces goes to the list of recent steps. BuildControls must
 * come first, because it makes the menu that list is tied to and the baseline it compares with.
 */
#include "panels/ctimeui.h"
#include "document/history.h"
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "panels/fieldrules.h"
#include "panels/panelmanager.h"
#include "panels/panelwnd.h"
#include "platform/doc_menu.h"
#include "res/resids.h"
#include "sky/planets.h"
#include "sky/sky.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace fieldrules;

namespace {

// The order of the run buttons matters: UpdateFromDocument reaches them as kStop plus or minus 2,
// and the message map takes 37953 to 37958 as one range.
enum : int {
    kRunBack = 37953, kStepBack = 37954, kStop = 37955, kStepForward = 37956, kRunForward = 37957,
    kBackToStart = 37958, kWell = 37959, kStepField = 37962, kUnitList = 37963,
};
constexpr UINT kFirstRecent = 39017;
// Index of the submenu of recent steps within submenu 0. BuildStepMenu has to leave the positions
// unchanged for this to hold.
constexpr int kPreviousPosition = 5;

// Copies the items of a menu (submenus too) into an empty popup.
void CopyMenuItems(HMENU from, CMenu& to, int depth)
{
    // Stops below eight levels of nesting. Texts are cut to 127 characters by the buffer.
    const int count = GetMenuItemCount(from);
    for (int i = 0; i < count && depth < 8; ++i) {
        char text[128] = {0};
        GetMenuString(from, UINT(i), text, sizeof text, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(from, i)) {
            CMenu copy;
            if (!copy.CreatePopupMenu())
                continue;
            CopyMenuItems(sub, copy, depth + 1);
            // Detach hands the handle over to the receiving menu. Without it the destructor of
            // copy would destroy the submenu just appended.
            to.AppendMenu(MF_POPUP, UINT_PTR(copy.Detach()), text);
        } else {
            // A separator has command id 0, so the id alone tells the two kinds apart.
            const UINT id = GetMenuItemID(from, i);
            to.AppendMenu(id ? MF_STRING : MF_SEPARATOR, id, id ? text : nullptr);
        }
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(NXVarCTimeUI, PanelUI)
    ON_COMMAND_RANGE(37953, 37958, OnTimerButton)
    ON_COMMAND_RANGE(37964, 37967, OnStepUnit)
    ON_COMMAND(37968, OnSunRotation)
    ON_COMMAND_RANGE(37970, 37973, OnMultiplyStep)
    ON_COMMAND_RANGE(37974, 37977, OnDivideStep)
    ON_COMMAND_RANGE(38928, 39016, OnBodyPeriod)
    ON_COMMAND_RANGE(39017, 39026, OnRecentStep)
    ON_CONTROL_RANGE(EN_CHANGE, 37962, 37963, OnFieldChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 37962, 37963, OnFieldKillFocus)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_UPDATE_COMMAND_UI_RANGE(37964, 37967, OnUpdateStepUnit)
    ON_UPDATE_COMMAND_UI(37968, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI_RANGE(37970, 37977, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI_RANGE(39017, 39026, OnUpdateRecentStep)
END_MESSAGE_MAP()

NXVarCTimeUI::NXVarCTimeUI(PanelManager* manager) : PanelUI(manager) {}

// DestroyMenu works recursively, so the copied orbital submenus go with the step menu.
NXVarCTimeUI::~NXVarCTimeUI()
{
    if (m_unitMenu.GetSafeHmenu())
        m_unitMenu.DestroyMenu();
}

bool NXVarCTimeUI::Hidden() const { return m_pManager && m_pManager->GetAlignment() == kHiddenPanelsMode; }

void NXVarCTimeUI::BuildControls()
{
    if (!IsReady())
        return;
    m_pWnd->SizeToLayout(8);
    m_pWnd->BuildControls(7);
    m_pWnd->ShowControl(kStepField, TRUE);
    m_pWnd->ShowControl(kUnitList, TRUE);
    m_pWnd->EnableControl(kBackToStart, FALSE);
    // Neither 0 nor 1, so the next UpdateStepFieldState sees a change and sets the enabled state
    // of the new controls.
    m_fieldsEnabled = -1;
    // The menu and the recent list outlive a rebuild of the controls; they are made once and then
    // kept.
    if (!m_unitMenu.GetSafeHmenu())
        BuildStepMenu();
    // The present step becomes the baseline, so that the first update does not record a step
    // nobody has replaced.
    double value;
    int unit;
    GetShownStep(value, unit);
    m_recordedStep = value;
    m_recordedUnit = unit;
    m_recordedDays = m_pDocument->GetTimeStep();
    if (!m_pRecentSteps) {
        m_pRecentSteps = std::make_unique<CRecentCommands>(3, &m_unitMenu, kPreviousPosition, int32_t(kFirstRecent));
        m_pRecentSteps->Reset();
    }
}

void NXVarCTimeUI::BuildStepMenu()
{
    if (!m_unitMenu.Attach(NXLoadMenu(IDR_CONTROL_TIME_STEP)))
        return;
    CMenu* step = m_unitMenu.GetSubMenu(0);
    if (!step)
        return;
    CMenu* solar = m_pManager ? m_pManager->GetObjectMenus().GetSolarSystemMenu() : nullptr;
    // "Orbital period": the solar-system menu in place of the resource's placeholder.
    CMenu orbital;
    if (orbital.CreatePopupMenu()) {
        if (solar && solar->GetSafeHmenu())
            CopyMenuItems(solar->GetSafeHmenu(), orbital, 0);
        CString title;
        title.LoadString(IDS_ORBITAL_PERIOD);
        // Deleting and inserting at the same position keeps the later ones in place: rotation
        // stays at 2 and the recent steps at 5.
        step->DeleteMenu(1, MF_BYPOSITION);
        step->InsertMenu(1, MF_BYPOSITION | MF_POPUP, UINT_PTR(orbital.Detach()), title);
    }
    // "Rotation time" / "Planets": the planets of the solar-system menu (not their moons).
    CMenu* rotation = step->GetSubMenu(2);
    CMenu* planets = rotation ? rotation->GetSubMenu(1) : nullptr;
    if (planets) {
        planets->DeleteMenu(0, MF_BYPOSITION);
        const int count = solar && solar->GetSafeHmenu() ? int(solar->GetMenuItemCount()) : 0;
        for (int i = 0; i < count; ++i) {
            const UINT id = solar->GetMenuItemID(i);
            if (solar->GetSubMenu(i) || id < 38401 || id > 38409)
                continue;
            CString name;
            solar->GetMenuString(UINT(i), name, MF_BYPOSITION);
            // Moves the id from the solar-system range into that of OnBodyPeriod: 38401 becomes
            // 38928 and 38409 becomes 38936, which gives bodies 0 to 8 there.
            planets->AppendMenu(MF_STRING, id + 527, name);
        }
    }
}

// Rebuilds the submenu from the labels each time the menu is asked for. Entry i gets command 39017
// + i, from which OnRecentStep takes the index back.
void NXVarCTimeUI::FillPreviousMenu()
{
    CMenu* step = m_unitMenu.GetSubMenu(0);
    CMenu* previous = step ? step->GetSubMenu(kPreviousPosition) : nullptr;
    if (!previous)
        return;
    while (previous->GetMenuItemCount() > 0)
        previous->DeleteMenu(0, MF_BYPOSITION);
    const auto& labels = m_pRecentSteps ? m_pRecentSteps->GetLabels() : std::vector<std::string>{};
    for (size_t i = 0; i < labels.size(); ++i)
        previous->AppendMenu(MF_STRING, kFirstRecent + UINT(i), labels[i].c_str());
    if (labels.empty())
        previous->AppendMenu(MF_STRING | MF_GRAYED, kFirstRecent, "(none)");
}

CMenu* NXVarCTimeUI::GetPopupMenu(UINT menuId)
{
    if (menuId != IDR_CONTROL_TIME_STEP || !m_unitMenu.GetSafeHmenu())
        return nullptr;
    // The copied orbital items keep their solar-system ids, for which this message map has no
    // entry. Naming this panel as the target ties them to OnSolarSystemMenu.
    g_ObjectMenuTarget = this;
    FillPreviousMenu();
    // While a followed body adapts the step only the multipliers apply.
    if (CMenu* step = m_unitMenu.GetSubMenu(0)) {
        const bool adaptive = m_pDocument && m_pDocument->IsTimeStepAdaptive();
        for (int position : {0, 1, 2, kPreviousPosition})
            step->EnableMenuItem(UINT(position), MF_BYPOSITION | (adaptive ? MF_GRAYED : MF_ENABLED));
    }
    return &m_unitMenu;
}

// Returns the step as the user reads it, at three significant digits, so that RecordStep ignores
// differences too small to show: 12.341 and 12.344 both read 12.3. It can also write to the
// document, when ChooseStepUnit alters the step or picks another unit. Without a document the
// result is 0 in unit 2.
void NXVarCTimeUI::GetShownStep(double& value, int& unit)
{
    value = 0;
    unit = 2;
    if (!m_pDocument)
        return;
    const double step = m_pDocument->GetTimeStep();
    double copy = step;
    unit = ChooseStepUnit(copy, m_pDocument->GetTimeUnit());
    if (copy != step)
        m_pDocument->SetTimeStep(copy);
    if (unit != m_pDocument->GetTimeUnit())
        m_pDocument->SetTimeUnit(int16_t(unit));
    value = std::atof(FormatSignificant(step * TimeUnitFactor(unit), 3).c_str());
}

void NXVarCTimeUI::UpdateFromDocument()
{
    if (!IsReady() || Hidden())
        return;
    // Filling the fields raises EN_CHANGE as typing does. With tracking off OnFieldChange ignores
    // it; otherwise the refresh would count as an edit. The old value is restored at the end,
    // since callers may have tracking off already.
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    const int a = m_pDocument->GetTimeActivity();
    if (a == 1 || a == -1) {
        // With activity 1 this checks 37957, run forward, and unchecks 37953, run back; with -1
        // the two swap.
        m_pWnd->SetControlCheck(kStop + 2 * a, TRUE);
        m_pWnd->SetControlCheck(kStop - 2 * a, FALSE);
    } else if (a == 0) {
        m_pWnd->SetControlCheck(kRunBack, FALSE);
        m_pWnd->SetControlCheck(kRunForward, FALSE);
    }
    ShowTimeStep();
    UpdateStepFieldState();
    g_PanelEditTracking = tracking;
}

void NXVarCTimeUI::ShowTimeStep()
{
    double step = m_pDocument->GetTimeStep();
    const int unit = ChooseStepUnit(step, m_pDocument->GetTimeUnit());
    // Only a change is stored: an update that records nothing keeps Redo available.
    if (step != m_pDocument->GetTimeStep())
        m_pDocument->SetTimeStep(step);
    if (unit != m_pDocument->GetTimeUnit())
        m_pDocument->SetTimeUnit(int16_t(unit));
    // Must follow the storing of step and unit, as it reads both back from the document.
    RecordStep();
    m_pWnd->ScrollListField(kUnitList, unit);
    m_pWnd->SetControlText(kStepField, FormatSignificant(step * TimeUnitFactor(unit), 3).c_str());
}

// Stores the step being left, not the new one: going from 1 to 5 adds an entry for 1 and makes 5
// the baseline. Calling it again without a visible change does nothing, so several paths may call
// it for the same change.
void NXVarCTimeUI::RecordStep()
{
    double value;
    int unit;
    GetShownStep(value, unit);
    if ((value == m_recordedStep && unit == m_recordedUnit) || !m_pRecentSteps)
        return;
    char label[64];
    std::snprintf(label, sizeof label, "%.2f %s", m_recordedStep, TimeUnitName(m_recordedUnit));
    // The label and the command belong to the same entry and are passed as a pair, label first.
    m_pRecentSteps->UpdateMenu(label);
    // The step at full precision: a minute comes back as a minute, not as 0.994 of one.
    char command[128];
    std::snprintf(command, sizeof command, "{SET TIME STEP %.17g;SET TIME UNIT %d;}", m_recordedDays,
                  int(m_recordedUnit));
    m_pRecentSteps->AddCommand(command);
    m_recordedStep = value;
    m_recordedUnit = unit;
    m_recordedDays = m_pDocument->GetTimeStep();
}

// Disables the entry fields while the document adapts the step itself. The last state is
// remembered, so the whole panel is redrawn only when it flips.
void NXVarCTimeUI::UpdateStepFieldState()
{
    const int enable = m_pDocument->IsTimeStepAdaptive() ? 0 : 1;
    if (enable == m_fieldsEnabled)
        return;
    m_fieldsEnabled = enable;
    for (int id : {kStepField, kUnitList, kWell})
        m_pWnd->EnableControl(id, enable);
    m_pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void NXVarCTimeUI::ApplyTimeStep()
{
    CWnd* field = m_pWnd->GetControl(kStepField);
    // The field is disabled while the step is adaptive; its text must not overwrite the document's
    // step then.
    if (!field || !field->IsWindowEnabled())
        return;
    char text[41];
    m_pWnd->GetControlText(kStepField, text, sizeof text);
    const int unit = m_pWnd->GetListFieldLine(kUnitList);
    // Text that is no number reads as 0, which the range check below raises to the smallest step.
    double value = std::atof(text);
    if (!std::isfinite(value))
        value = 0;
    // The typed step is brought into 0.01 min to 9999 years before the document takes it.
    double days = value / TimeUnitFactor(unit);
    ChooseStepUnit(days, unit);
    m_pDocument->SetTimeUnit(int16_t(unit));
    m_pDocument->SetTimeStep(days);
}

// Stores typed text once. The flag is set only by OnFieldChange, so leaving an untouched field
// does not replace the full-precision step with its rounded text.
void NXVarCTimeUI::CommitEdits()
{
    if (m_edited != 1 || !IsReady())
        return;
    ApplyTimeStep();
    m_edited = 0;
}

void NXVarCTimeUI::OnTimerButton(UINT id)
{
    if (!IsReady() || Hidden())
        return;
    switch (int(id)) {
    case kRunBack:
    case kRunForward:
        m_pWnd->EnableControl(kBackToStart, TRUE);
        if (CWnd* b = m_pWnd->GetControl(kBackToStart))
            b->UpdateWindow();
        // Each press of a run button replaces the saved start, so the way back leads to the latest
        // run. It is read before the activity is set, while the time has not yet moved. Single
        // steps leave it alone.
        m_pDocument->GetTimeValue(m_startJd, m_startFraction);
        m_pDocument->SetTimeActivity(int(id) == kRunForward ? 1 : -1);
        break;
    case kStepBack:
        // The activity gives the direction for this one move and is cleared right after, so a
        // single step also ends a run.
        m_pDocument->SetTimeActivity(-1);
        m_pDocument->MoveTimeBackward();
        m_pDocument->SetTimeActivity(0);
        m_pDocument->Refresh(nullptr, 0, nullptr);
        break;
    case kStop:
        m_pDocument->SetTimeActivity(0);
        UpdateFromDocument();
        break;
    case kStepForward:
        m_pDocument->SetTimeActivity(1);
        m_pDocument->MoveTimeForward();
        m_pDocument->SetTimeActivity(0);
        m_pDocument->Refresh(nullptr, 0, nullptr);
        break;
    case kBackToStart:
        m_pWnd->EnableControl(kBackToStart, FALSE);
        if (CWnd* b = m_pWnd->GetControl(kBackToStart))
            b->UpdateWindow();
        // The run is stopped before the time is put back, so that it does not go on from the
        // restored start.
        m_pDocument->SetTimeActivity(0);
        m_pDocument->SetTimeValue(m_startJd, m_startFraction, 1);
        m_pDocument->Refresh(nullptr, 0, nullptr);
        break;
    default:
        break;
    }
}

void NXVarCTimeUI::OnStepUnit(UINT id)
{
    if (!IsReady())
        return;
    const int unit = int(id) - 37964;
    // The list must show the new unit first, because ApplyTimeStep reads the unit from it. The
    // typed number stays and takes on the new unit: 5 of the old unit becomes 5 of the new one.
    m_pWnd->ScrollListField(kUnitList, unit);
    m_pDocument->SetTimeUnit(int16_t(unit));
    ApplyTimeStep();
}

// An adaptive step is not set directly, so its time factor is scaled instead.
void NXVarCTimeUI::ScaleStep(double factor)
{
    if (!IsReady())
        return;
    if (m_pDocument->IsTimeStepAdaptive())
        m_pDocument->SetTimeFactor(m_pDocument->GetTimeFactor() * factor);
    else
        m_pDocument->SetTimeStep(m_pDocument->GetTimeStep() * factor);
    UpdateFromDocument();
}

void NXVarCTimeUI::OnMultiplyStep(UINT id)
{
    static const double kFactors[] = {2, 3, 5, 10};
    // The message map admits only 37970 to 37973, which keeps the index within the table; 37972
    // gives index 2, a factor of 5.
    ScaleStep(kFactors[id - 37970]);
}

void NXVarCTimeUI::OnDivideStep(UINT id)
{
    static const double kFactors[] = {2, 3, 5, 10};
    ScaleStep(1.0 / kFactors[id - 37974]);
}

void NXVarCTimeUI::SetBodyStep(double days)
{
    // A period that cannot be read (no record, no data) keeps the current step.
    if (!IsReady() || !std::isfinite(days) || days <= 0)
        return;
    m_pDocument->SetTimeStep(days);
    UpdateFromDocument();
    // UpdateFromDocument has recorded the step already if the panel is visible, and this call then
    // finds no change. In hidden mode it returns early, and the step is recorded here.
    RecordStep();
}

void NXVarCTimeUI::OnSolarSystemMenu(UINT id)
{
    const int body = int(id) - 38401;
    double days = 0;
    if (body == 9 || (body >= 11 && body <= 45)) {
        // Moons: the orbital period of the planet data the planets layer holds.
        T_Sky* sky = GetSky();
        const T_Planets* planets = sky ? sky->GetPlanetsLayer() : nullptr;
        // Missing sky, layer or record leaves days at 0, which SetBodyStep ignores. The sign is
        // dropped because it refuses negative periods too.
        if (const PlanetInfoRecord* info = planets ? planets->Info(body) : nullptr)
            days = std::fabs(double(info->siderealPeriod));
    } else {
        days = GetPlanetPeriod(body);
    }
    SetBodyStep(days);
}

void NXVarCTimeUI::OnBodyPeriod(UINT id)
{
    const double rate = GetPlanetAngularVelocity(int(id) - 38928);
    // A full turn divided by the daily angle gives days per rotation, whichever way the body
    // turns. A rate of 0 passes on 0, so the current step stays.
    SetBodyStep(rate != 0 ? std::fabs(kTwoPiRounded / rate) : 0);
}

// 38938 less 38928 makes this body 10.
void NXVarCTimeUI::OnSunRotation() { OnBodyPeriod(38938); }

void NXVarCTimeUI::OnRecentStep(UINT id)
{
    const int entry = int(id) - int(kFirstRecent);
    // The message map lets ten ids through, but the list was made for three entries.
    if (!IsReady() || !m_pRecentSteps || entry < 0 || entry > 2)
        return;
    m_pRecentSteps->Execute(entry, m_pDocument);
}

void NXVarCTimeUI::OnUpdateRecentStep(CCmdUI* ui)
{
    // Keeps the grey "(none)" item disabled, as it shares its id with the first real entry.
    ui->Enable(m_pRecentSteps && !m_pRecentSteps->GetLabels().empty());
}

void NXVarCTimeUI::OnFieldChange(UINT)
{
    if (!g_PanelEditTracking)
        return;
    m_edited = 1;
    g_PanelEditsCommitted = 0;
}

void NXVarCTimeUI::OnFieldKillFocus(UINT)
{
    // OnFieldChange clears this flag, so the commit runs once after typing and is skipped when the
    // focus merely passes through.
    if (g_PanelEditsCommitted == 1 || !IsReady())
        return;
    g_PanelEditsCommitted = 1;
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    CommitEdits();
    // Shows the stored step again, so the field displays the value after range check and rounding
    // instead of the raw text.
    ShowTimeStep();
    g_PanelEditTracking = tracking;
}
