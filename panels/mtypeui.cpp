/*
 * Keeps one of three direction choice buttons visible, picked by the document's position type, and
 * passes the user's choices on. UpdateFromDocument compares the document with the remembered
 * direction and position types and redraws the choice only when one has changed. A command travels
 * through OnDirectionType to SetDirectionType, which writes types 0 and 1 to the document but
 * hands type 2 to the Aim panel.
 */
#include "panels/mtypeui.h"
#include "document/nx3doc.h"
#include "panels/controls.h"
#include "panels/panelmanager.h"
#include "panels/panelwnd.h"

namespace {
constexpr int kPreviewButton = 38032, kRollLock = 38033;
constexpr int kChoices[3] = {38017, 38021, 38028};
}  // namespace

BEGIN_MESSAGE_MAP(NXMTypeUI, PanelUI)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_COMMAND_RANGE(38018, 38020, OnDirectionType)
    ON_COMMAND_RANGE(38022, 38024, OnDirectionType)
    ON_COMMAND_RANGE(38029, 38031, OnDirectionType)
    ON_COMMAND(38033, OnRollLockToggle)
END_MESSAGE_MAP()

int NXMTypeUI::ChoiceButtonOf(int positionType)
{
    return positionType == 2 ? 38021 : positionType == 3 ? 38028 : 38017;
}

void NXMTypeUI::BuildControls()
{
    if (!IsReady())
        return;
    m_pWnd->SizeToLayout(9);
    m_pWnd->BuildControls(8);
    if (auto* lock = dynamic_cast<CBevelButton*>(m_pWnd->GetControl(kRollLock))) {
        lock->SetToggleMode(true);
        lock->SetCheck(m_pDocument->GetRollLock() != 0);
    }
    ShowDirectionChoice();
    m_lastDirectionType = m_pDocument->GetDirectionType();
    m_lastPositionType = m_pDocument->GetPositionType();
}

void NXMTypeUI::ShowDirectionChoice()
{
    const int shown = ChoiceButtonOf(m_pDocument->GetPositionType());
    for (int id : kChoices)
        m_pWnd->ShowControl(id, id == shown);
    m_directionChoice = m_pDocument->GetDirectionType();
    m_pWnd->SetControlValue(shown, m_directionChoice);
}

void NXMTypeUI::UpdateFromDocument()
{
    if (!IsReady())
        return;
    if (m_pDocument->GetDirectionType() != m_lastDirectionType ||
        m_pDocument->GetPositionType() != m_lastPositionType) {
        ShowDirectionChoice();
        m_lastDirectionType = m_pDocument->GetDirectionType();
        m_lastPositionType = m_pDocument->GetPositionType();
    }
    // The preview state is not among the remembered types, so its button is refreshed on every
    // update.
    m_pWnd->SetControlCheck(kPreviewButton, m_pManager->IsPreviewOpen());
}

void NXMTypeUI::OnDirectionType(UINT id)
{
    // Three command ranges share this handler, so the start of the matching range is subtracted to
    // give 0, 1 or 2: 38030 falls in the range from 38029 and gives 1.
    const int first = id >= 38029 ? 38029 : id >= 38022 ? 38022 : 38018;
    SetDirectionType(int(id) - first);
}

void NXMTypeUI::SetDirectionType(int n)
{
    if (!m_pDocument || n == m_directionChoice)
        return;
    m_directionChoice = n;
    if (n == 0 || n == 1) {
        m_pDocument->SetDirectionType(n);
        if (m_pManager)
            m_pManager->UpdatePanels();
    } else if (n == 2 && m_pManager) {
        // The Aim panel locks the direction on its target or tells why it cannot.
        if (PanelUI* aim = m_pManager->GetPanelUI(kPanelAim))
            aim->OnCmdMsg(37804, CN_COMMAND, nullptr, nullptr);
    }
}

void NXMTypeUI::OnRollLockToggle()
{
    if (!m_pDocument || !m_pWnd)
        return;
    auto* lock = dynamic_cast<CBevelButton*>(m_pWnd->GetControl(kRollLock));
    // A missing lock button counts as unlocked and writes 0.
    m_pDocument->SetRollLock(lock && lock->GetCheck() ? 1 : 0);
}
