// The header panels, Track Aim and the motion preview in the running program.
#include "document/frameservices.h"
#include "document/framelink.h"
#include "panels/controls.h"
#include "panels/headerui.h"
#include "panels/mtypeui.h"
#include "mediaobjects/movieitem.h"
#include "panels/panelservices.h"
#include "panels/previewui.h"
#include "tests/panels/running_panels.h"

using namespace paneltest;

namespace {

// The tests press header and panel buttons by command id in the running program, then compare the
// document, the panel manager and the buttons' own state. A change made directly through a
// document setter reaches the buttons at the next Refresh(), so the tests call it before looking.
// Two tests replace a service hook with a function of their own, so that a dialog or popup reports
// what it was given instead of waiting for a user.
class HeaderPanels : public RunningPanels {
protected:
    void SetUp() override { Start(); }
    // The combined header's window (the first start's arrangement).
    PanelWnd* Combined() { return pm->GetPanelUI(kPanelCombinedHeader)->GetPanelWnd(); }
    static bool Checked(PanelWnd* w, int id)
    {
        // A missing control, or one of another class, counts as not checked instead of crashing
        // the test.
        auto* b = dynamic_cast<CBevelButton*>(w->GetControl(id));
        return b && b->GetCheck();
    }
};

// The replacement dialog function captures nothing, so it leaves its results in these globals. The
// page starts at -1, which differs from the expected 6, so a dialog that did not run fails the
// check.
std::string g_dialogName;
int g_dialogPage = -1;

}  // namespace

TEST_F(HeaderPanels, UndoAndRedoFollowTheHistory)
{
    PanelWnd* w = Combined();
    ASSERT_NE(w, nullptr);
    Refresh();
    doc->SetZoomValue(2.0);
    Refresh();
    EXPECT_TRUE(Enabled(w, 37891));
    EXPECT_FALSE(Enabled(w, 37892));
    CCommandHistory* h = doc->GetHistory();
    while (h->CanUndo()) {
        Command(w, 37891);
        // An undo may replay its commands as a block over several steps, so the block is run to
        // its end before the next undo. The limit of 100 steps keeps a block that does not finish
        // from hanging this loop.
        for (int i = 0; i < 100 && IsBlockRunning(); ++i)
            StepBlock();
    }
    // The end of each undo refreshed the document and with it the buttons.
    EXPECT_FALSE(Enabled(w, 37891));
    EXPECT_TRUE(Enabled(w, 37892));
    const double zoom = doc->GetZoomValue();
    Command(w, 37891);   // nothing to undo: nothing happens
    EXPECT_EQ(doc->GetZoomValue(), zoom);
    // A new change after the undos drops what could be redone, so the redo button goes grey again.
    doc->SetZoomValue(3.0);
    Refresh();
    EXPECT_FALSE(Enabled(w, 37892));
}

TEST_F(HeaderPanels, TheHelpCursorButtonPressedTwiceReturnsToTheArrow)
{
    PanelWnd* w = Combined();
    Command(w, 37893);
    EXPECT_EQ(frame->HelpMode(), 1);
    EXPECT_TRUE(Checked(w, 37893));
    Command(w, 37893);
    EXPECT_EQ(frame->HelpMode(), 0);
    EXPECT_FALSE(Checked(w, 37893));
}

TEST_F(HeaderPanels, SectionButtonsShowAndHidePanelsInEveryArrangement)
{
    PanelWnd* w = Combined();
    EXPECT_TRUE(Checked(w, 37826));
    Command(w, 37826);   // hide Aim
    EXPECT_FALSE(pm->IsSectionShown(kPanelAim));
    EXPECT_FALSE(Checked(w, 37826));
    // The panel's window in the single column must be hidden too, not just the manager's record of
    // the section.
    EXPECT_FALSE(pm->GetSingleColumn()->FindPanel(5)->IsWindowVisible());
    Command(w, 37890);   // show Control
    EXPECT_TRUE(pm->IsSectionShown(kPanelControl));
    EXPECT_TRUE(Checked(w, 37890));
    // The separate headers of mode 0 show the same state.
    frame->SendMessage(WM_COMMAND, 37828);
    PanelWnd* settings = pm->GetPanelUI(kPanelSettingsHeader)->GetPanelWnd();
    PanelWnd* activities = pm->GetPanelUI(kPanelActivitiesHeader)->GetPanelWnd();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(activities, nullptr);
    // The separate headers have just come into use, so their buttons are brought up to date before
    // they are read.
    Refresh();
    EXPECT_FALSE(Checked(settings, 37826));
    EXPECT_TRUE(Checked(activities, 37890));
    // In this mode the combined header has no window, so w from the start of the test must not be
    // used from here on. The later commands go to the settings header instead.
    EXPECT_EQ(pm->GetPanelUI(kPanelCombinedHeader)->GetPanelWnd(), nullptr);
    Command(settings, 37826);
    EXPECT_TRUE(pm->IsSectionShown(kPanelAim));
}

TEST_F(HeaderPanels, DeepSkyOpensTheFiltersBoxOnItsSeventhPage)
{
    // The hook is global and outlives this test, so the old one is kept and put back right after
    // the command.
    auto saved = g_FrameServices.runFrameDialog;
    g_FrameServices.runFrameDialog = [](const char* name, FrameLink* owner) {
        g_dialogName = name;
        g_dialogPage = owner->FilterPage();
        return IDCANCEL;
    };
    Command(Combined(), 38230);
    g_FrameServices.runFrameDialog = saved;
    EXPECT_EQ(g_dialogName, "FilterBox");
    // Pages count from 0, so 6 is the seventh.
    EXPECT_EQ(g_dialogPage, 6);
    EXPECT_EQ(Text(Combined(), 37841), "Filters");
}

TEST_F(HeaderPanels, TrackAimShowsTheWordingOfThePositionTypeAndItsDirectionType)
{
    ShowSection(kPanelTrackAim);
    auto* track = Controller<NXMTypeUI>(kPanelTrackAim);
    PanelWnd* w = track->GetPanelWnd();
    ASSERT_NE(w, nullptr);
    doc->SetDirectionType(DirectionType::RelativeToSky);
    Refresh();
    EXPECT_TRUE(Visible(w, 38017));
    EXPECT_FALSE(Visible(w, 38021));
    EXPECT_EQ(static_cast<CBevelButton*>(w->GetControl(38017))->GetValue(), 1);
    doc->SetPositionType(PositionType::TrackBody);
    Refresh();
    // The two buttons share one place in the panel's logic: the position type decides which is
    // visible, while the value comes from the direction type. That is why both give 1 for
    // RelativeToSky.
    EXPECT_FALSE(Visible(w, 38017));
    EXPECT_TRUE(Visible(w, 38021));
    EXPECT_EQ(static_cast<CBevelButton*>(w->GetControl(38021))->GetValue(), 1);
    // Choosing the item already shown records nothing.
    const int top = doc->GetHistory()->GetTop();
    Command(w, 38023);
    EXPECT_EQ(doc->GetHistory()->GetTop(), top);
    Command(w, 38022);
    EXPECT_EQ(doc->GetDirectionType(), DirectionType::RelativeToFrame);
    // The roll lock.
    Command(w, 38033);
    // The lock is compared with the button and not with a fixed value, so the check holds whatever
    // the lock was at the start.
    EXPECT_EQ(doc->GetRollLock(), static_cast<CBevelButton*>(w->GetControl(38033))->GetCheck() ? 1 : 0);
}

TEST_F(HeaderPanels, ThePreviewFollowsTheTypesAndDoesNotRestartOnOtherRefreshes)
{
    ShowSection(kPanelTrackAim);
    // Both types are set before the preview opens, because together they select the row: TrackBody
    // with RelativeToSky gives 7, and with Locked gives 8.
    doc->SetPositionType(PositionType::TrackBody);
    doc->SetDirectionType(DirectionType::RelativeToSky);
    Refresh();
    PanelWnd* track = pm->GetPanelUI(kPanelTrackAim)->GetPanelWnd();
    Command(track, 38032);   // the preview button opens the Illustration frame
    ASSERT_TRUE(pm->IsPreviewOpen());
    auto* preview = Controller<NXPreviewUI>(kPanelPreview);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->m_shownIndex, 7);
    QTMovie* movie = preview->GetMovie();
    ASSERT_NE(movie, nullptr);
    // Row 8 is read further down, so the table must be known to be long enough before the test
    // goes on.
    ASSERT_GE(preview->m_names.RowCount(), 12u);
    EXPECT_TRUE(movie->IsPlaying());
    const std::string row7 = movie->GetPath();
    // The path tells which movie is loaded and the handle tells whether it was loaded again. A
    // reload of the same file would keep the path, so the refreshes below are checked by the
    // handle.
    const HMOVIE shown = movie->GetMovie();
    doc->SetZoomValue(3.0);
    Refresh();
    Refresh();
    EXPECT_EQ(movie->GetMovie(), shown);   // not loaded again
    doc->SetDirectionType(DirectionType::Locked);
    Refresh();
    EXPECT_EQ(preview->m_shownIndex, 8);
    EXPECT_NE(movie->GetPath(), row7);
    EXPECT_TRUE(movie->IsPlaying());
    // The name is the part of the field after its last colon. Without a colon, rfind gives npos,
    // and npos + 1 wraps to 0, so the whole field is used.
    EXPECT_NE(std::string(movie->GetPath()).find(preview->m_names.GetField(8, 0).substr(preview->m_names.GetField(8, 0).rfind(':') + 1)),
              std::string::npos);
    EXPECT_TRUE(static_cast<CBevelButton*>(track->GetControl(38032))->GetCheck());
    // The main window takes the same command id as the panel's button, so either one can close
    // what the other opened, and the button must follow.
    frame->SendMessage(WM_COMMAND, 38032);   // F11 closes it again
    EXPECT_FALSE(pm->IsPreviewOpen());
    EXPECT_FALSE(static_cast<CBevelButton*>(track->GetControl(38032))->GetCheck());
}

TEST_F(HeaderPanels, TheTooltipIsRelayedAndItsTextFollowsWhatTheControlPanelDrives)
{
    ShowSection(kPanelControl);
    PanelWnd* w = pm->GetPanelUI(kPanelControl)->GetPanelWnd();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(g_PanelToolTip, nullptr);
    struct Case {
        int quantity, coordSys;
        const char* text;
    } cases[] = {
        {2, 1, "Turn the view up one step"},   // variant 12
        {2, 2, "Turn the view up on the screen one step"},
        {4, 1, "Zoom in one step"},            // variant 4
        {1, 1, "Come nearer one step"},
    };
    // The same button gets its wording from two settings: with quantity 2, changing the coordinate
    // system from 1 to 2 adds "on the screen" to the text.
    for (const Case& c : cases) {
        doc->SetControlledQuantity(c.quantity);
        doc->SetDirectionCoordSys(c.coordSys);
        Refresh();
        CWnd* up = w->GetControl(38081);
        ASSERT_NE(up, nullptr);
        // The pointer over the button: the panel passes the move on to the tooltip.
        MSG m{};
        // The message names the button as its window although it is handed to the panel, just as
        // the message loop would do for a move over a child control.
        m.hwnd = up->m_hWnd;
        m.message = WM_MOUSEMOVE;
        m.lParam = MAKELPARAM(5, 5);
        w->PreTranslateMessage(&m);
        // TTM_POPUP shows the tip at once, so the test does not wait for the hover delay.
        g_PanelToolTip->SendMessage(TTM_POPUP);
        CString text;
        g_PanelToolTip->GetWindowText(text);
        EXPECT_EQ(std::string(text), c.text) << c.quantity << " " << c.coordSys;
        // A move over the panel itself takes the pointer off the button, so the next case enters
        // it anew.
        MSG away = m;
        away.hwnd = w->m_hWnd;
        w->PreTranslateMessage(&away);
    }
}

namespace {
std::vector<HBITMAP> g_alignmentItems;
UINT DrawAlignmentItems(CMenu* menu, CPoint, CWnd* owner, const CChoicePopupButton*)
{
    // Each item is drawn into a bitmap of its own through the owner window. The caller takes over
    // the bitmaps and has to delete them.
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i)
        g_alignmentItems.push_back(NXDrawMenuItem(menu->m_hMenu, i, owner ? owner->GetSafeHwnd() : nullptr, 0));
    return 0;
}
}  // namespace

TEST_F(HeaderPanels, TheAlignmentPickersPopupShowsEachModesPictureThroughTheMainWindow)
{
    auto* picker = dynamic_cast<CChoicePopupButton*>(Combined()->GetControl(37827));
    ASSERT_NE(picker, nullptr);
    // With the hook in place the press does not open a menu that waits for a choice. SendMessage
    // returns after the press is handled, so the items are complete when the hook is removed.
    g_PanelServices.trackChoicePopup = DrawAlignmentItems;
    g_alignmentItems.clear();
    picker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    g_PanelServices.trackChoicePopup = nullptr;
    // Six items as large as the button, drawn by the menu the main window found for them;
    // no two modes look alike.
    ASSERT_EQ(g_alignmentItems.size(), 6u);
    CRect button;
    picker->GetWindowRect(&button);
    std::vector<std::vector<COLORREF>> looks;
    for (HBITMAP item : g_alignmentItems) {
        ASSERT_NE(item, nullptr);
        BITMAP bm{};
        GetObject(item, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, button.Width());
        EXPECT_EQ(bm.bmHeight, button.Height());
        HDC dc = CreateCompatibleDC(nullptr);
        // GetPixel needs the bitmap selected into a device context. The old object is selected
        // back before the deletes, since a bitmap still selected cannot be deleted.
        HGDIOBJ old = SelectObject(dc, item);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < bm.bmHeight; ++y)
            for (int x = 0; x < bm.bmWidth; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(item);
        // Each picture is compared with the ones before it, so six items give 15 pairs.
        for (const auto& other : looks)
            EXPECT_NE(pixels, other);
        looks.push_back(pixels);
    }
}
