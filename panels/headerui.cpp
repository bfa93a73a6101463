/*
 * Connects the buttons of the header panels with the panel manager, the document's command history
 * and the main frame. Clicks arrive through the message maps and change the manager or the frame,
 * or send the frame a command; the Update methods read the resulting state back into the controls.
 * Sections are found from button ids by a fixed offset. NXDblHdrUI has no control logic of its
 * own: it shares its window with the two other headers and forwards updates and commands to them.
 */
#include "panels/headerui.h"
#include "document/history.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "panels/panelmanager.h"
#include "panels/panelwnd.h"
#include "res/resids.h"

namespace {

// A missing manager counts as hidden, so code past this test may use the manager without checking
// it again.
bool PanelsHidden(PanelManager* m) { return !m || m->GetAlignment() == kHiddenPanelsMode; }

FrameLink* Frame(PanelManager* m) { return m ? m->GetMainFrame() : nullptr; }

// The window must exist and have its controls built, since the caption goes to one of them.
void SetFiltersCaption(PanelWnd* wnd)
{
    CString text;
    text.LoadString(IDS_FILTERS);
    wnd->SetControlText(37841, text);
}

}  // namespace

// ---- " Settings" ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(NXCondHdrUI, PanelUI)
    ON_COMMAND_RANGE(37824, 37826, OnToggleSection)
    ON_COMMAND(37840, OnHomeWindow)
    ON_COMMAND_RANGE(38224, 38232, OnFilterPage)
    ON_UPDATE_COMMAND_UI_RANGE(38224, 38232, OnUpdateFilterPage)
END_MESSAGE_MAP()

void NXCondHdrUI::BuildControls()
{
    if (!m_pWnd)
        return;
    m_pWnd->SizeToLayout(1);
    m_pWnd->BuildControls(1);
    SetFiltersCaption(m_pWnd);
}

void NXCondHdrUI::UpdateFromDocument()
{
    if (!m_pWnd || PanelsHidden(m_pManager))
        return;
    // Button and section numbers run in step: 37825 shows the state of section 3. OnToggleSection
    // uses the same offset, so the two must change together.
    for (int i = 0; i < 3; ++i)
        m_pWnd->SetControlCheck(37824 + i, m_pManager->IsSectionShown(2 + i));
    const int mode = m_pManager->GetAlignment();
    // Arrangements outside 1 to 5 are shown as 0.
    m_pWnd->SetControlValue(37827, mode >= 1 && mode <= 5 ? mode : 0);
    UpdateHomeButton();
}

void NXCondHdrUI::UpdateHomeButton()
{
    // This repeats the guards because it is public and can be called without UpdateFromDocument.
    FrameLink* frame = Frame(m_pManager);
    if (!m_pWnd || !frame || PanelsHidden(m_pManager))
        return;
    m_pWnd->SetControlCheck(37840, frame->IsHomeShown());
}

void NXCondHdrUI::OnToggleSection(UINT id)
{
    if (!m_pManager)
        return;
    m_pManager->ToggleSection(int(id) - 37824 + 2);
    // The checks are read back from the manager instead of being flipped here, so the buttons show
    // what is really visible.
    UpdateFromDocument();
}

void NXCondHdrUI::OnHomeWindow()
{
    if (FrameLink* frame = Frame(m_pManager))
        frame->FrameWindow()->SendMessage(WM_COMMAND, ID_WINDOW_HOME);
}

void NXCondHdrUI::OnFilterPage(UINT id)
{
    FrameLink* frame = Frame(m_pManager);
    if (!frame)
        return;
    // The page is set before the command, because SendMessage returns only after the command is
    // handled; the handler thus finds the chosen page. Id 38226 selects page 2.
    frame->SetFilterPage(int16_t(id - 38224));
    frame->FrameWindow()->SendMessage(WM_COMMAND, ID_DISPLAY_FILTER_BOX);
}

// ---- " Activities" ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(NXVarHdrUI, PanelUI)
    ON_COMMAND_RANGE(37888, 37890, OnToggleSection)
    ON_COMMAND(37891, OnUndo)
    ON_COMMAND(37892, OnRedo)
    ON_COMMAND(37893, OnHelpCursor)
END_MESSAGE_MAP()

void NXVarHdrUI::BuildControls()
{
    if (!m_pWnd)
        return;
    m_pWnd->SizeToLayout(7);
    m_pWnd->BuildControls(6);
}

void NXVarHdrUI::UpdateFromDocument()
{
    if (m_pWnd && !PanelsHidden(m_pManager)) {
        // The three buttons stand for sections 6 to 8, with the same offset as in OnToggleSection.
        for (int i = 0; i < 3; ++i)
            m_pWnd->SetControlCheck(37888 + i, m_pManager->IsSectionShown(6 + i));
        if (FrameLink* frame = Frame(m_pManager))
            m_pWnd->SetControlCheck(37893, frame->HelpMode() == 1);
    }
    // This stays outside the test above because UpdateUndoButtons has its own guards, which also
    // require a document.
    UpdateUndoButtons();
}

void NXVarHdrUI::UpdateUndoButtons()
{
    if (!m_pWnd || !m_pDocument || PanelsHidden(m_pManager))
        return;
    CCommandHistory* history = m_pDocument->GetHistory();
    m_pWnd->EnableControl(37891, history && history->CanUndo());
    m_pWnd->EnableControl(37892, history && history->CanRedo());
    // UpdateWindow repaints both buttons at once, without waiting for the next paint message from
    // the queue.
    for (int id : {37891, 37892})
        if (CWnd* c = m_pWnd->GetControl(id)) {
            c->Invalidate(TRUE);
            c->UpdateWindow();
        }
}

void NXVarHdrUI::OnToggleSection(UINT id)
{
    if (!m_pManager)
        return;
    m_pManager->ToggleSection(int(id) - 37888 + 6);
    UpdateFromDocument();
}

void NXVarHdrUI::OnUndo()
{
    CCommandHistory* history = m_pDocument ? m_pDocument->GetHistory() : nullptr;
    FrameLink* frame = Frame(m_pManager);
    // The history is asked again here, as the button may still show an older state. The work goes
    // through the frame's command instead of changing the history directly.
    if (history && history->CanUndo() && frame)
        frame->FrameWindow()->SendMessage(WM_COMMAND, ID_EDIT_UNDO_CMD);
}

void NXVarHdrUI::OnRedo()
{
    CCommandHistory* history = m_pDocument ? m_pDocument->GetHistory() : nullptr;
    FrameLink* frame = Frame(m_pManager);
    if (history && history->CanRedo() && frame)
        frame->FrameWindow()->SendMessage(WM_COMMAND, ID_EDIT_REDO_CMD);
}

void NXVarHdrUI::OnHelpCursor()
{
    FrameLink* frame = Frame(m_pManager);
    if (!frame)
        return;
    // Mode 1 is the only one treated as on; from any other value a click switches to 1. SetCursor
    // changes the pointer at once, but Windows asks again on later mouse moves, so the stored mode
    // is what lasts.
    if (frame->HelpMode() == 1) {
        frame->SetHelpMode(0);
        ::SetCursor(frame->ArrowCursor());
    } else {
        frame->SetHelpMode(1);
        ::SetCursor(frame->HelpCursor());
    }
    if (m_pWnd)
        m_pWnd->SetControlCheck(37893, frame->HelpMode() == 1);
}

// ---- The combined header ----------------------------------------------------------------

void NXDblHdrUI::BuildControls()
{
    if (!m_pWnd)
        return;
    m_pWnd->SizeToLayout(14);
    // Only the combined set is built; the linked headers' own BuildControls would resize and fill
    // the same window again. Their updates address controls by id, so this set has to use the same
    // ids.
    m_pWnd->BuildControls(14);
    SetFiltersCaption(m_pWnd);
}

void NXDblHdrUI::AttachWindow(PanelWnd* wnd)
{
    // Headers not linked by now are skipped and get no window, so SetCondHdr and SetVarHdr belong
    // before this call.
    if (m_pCondHdr)
        m_pCondHdr->AttachWindow(wnd);
    if (m_pVarHdr)
        m_pVarHdr->AttachWindow(wnd);
    PanelUI::AttachWindow(wnd);   // the window routes its commands to the combined header
}

void NXDblHdrUI::DetachWindow(PanelWnd* wnd)
{
    PanelUI::DetachWindow(wnd);
    // The linked headers forget the window only when it is the one they share with us.
    for (PanelUI* h : {static_cast<PanelUI*>(m_pCondHdr), static_cast<PanelUI*>(m_pVarHdr)})
        if (h && (!wnd || h->GetPanelWnd() == wnd)) {
            // Each header is given the window it holds, not `wnd`, which may be null here to mean
            // any window. A header without a window is left alone.
            if (h->GetPanelWnd())
                h->DetachWindow(h->GetPanelWnd());
        }
}

void NXDblHdrUI::UpdateFromDocument()
{
    // Both headers write into the shared window, each to its own controls; either may be missing.
    if (m_pCondHdr)
        m_pCondHdr->UpdateFromDocument();
    if (m_pVarHdr)
        m_pVarHdr->UpdateFromDocument();
}

BOOL NXDblHdrUI::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The first header that handles the command ends the search. The id ranges in their two
    // message maps do not overlap, so the order does not decide who gets a button. The base class
    // comes last, for what neither of them takes.
    if (m_pCondHdr && m_pCondHdr->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pVarHdr && m_pVarHdr->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return PanelUI::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
