#include "panels/activityui.h"
#include "document/nx3doc.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/calendar.h"
#include "framework/objectnames.h"
#include "panels/fieldrules.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "panels/panelwnd.h"
#include "platform/doc_menu.h"
#include "res/resids.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace fieldrules;

namespace {

enum : int {
    kUp = 38081, kDown = 38082, kRight = 38083, kLeft = 38084, kRunUp = 38085, kRunDown = 38086,
    kRunRight = 38087, kRunLeft = 38088, kStopButton = 38089, kQuantityChoice = 38093,
    kDegrees = 38103, kMinutes = 38104, kDistanceUnitList = 38105, kValue = 38106, kDegreeMark = 38107,
    kMinuteMark = 38108, kCoordSysChoice = 38113,
};
const int kCross[9] = {kUp, kDown, kRight, kLeft, kRunUp, kRunDown, kRunRight, kRunLeft, kStopButton};
const int kLabels[4] = {801, 802, 803, 804};
const double kMultipliers[4] = {2, 3, 5, 10};
// The roll step goes up to half a turn (its preset is 180 degrees).
constexpr double kHalfTurn = kPiRounded;

}  // namespace

BEGIN_MESSAGE_MAP(NXActivityUI, PanelUI)
    ON_COMMAND(38092, OnExpand)
    ON_COMMAND_RANGE(38094, 38099, OnChooseControl)
    ON_COMMAND_RANGE(38114, 38116, OnDirectionCoordSys)
    ON_COMMAND_RANGE(38081, 38089, OnControlButton)
    ON_COMMAND_RANGE(39027, 39032, OnPositionStepPreset)
    ON_COMMAND_RANGE(39033, 39036, OnPositionStepMultiply)
    ON_COMMAND_RANGE(39037, 39040, OnPositionStepDivide)
    ON_COMMAND_RANGE(39044, 39048, OnDistanceUnit)
    ON_COMMAND(39049, OnOwnerRadius)
    ON_COMMAND_RANGE(39050, 39053, OnDistanceStepMultiply)
    ON_COMMAND_RANGE(39054, 39057, OnDistanceStepDivide)
    ON_COMMAND_RANGE(39061, 39066, OnDirectionStepPreset)
    ON_COMMAND_RANGE(39068, 39071, OnDirectionStepMultiply)
    ON_COMMAND_RANGE(39072, 39075, OnDirectionStepDivide)
    ON_COMMAND_RANGE(39079, 39084, OnRollStepPreset)
    ON_COMMAND_RANGE(39085, 39088, OnRollStepMultiply)
    ON_COMMAND_RANGE(39089, 39092, OnRollStepDivide)
    ON_COMMAND_RANGE(39096, 39102, OnZoomStepPreset)
    ON_CONTROL_RANGE(EN_CHANGE, 38103, 38106, OnFieldChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 38103, 38106, OnFieldKillFocus)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_UPDATE_COMMAND_UI_RANGE(39027, 39048, OnUpdateStepMenu)
    ON_UPDATE_COMMAND_UI(39049, OnUpdateOwnerRadius)
    ON_UPDATE_COMMAND_UI_RANGE(39050, 39102, OnUpdateStepMenu)
    ON_UPDATE_COMMAND_UI(38115, OnUpdateHorizonCoordSys)
END_MESSAGE_MAP()

NXActivityUI::NXActivityUI(PanelManager* manager) : PanelUI(manager)
{
    if (manager)
        m_pExpanded = manager->ControlExpanded();
}

NXActivityUI::~NXActivityUI()
{
    for (CMenu& m : m_stepMenus)
        if (m.GetSafeHmenu())
            m.DestroyMenu();
}

void NXActivityUI::BuildControls()
{
    if (!IsReady())
        return;
    const bool expanded = m_pExpanded && *m_pExpanded;
    m_pWnd->SizeToLayout(expanded ? 10 : 11);
    m_pWnd->BuildControls(9);
    for (int id : kCross)
        m_pWnd->ShowControl(id, FALSE);
    for (int id : kLabels)
        m_pWnd->ShowControl(id, FALSE);
    for (int i = 0; i < 5; ++i)
        if (!m_stepMenus[i].GetSafeHmenu())
            m_stepMenus[i].Attach(NXLoadMenu(UINT(IDR_CONTROL_POSITION_STEP + i)));
    ShowQuantity();
    ShowCoordSysChoice();
    m_pWnd->ScrollListField(kDistanceUnitList, m_pDocument->GetDistanceStepUnit());
    ShowActivity(GetCurrentActivity());
    UpdateCoordSysChoice();
    UpdateLabels();
    ShowStep();
    m_positionType = int16_t(m_pDocument->GetPositionType());
    m_step = CurrentStep();
}

CMenu* NXActivityUI::GetPopupMenu(UINT)
{
    return m_quantity >= 0 && m_quantity < 5 && m_stepMenus[m_quantity].GetSafeHmenu() ? &m_stepMenus[m_quantity]
                                                                                        : nullptr;
}

void NXActivityUI::UpdateFromDocument()
{
    if (!IsReady())
        return;
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    bool quantityChanged = false;
    if (m_pDocument->GetControlledQuantity() != m_quantity) {
        ShowQuantity();
        quantityChanged = true;
    }
    const int activity = GetCurrentActivity();
    if (activity != m_activity)
        ShowActivity(activity);
    if (m_pDocument->GetPositionType() != m_positionType) {
        m_positionType = int16_t(m_pDocument->GetPositionType());
        UpdateCoordSysChoice();
        UpdateLabels();
    }
    const double step = CurrentStep();
    if (step != m_step || quantityChanged)
        ShowStep();
    m_step = step;
    g_PanelEditTracking = tracking;
}

void NXActivityUI::ShowQuantity()
{
    m_quantity = m_pDocument->GetControlledQuantity();
    m_pWnd->SetControlValue(kQuantityChoice, m_quantity);
    ResetControls();
    ArrangeButtons();
}

void NXActivityUI::ResetControls()
{
    for (int id : kCross)
        m_pWnd->ShowControl(id, FALSE);
    for (int id : kLabels)
        m_pWnd->ShowControl(id, FALSE);
    for (int id = kDegrees; id <= kMinuteMark; ++id)
        m_pWnd->ShowControl(id, FALSE);
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    m_pWnd->SetControlText(kDegrees, "00");
    m_pWnd->SetControlText(kMinutes, "00");
    g_PanelEditTracking = tracking;
    // A new quantity stops every continuous motion (the time runs on).
    m_pDocument->SetDirectionActivity(0);
    m_pDocument->SetPositionActivity(0);
    m_pDocument->SetDistanceActivity(0);
    m_pDocument->SetRollActivity(0);
    m_pDocument->SetZoomActivity(0);
}

void NXActivityUI::ArrangeButtons()
{
    static const std::vector<int> kAll(std::begin(kCross), std::end(kCross));
    static const std::vector<int> kVertical = {kUp, kDown, kRunUp, kRunDown, kStopButton};
    static const std::vector<int> kHorizontal = {kRight, kLeft, kRunRight, kRunLeft, kStopButton};
    const std::vector<int>* shown = &kAll;
    switch (m_quantity) {
    case 1:
    case 4:
        shown = &kVertical;
        m_pWnd->SetControlText(801, m_quantity == 1 ? "-" : "In");
        m_pWnd->SetControlText(802, m_quantity == 1 ? "+" : "Out");
        m_pWnd->ShowControl(801, TRUE);
        m_pWnd->ShowControl(802, TRUE);
        break;
    case 3:
        shown = &kHorizontal;
        m_pWnd->SetControlText(803, "CW");
        m_pWnd->SetControlText(804, "CCW");
        m_pWnd->ShowControl(803, TRUE);
        m_pWnd->ShowControl(804, TRUE);
        break;
    case 0:
        for (int id : kLabels)
            m_pWnd->ShowControl(id, TRUE);
        break;
    default:
        break;
    }
    for (int id : *shown) {
        m_pWnd->ShowControl(id, TRUE);
        m_pWnd->EnableControl(id, TRUE);
    }
    CheckRunButton(GetCurrentActivity());
    ShowStep();
}

void NXActivityUI::UpdateLabels()
{
    const char* words[4] = {nullptr, nullptr, nullptr, nullptr};
    static const char* const kCompass[4] = {"N", "S", "W", "E"};
    static const char* const kSigns[4] = {"+", "-", "<", ">"};
    static const char* const kNorthSouth[4] = {"N", "S", "<", ">"};
    static const char* const kTravel[4] = {"FW", "BW", "Left", "Right"};
    static const char* const kScreen[4] = {"Up", "Down", "Left", "Right"};
    const char* const* set = nullptr;
    if (m_quantity == 0) {
        const int type = m_pDocument->GetPositionType(), sys = m_pDocument->GetPositionCoordSys();
        if ((type == 0 || type == 1) && sys == 3)
            set = kCompass;
        else if (type == 2 && sys == 5)
            set = kSigns;
        else if (type == 3 && sys == 7)
            set = kNorthSouth;
        else
            set = kTravel;
    } else if (m_quantity == 2) {
        const int sys = m_pDocument->GetDirectionCoordSys();
        set = sys == 2 ? kScreen : kSigns;
    }
    if (!set)
        return;
    for (int i = 0; i < 4; ++i) {
        words[i] = set[i];
        m_pWnd->SetControlText(kLabels[i], words[i]);
    }
}

void NXActivityUI::ShowCoordSysChoice() { m_pWnd->ShowControl(kCoordSysChoice, m_quantity == 2); }

void NXActivityUI::UpdateCoordSysChoice()
{
    if (m_quantity != 2)
        return;
    const int sys = m_pDocument->GetDirectionCoordSys();
    if (sys != 0 || m_pDocument->GetPositionType() == 0) {
        m_pWnd->SetControlValue(kCoordSysChoice, sys == 0 ? 1 : sys == 1 ? 0 : 2);
        return;
    }
    // Azimuth and altitude need the horizon of a surface.
    OnDirectionCoordSys(38114);
}

void NXActivityUI::OnDirectionCoordSys(UINT id)
{
    if (!IsReady())
        return;
    static const int kSystems[3] = {1, 0, 2};
    m_pDocument->SetDirectionCoordSys(kSystems[id - 38114]);
    UpdateCoordSysChoice();
    UpdateLabels();
}

void NXActivityUI::OnChooseControl(UINT id)
{
    const int q = int(id) - 38094;
    if (!IsReady() || q < 0 || q > 4 || q == m_quantity)
        return;
    m_quantity = q;
    m_pDocument->SetControlledQuantity(q);
    m_pWnd->SetControlValue(kQuantityChoice, q);
    ResetControls();
    ArrangeButtons();
    ShowCoordSysChoice();
    UpdateCoordSysChoice();
    UpdateLabels();
    m_step = CurrentStep();
}

int NXActivityUI::GetCurrentActivity() const
{
    if (!m_pDocument)
        return 0;
    switch (m_quantity) {
    case 0: return m_pDocument->GetPositionActivity();
    case 1: return m_pDocument->GetDistanceActivity();
    case 2: return m_pDocument->CanChangeDirection() ? m_pDocument->GetDirectionActivity() : 0;
    case 3: return m_pDocument->GetRollActivity();
    case 4: return m_pDocument->GetZoomActivity();
    default: return 0;
    }
}

void NXActivityUI::ShowActivity(int activity)
{
    m_activity = int16_t(activity);
    CheckRunButton(activity);
}

void NXActivityUI::CheckRunButton(int activity)
{
    for (int id = kRunUp; id <= kRunLeft; ++id)
        m_pWnd->SetControlCheck(id, FALSE);
    switch (activity) {
    case 2: m_pWnd->SetControlCheck(kRunUp, TRUE); break;
    case -2: m_pWnd->SetControlCheck(kRunDown, TRUE); break;
    case 1: m_pWnd->SetControlCheck(kRunRight, TRUE); break;
    case -1: m_pWnd->SetControlCheck(kRunLeft, TRUE); break;
    default: break;
    }
}

void NXActivityUI::OnControlButton(UINT id)
{
    if (!IsReady())
        return;
    CNX3Doc* doc = m_pDocument;
    const int button = int(id);
    bool step = false;
    switch (m_quantity) {
    case 0: {
        if (button != kStopButton && doc->GetDirectionType() != 2) {
            int32_t type, index, ownerType, ownerIndex;
            doc->GetCenterOn(type, index, 1);
            doc->GetPositionOwner(ownerType, ownerIndex);
            const int pt = doc->GetPositionType();
            const bool keep = (pt == 1 || pt == 2) && doc->GetDirectionType() == 0 && type == ownerType &&
                              index == ownerIndex;
            if (!keep)
                doc->SetCenterOn(OBJ_NONE, -1);
        }
        switch (button) {
        case kUp: doc->MovePositionUp(); step = true; break;
        case kDown: doc->MovePositionDown(); step = true; break;
        case kRight: doc->MovePositionRight(); step = true; break;
        case kLeft: doc->MovePositionLeft(); step = true; break;
        case kRunUp: doc->SetPositionActivity(2); break;
        case kRunDown: doc->SetPositionActivity(-2); break;
        case kRunRight: doc->SetPositionActivity(1); break;
        case kRunLeft: doc->SetPositionActivity(-1); break;
        case kStopButton: doc->SetPositionActivity(0); break;
        default: break;
        }
        break;
    }
    case 1:
        switch (button) {
        case kUp: doc->MoveDistanceDown(); step = true; break;
        case kDown: doc->MoveDistanceUp(); step = true; break;
        case kRunUp: doc->SetDistanceActivity(2); break;
        case kRunDown: doc->SetDistanceActivity(-2); break;
        case kStopButton: doc->SetDistanceActivity(0); break;
        default: return;
        }
        break;
    case 2: {
        if (!doc->CanChangeDirection()) {
            ActivityState saved;
            doc->SuspendActivities(saved);
            CString text, caption;
            text.LoadString(IDS_CANNOT_CHANGE_VIEW_DIRECTION);
            g_PanelServices.messageBox(AfxGetMainWnd(), text, caption, MB_OK);
            doc->RestoreActivities(saved);
            doc->Refresh(nullptr, 0, nullptr);
            return;
        }
        if (button != kStopButton)
            doc->SetCenterOn(OBJ_NONE, -1);
        switch (button) {
        case kUp: doc->MoveDirectionUp(); step = true; break;
        case kDown: doc->MoveDirectionDown(); step = true; break;
        case kRight: doc->MoveDirectionRight(); step = true; break;
        case kLeft: doc->MoveDirectionLeft(); step = true; break;
        case kRunUp: doc->SetDirectionActivity(2); break;
        case kRunDown: doc->SetDirectionActivity(-2); break;
        case kRunRight: doc->SetDirectionActivity(1); break;
        case kRunLeft: doc->SetDirectionActivity(-1); break;
        case kStopButton: doc->SetDirectionActivity(0); break;
        default: break;
        }
        if (doc->GetPositionType() == 0) {
            double azimuth, altitude;
            doc->GetDirectionAzmAlt(azimuth, altitude);
        }
        break;
    }
    case 3:
        switch (button) {
        case kRight: doc->MoveRollRight(); step = true; break;
        case kLeft: doc->MoveRollLeft(); step = true; break;
        case kRunRight: doc->SetRollActivity(1); break;
        case kRunLeft: doc->SetRollActivity(-1); break;
        case kStopButton: doc->SetRollActivity(0); break;
        default: return;
        }
        break;
    case 4:
        switch (button) {
        case kUp: doc->MoveZoomUp(); step = true; break;
        case kDown: doc->MoveZoomDown(); step = true; break;
        case kRunUp: doc->SetZoomActivity(2); break;
        case kRunDown: doc->SetZoomActivity(-2); break;
        case kStopButton: doc->SetZoomActivity(0); break;
        default: return;
        }
        break;
    default:
        return;
    }
    if (step)
        doc->Refresh(nullptr, 0, nullptr);
    else
        m_pManager->UpdatePanels();
}

void NXActivityUI::OnKeyCommand(UINT id)
{
    if (!IsReady())
        return;
    switch (id) {
    case 34200: OnControlButton(kLeft); break;
    case 34201: OnControlButton(kRight); break;
    case 34202: OnControlButton(kUp); break;
    case 34203: OnControlButton(kDown); break;
    case 32840:
        m_pDocument->MoveZoomUp();
        m_pDocument->Refresh(nullptr, 0, nullptr);
        break;
    case 32841:
        m_pDocument->MoveZoomDown();
        m_pDocument->Refresh(nullptr, 0, nullptr);
        break;
    default:
        break;
    }
}

void NXActivityUI::OnExpand()
{
    if (!IsReady() || !m_pExpanded)
        return;
    *m_pExpanded = *m_pExpanded ? 0 : 1;
    m_pWnd->SizeToLayout(*m_pExpanded ? 10 : 11);
    m_pManager->RelayoutColumns();
}

double NXActivityUI::CurrentStep() const
{
    if (!m_pDocument)
        return 0;
    switch (m_quantity) {
    case 0: return m_pDocument->GetPositionStep();
    case 1: return m_pDocument->GetDistanceStep();
    case 2: return m_pDocument->GetDirectionStep();
    case 3: return m_pDocument->GetRollStep();
    case 4: return m_pDocument->GetZoomStep();
    default: return 0;
    }
}

void NXActivityUI::ShowStep()
{
    if (!IsReady())
        return;
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    char buf[64];
    const double step = CurrentStep();
    if (m_quantity == 0 || m_quantity == 2 || m_quantity == 3) {
        int degrees, minutes;
        AngleStepToDegrees(step, MaxDegrees(), degrees, minutes);
        if (m_quantity == 3)
            minutes = 0;   // the roll step is shown in whole degrees
        std::snprintf(buf, sizeof buf, "%02d", degrees);
        m_pWnd->SetControlText(kDegrees, buf);
        m_pWnd->ShowControl(kDegrees, TRUE);
        m_pWnd->ShowControl(kDegreeMark, TRUE);
        if (m_quantity != 3) {
            std::snprintf(buf, sizeof buf, "%02d", minutes);
            m_pWnd->SetControlText(kMinutes, buf);
            m_pWnd->ShowControl(kMinutes, TRUE);
            m_pWnd->ShowControl(kMinuteMark, TRUE);
        }
        m_shownDegrees = degrees;
        m_shownMinutes = minutes;
    } else if (m_quantity == 4) {
        std::snprintf(buf, sizeof buf, "%5.2f", step);
        m_pWnd->SetControlText(kValue, buf);
        m_pWnd->ShowControl(kValue, TRUE);
        m_shownValue = step;
    } else if (m_quantity == 1) {
        const int unit = m_pDocument->GetDistanceStepUnit();
        const double value = step * DistanceUnitFactor(unit);
        m_pWnd->SetControlText(kValue, FormatSignificant(value, 4).c_str());
        m_pWnd->ScrollListField(kDistanceUnitList, unit);
        m_pWnd->ShowControl(kValue, TRUE);
        m_pWnd->ShowControl(kDistanceUnitList, TRUE);
        m_shownValue = value;
    }
    g_PanelEditTracking = tracking;
}

bool NXActivityUI::ValidateAngleField(int id, std::string& entered, std::string& corrected)
{
    entered = GetFieldText(id);
    if (entered.empty())
        return true;
    const std::string degreeText = GetFieldText(kDegrees), minuteText = GetFieldText(kMinutes);
    const long degrees = degreeText.empty() ? m_shownDegrees : ReadNumber(degreeText.c_str());
    const long minutes = m_quantity == 3 ? 0 : minuteText.empty() ? m_shownMinutes : ReadNumber(minuteText.c_str());
    const int32_t tracking = g_PanelEditTracking;
    Correction c;
    if (id == kDegrees) {
        bool clearMinutes = false;
        c = CheckDegrees(ReadNumber(entered.c_str()), minutes, MaxDegrees(), clearMinutes);
        if (clearMinutes) {
            g_PanelEditTracking = 0;
            m_pWnd->SetControlText(kMinutes, "00");
            g_PanelEditTracking = tracking;
        }
    } else {
        bool lowerDegrees = false;
        c = CheckMinutes(ReadNumber(entered.c_str()), degrees, MaxDegrees(), lowerDegrees);
        if (lowerDegrees) {
            g_PanelEditTracking = 0;
            m_pWnd->SetControlText(kDegrees, std::to_string(MaxDegrees() - 1).c_str());
            g_PanelEditTracking = tracking;
        }
    }
    if (c.valid)
        return true;
    corrected = std::to_string(c.value);
    if (corrected.size() < 2)
        corrected = "0" + corrected;
    return false;
}

void NXActivityUI::ApplyStep(int report)
{
    if (m_edited != 1 || !IsReady())
        return;
    m_edited = 0;
    if (m_quantity == 0 || m_quantity == 2 || m_quantity == 3) {
        // Both fields are brought into range before the step is stored.
        for (int id : {kDegrees, kMinutes}) {
            if (id == kMinutes && m_quantity == 3)
                continue;
            std::string entered, corrected;
            if (ValidateAngleField(id, entered, corrected))
                continue;
            if (report) {
                ReportBadValue(entered.c_str(), corrected.c_str(), id);
            } else {
                const int32_t tracking = g_PanelEditTracking;
                g_PanelEditTracking = 0;
                m_pWnd->SetControlText(id, corrected.c_str());
                g_PanelEditTracking = tracking;
            }
        }
        const std::string d = GetFieldText(kDegrees), m = GetFieldText(kMinutes);
        const long degrees = d.empty() ? m_shownDegrees : ReadNumber(d.c_str());
        const long minutes = m_quantity == 3 ? 0 : m.empty() ? m_shownMinutes : ReadNumber(m.c_str());
        const double step = DegreesToAngleStep(degrees, minutes);
        if (m_quantity == 0)
            m_pDocument->SetPositionStep(step);
        else if (m_quantity == 2)
            m_pDocument->SetDirectionStep(step);
        else
            m_pDocument->SetRollStep(step);
        return;
    }
    const std::string text = GetFieldText(kValue);
    double value = text.empty() ? m_shownValue : std::atof(text.c_str());
    if (!std::isfinite(value) || value < 0)
        value = 0;
    if (m_quantity == 1) {
        const int unit = m_pWnd->GetListFieldLine(kDistanceUnitList);
        m_pDocument->SetDistanceStep(value / DistanceUnitFactor(unit));
        m_pDocument->SetDistanceStepUnit(int16_t(unit));
    } else if (m_quantity == 4) {
        double corrected;
        std::string correctedText;
        if (!CheckZoomStep(value, corrected, correctedText)) {
            if (report)
                ReportBadValue(text.c_str(), correctedText.c_str(), kValue);
            value = corrected;   // never out of range, whether told or not
        }
        m_pDocument->SetZoomStep(value);
    }
}

void NXActivityUI::CommitEdits()
{
    if (!IsReady())
        return;
    ApplyStep(1);
    ShowStep();
}

void NXActivityUI::OnFieldChange(UINT id)
{
    if (!g_PanelEditTracking || !IsReady())
        return;
    m_edited = 1;
    g_PanelEditsCommitted = 0;
    if (int(id) == kDegrees || int(id) == kMinutes) {
        std::string entered, corrected;
        if (!ValidateAngleField(int(id), entered, corrected))
            ReportBadValue(entered.c_str(), corrected.c_str(), int(id));
    }
}

void NXActivityUI::OnFieldKillFocus(UINT)
{
    if (g_PanelEditsCommitted == 1 || !IsReady())
        return;
    g_PanelEditsCommitted = 1;
    const int32_t tracking = g_PanelEditTracking;
    g_PanelEditTracking = 0;
    ApplyStep(0);
    ShowStep();
    g_PanelEditTracking = tracking;
}

// ---- Step menus ----------------------------------------------------------------------

void NXActivityUI::SetAngleStep(int quantity, double step)
{
    if (!IsReady())
        return;
    if (quantity == 0)
        m_pDocument->SetPositionStep(step);
    else if (quantity == 2)
        m_pDocument->SetDirectionStep(step);
    else
        m_pDocument->SetRollStep(step);
    ShowStep();
}

void NXActivityUI::MultiplyAngleStep(int quantity, double factor)
{
    if (!IsReady())
        return;
    const double current =
        quantity == 0 ? m_pDocument->GetPositionStep() : quantity == 2 ? m_pDocument->GetDirectionStep() : m_pDocument->GetRollStep();
    const double limit = quantity == 3 ? kHalfTurn : kHalfPiRounded;
    double step = current * factor;
    if (factor > 1 && step > limit)
        step = limit;
    SetAngleStep(quantity, step);
}

void NXActivityUI::OnPositionStepPreset(UINT id)
{
    static const double kSteps[6] = {1.570796326794895,  0.2617993877991492,  0.17453292519943278,
                                     0.08726646259971639, 0.017453292519943278, 0.002908882086657213};
    SetAngleStep(0, kSteps[id - 39027]);
}

void NXActivityUI::OnPositionStepMultiply(UINT id) { MultiplyAngleStep(0, kMultipliers[id - 39033]); }
void NXActivityUI::OnPositionStepDivide(UINT id) { MultiplyAngleStep(0, 1.0 / kMultipliers[id - 39037]); }

void NXActivityUI::OnDirectionStepPreset(UINT id)
{
    static const double kSteps[6] = {1.570796326794895,    0.2617993877991492,    0.043633231299858195,
                                     0.017453292519943278, 0.002908882086657213, 0.0005817764173314426};
    SetAngleStep(2, kSteps[id - 39061]);
}

void NXActivityUI::OnDirectionStepMultiply(UINT id) { MultiplyAngleStep(2, kMultipliers[id - 39068]); }
void NXActivityUI::OnDirectionStepDivide(UINT id) { MultiplyAngleStep(2, 1.0 / kMultipliers[id - 39072]); }

void NXActivityUI::OnRollStepPreset(UINT id)
{
    static const double kSteps[6] = {kPiRounded,          1.570796326794895,   0.5235987755982984,
                                     0.17453292519943278, 0.08726646259971639, 0.017453292519943278};
    SetAngleStep(3, kSteps[id - 39079]);
}

void NXActivityUI::OnRollStepMultiply(UINT id) { MultiplyAngleStep(3, kMultipliers[id - 39085]); }
void NXActivityUI::OnRollStepDivide(UINT id) { MultiplyAngleStep(3, 1.0 / kMultipliers[id - 39089]); }

void NXActivityUI::OnDistanceUnit(UINT id)
{
    if (!IsReady())
        return;
    m_pWnd->ScrollListField(kDistanceUnitList, int(id) - 39044);
    // The number in the field stays and is read in the new unit.
    m_edited = 1;
    ApplyStep(0);
    ShowStep();
}

void NXActivityUI::OnOwnerRadius()
{
    if (!IsReady())
        return;
    int32_t type, index;
    m_pDocument->GetPositionOwner(type, index);
    if (!IsSolarSystemBody(type))
        return;
    m_pDocument->SetDistanceStep(PlanetRadius(index) / kAuKm);
    ShowStep();
}

void NXActivityUI::OnDistanceStepMultiply(UINT id)
{
    if (!IsReady())
        return;
    m_pDocument->SetDistanceStep(m_pDocument->GetDistanceStep() * kMultipliers[id - 39050]);
    ShowStep();
}

void NXActivityUI::OnDistanceStepDivide(UINT id)
{
    if (!IsReady())
        return;
    m_pDocument->SetDistanceStep(m_pDocument->GetDistanceStep() / kMultipliers[id - 39054]);
    ShowStep();
}

void NXActivityUI::OnZoomStepPreset(UINT id)
{
    if (!IsReady())
        return;
    double step = 0;
    switch (id) {
    case 39096: step = 1.01; break;
    case 39097: step = 1.1; break;
    case 39098: step = 1.5; break;
    case 39100: step = 2; break;
    case 39101: step = 5; break;
    case 39102: step = 10; break;
    default: return;
    }
    m_pDocument->SetZoomStep(step);
    ShowStep();
}

void NXActivityUI::OnUpdateOwnerRadius(CCmdUI* ui)
{
    if (!m_pDocument)
        return;
    int32_t type, index;
    m_pDocument->GetPositionOwner(type, index);
    CString text;
    if (IsSolarSystemBody(type)) {
        char name[64] = "";
        GetObjectName(type, index, name, sizeof name);
        CString format;
        format.LoadString(IDS_RADIUS_FORMAT);
        text.Format(format, name);
        ui->SetText(text);
        ui->Enable(TRUE);
    } else {
        text.LoadString(IDS_OBJECT_RADIUS);
        ui->SetText(text);
        ui->Enable(FALSE);
    }
}

void NXActivityUI::OnUpdateHorizonCoordSys(CCmdUI* ui) { ui->Enable(m_pManager && m_pManager->IsOnBodySurface()); }
