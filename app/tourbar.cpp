// The tour player bar and the LOAD PICT picture overlay.
#include "app/tourbar.h"
#include "document/cmdtargets.h"
#include "document/command.h"
#include "document/sysbitmap.h"
#include "framework/picturequad.h"
#include "framework/rastersurface.h"
#include "sky/colourramps.h"
#include "sky/sky.h"
#include <vector>

// ---- the bar -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTourPlayerBar, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChangeMsg)
END_MESSAGE_MAP()

namespace {
struct TabPlace {
    int code;
    int left;       // without the mode's offset
    int picX;
    int state;
};
}  // namespace

CTourPlayerBar::CTourPlayerBar() = default;

// The child windows go first, while the tab members and the bitmap given to them still exist; the
// bitmap is freed after that.
CTourPlayerBar::~CTourPlayerBar()
{
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_pBitmap;
}

// SetRecorderMode and SetPreviousButton have to be called before this, because CreateEx runs
// OnCreate before it returns and the tabs are laid out there from both settings. Recorder mode
// widens the bar by 34 pixels, the same shift OnCreate gives the tabs after the first when there
// is a previous tab.
BOOL CTourPlayerBar::CreateBar(CWnd* parent, const RECT& rect, UINT id)
{
    CRect r(rect);
    if (m_recorderMode)
        r.right += 34;
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, cls, "Macro Recorder", WS_CHILD | WS_VISIBLE, r, parent, id);
}

// Record and rewind exclude each other, so in either mode one of the two codes gives null. A tab
// returned here has no window until the bar has been created.
CBitmapTab* CTourPlayerBar::Tab(int code)
{
    switch (code) {
    case kPlayerStop: return &m_stopTab;
    case kPlayerPlay: return &m_playTab;
    case kPlayerNext: return &m_nextTab;
    case kPlayerPrevious: return m_hasPrevious ? &m_previousTab : nullptr;
    case kPlayerRecord: return m_recorderMode ? &m_recordTab : nullptr;
    case kPlayerRewind: return m_recorderMode ? nullptr : &m_rewindTab;
    default: return nullptr;
    }
}

int CTourPlayerBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    m_pBitmap = new CBitmap;
    LoadBitmapWithSysColorsId(m_pBitmap, kTourBarBitmap);
    // The tabs after the first close up when there is no previous tab.
    const int d = m_hasPrevious ? (m_recorderMode ? 34 : 0) : -23;
    // The first tab's place has d taken off so that the loop's + d cancels it: record stays at 3
    // and rewind at 0. With a previous tab in recorder mode d is 34 and stop lands at 46 + 34 =
    // 80; without a previous tab d is -23 and stop moves to 23.
    std::vector<TabPlace> tabs;
    if (m_recorderMode)
        tabs.push_back({kPlayerRecord, 3 - d, 57, CBitmapTab::Normal});
    else
        tabs.push_back({kPlayerRewind, 0 - d, 95, CBitmapTab::Disabled});
    if (m_hasPrevious)
        tabs.push_back({kPlayerPrevious, 23, 0, CBitmapTab::Disabled});
    tabs.push_back({kPlayerStop, 46, 76, CBitmapTab::Disabled});
    tabs.push_back({kPlayerNext, 69, 19, CBitmapTab::Disabled});
    tabs.push_back({kPlayerPlay, 92, 38, CBitmapTab::Disabled});
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    for (const TabPlace& t : tabs) {
        CBitmapTab* tab = Tab(t.code);
        tab->SetBitmap(m_pBitmap, t.picX, 0, t.state, 0);
        const int left = t.left + d;
        if (!tab->CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, CRect(left, 0, left + 19, 19), this, UINT(t.code)))
            return -1;
    }
    return 0;
}

void CTourPlayerBar::OnPaint()
{
    // Nothing is drawn here, as OnEraseBkgnd fills the bar and the tabs are windows of their own.
    // Without the validation Windows would go on sending WM_PAINT.
    ValidateRect(nullptr);
}

BOOL CTourPlayerBar::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

LRESULT CTourPlayerBar::OnSysColorChangeMsg(WPARAM, LPARAM)
{
    if (m_pBitmap) {
        // The CBitmap object is kept and just its contents are replaced, so the pointer given to
        // the tabs in OnCreate stays valid.
        m_pBitmap->DeleteObject();
        LoadBitmapWithSysColorsId(m_pBitmap, kTourBarBitmap);
    }
    for (CBitmapTab* t : {&m_playTab, &m_stopTab, &m_nextTab, &m_previousTab, &m_recordTab, &m_rewindTab})
        if (t->GetSafeHwnd())
            t->Invalidate(FALSE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return 0;
}

void CTourPlayerBar::Send(int code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(UM_POPUP_LIST_RESULT, 0, LPARAM(code));
}

void CTourPlayerBar::StopAutoPlay()
{
    if (g_AutoAdvance == 1) {
        g_AutoAdvance = 0;
        if (GetSafeHwnd())
            KillTimer(kAutoPlayTimer);
    }
}

void CTourPlayerBar::StopCommentary()
{
    if (g_CommentaryWave && g_CommentaryWave->IsPlaying())
        g_CommentaryWave->Stop();
}

void CTourPlayerBar::DisableRewind(bool alsoPrevious)
{
    if (!m_recorderMode)
        m_rewindTab.Disable();
    if (alsoPrevious && m_hasPrevious)
        m_previousTab.Disable();
}

void CTourPlayerBar::DeselectOthers(CBitmapTab* keep)
{
    for (int code = kPlayerStop; code <= kPlayerRewind; ++code)
        if (CBitmapTab* t = Tab(code))
            t->Deselect(keep);
}

// The point is relative to the bar, so each tab's screen rectangle is brought into the bar's
// coordinates before the test. At most one handler runs for a click.
void CTourPlayerBar::OnLButtonDown(UINT, CPoint point)
{
    for (int code = kPlayerStop; code <= kPlayerRewind; ++code) {
        CBitmapTab* t = Tab(code);
        if (!t || !t->GetSafeHwnd())
            continue;
        CRect r;
        t->GetWindowRect(&r);
        ScreenToClient(&r);
        if (!r.PtInRect(point))
            continue;
        // A handler acts only when its tab took the click.
        if (t->GetState() != CBitmapTab::Selected)
            return;
        switch (code) {
        case kPlayerStop: OnStopTab(); break;
        case kPlayerPlay: OnPlayTab(); break;
        case kPlayerNext: OnNextTab(); break;
        case kPlayerPrevious: OnPreviousTab(); break;
        case kPlayerRecord: OnRecordTab(); break;
        case kPlayerRewind: OnRewindTab(); break;
        default: break;
        }
        return;
    }
}

void CTourPlayerBar::OnStopTab()
{
    StopAutoPlay();
    StopCommentary();
    Send(kPlayerStop);
    DisableRewind();
    m_nextTab.Disable();
    m_playTab.Disable();
    // With neither a motion nor a block running, the tabs are restored at once. Otherwise they
    // stay grey until FrameDone is called.
    if (!IsMotionActive() && !IsBlockRunning())
        FrameDone();
    DeselectOthers(&m_stopTab);
}

void CTourPlayerBar::OnPlayTab()
{
    SetReplayDirection(1);
    // Set before the message goes out, so that a FrameDone called during Send sees automatic play
    // as on. The frame number is left alone here; AutoPlayTick advances it.
    g_AutoAdvance = 1;
    Send(kPlayerPlay);
    m_nextTab.Disable();
    DisableRewind();
    m_playTab.Select();
    DeselectOthers(&m_playTab);
    if (GetSafeHwnd())
        SetTimer(kAutoPlayTimer, kAutoPlayPeriodMs, nullptr);
}

void CTourPlayerBar::OnNextTab()
{
    SetReplayDirection(1);
    // With five frames the last useful click takes m_curFrame from 4 to 5, and a further one stops
    // here.
    if (m_curFrame >= m_frameCount) {
        // Nothing left to play: the tab goes grey instead of staying pressed.
        m_nextTab.Disable();
        return;
    }
    StopAutoPlay();
    DisableRewind();
    m_playTab.Disable();
    DeselectOthers(&m_nextTab);
    StopCommentary();
    // Counted before the frame plays: a frame that ends at once tells the bar so while
    // it is sent, and the bar then knows whether it was the last.
    m_curFrame += 1;
    Send(kPlayerNext);
    // While the frame runs Next can do nothing (Stop ends the frame): it is greyed until
    // the frame is done.
    if (IsBlockRunning() || IsMotionActive())
        m_nextTab.Disable();
}

void CTourPlayerBar::OnPreviousTab()
{
    SetReplayDirection(-1);
    if (m_curFrame <= 0)
        return;
    StopAutoPlay();
    m_nextTab.Disable();
    // Greys rewind alone; the previous tab, just pressed, keeps its state.
    DisableRewind(false);
    m_playTab.Disable();
    DeselectOthers(&m_previousTab);
    StopCommentary();
    Send(kPlayerPrevious);
    m_curFrame -= 1;
}

void CTourPlayerBar::OnRecordTab()
{
    StopAutoPlay();
    m_stopTab.SetNormal();
    DeselectOthers(&m_recordTab);
    if (m_hasPrevious)
        m_previousTab.Disable();
    m_nextTab.Disable();
    m_playTab.Disable();
    Send(kPlayerRecord);
}

void CTourPlayerBar::OnRewindTab()
{
    StopAutoPlay();
    SetReplayDirection(1);
    DisableRewind();
    DeselectOthers(&m_rewindTab);
    m_stopTab.Select();
    Send(kPlayerRewind);
}

void CTourPlayerBar::SetFrame(int32_t count, int32_t current)
{
    m_curFrame = current;
    m_frameCount = count;
    DisableRewind();
    m_playTab.Disable();
    m_stopTab.SetNormal();
    // Grey while the frame plays: a click could do nothing until the frame is done.
    m_nextTab.Disable();
}

// Puts the tabs back to normal first and then greys those with nothing to do. With three frames,
// m_curFrame 0 greys rewind and previous, 1 or 2 greys none, and 3 greys next and play. A tour of
// no frames meets both tests.
void CTourPlayerBar::FrameDone()
{
    // A frame stopped by an error ends automatic play: its timer goes with it.
    if (!g_AutoAdvance && GetSafeHwnd())
        KillTimer(kAutoPlayTimer);
    if (m_hasPrevious)
        m_previousTab.SetNormal();
    if (!m_recorderMode)
        m_rewindTab.SetNormal();
    m_nextTab.SetNormal();
    m_playTab.SetNormal();
    if (m_curFrame == 0)
        DisableRewind();
    if (m_curFrame >= m_frameCount) {
        m_nextTab.Disable();
        m_playTab.Disable();
    }
    m_stopTab.Select();
    DeselectOthers(&m_stopTab);
}

void CTourPlayerBar::AutoPlayTick()
{
    const bool talking = g_CommentaryWave && g_CommentaryWave->IsPlaying();
    // A tick is simply dropped while commentary plays or a block runs, so the next frame waits for
    // both to end.
    if (talking || IsBlockRunning() || g_AutoAdvance != 1)
        return;
    // With five frames the last is sent when m_curFrame is 4; a later tick that is not held back
    // finds 5 and ends automatic play below.
    if (m_curFrame < m_frameCount) {
        Send(kPlayerNext);
        m_curFrame += 1;
        return;
    }
    // The end of the tour.
    m_nextTab.Disable();
    m_playTab.Disable();
    g_AutoAdvance = 0;
    if (GetSafeHwnd())
        KillTimer(kAutoPlayTimer);
    if (m_hasPrevious)
        m_previousTab.SetNormal();
    if (!m_recorderMode)
        m_rewindTab.SetNormal();
    m_stopTab.Select();
    DeselectOthers(&m_stopTab);
}

void CTourPlayerBar::OnTimer(UINT id)
{
    if (id == kAutoPlayTimer)
        AutoPlayTick();
    CWnd::OnTimer(id);
}

// ---- LOAD PICT ------------------------------------------------------------------------

PicImage g_LoadedPicture;
int32_t g_PictX = 0;
int32_t g_PictY = 0;
int16_t g_PictPlaced = 0;

void FreeLoadedPicture()
{
    // Clearing the whole record drops the handle, so a second call frees nothing and
    // DrawLoadedPicture finds no picture. The placement is kept.
    if (g_LoadedPicture.handle)
        FW_HandleFree(g_LoadedPicture.handle);
    g_LoadedPicture = PicImage{};
}

void LoadTourPicture(const char* file, int hasX, int32_t x, int32_t y)
{
    g_PictPlaced = 0;
    g_PictX = hasX ? x : 0;
    g_PictY = hasX ? y : 0;
    if (hasX)
        g_PictPlaced = 1;
    FWFile f = file && *file ? FW_FileOpen(file, 0) : FW_INVALID_FILE;
    if (f == FW_INVALID_FILE) {
        ReportCommandError("Can't open PictImage file");
        return;
    }
    // The old picture goes once the new file is open, but before LoadPicImage fills the record,
    // since its handle would otherwise be overwritten and lost.
    FreeLoadedPicture();
    ColorTable16 grey;
    BuildGreyRamp(&grey);
    // A failed read or an empty size leaves no picture at all, so a picture loaded here has a
    // width and height above 0 when it is drawn.
    if (LoadPicImage(f, &g_LoadedPicture, &grey) == 0 || g_LoadedPicture.width <= 0 ||
        g_LoadedPicture.height <= 0)
        FreeLoadedPicture();
    FW_FileClose(f);
}

int DrawLoadedPicture(RasterSurface* surface)
{
    if (!g_LoadedPicture.handle || !surface)
        return 0;
    RasterInfo raster;
    if (!surface->Lock(0, raster))
        return 0;
    const int w = g_LoadedPicture.width, h = g_LoadedPicture.height;
    int x = g_PictX, y = g_PictY;
    if (!g_PictPlaced) {
        // A 200 x 100 picture on a 640 x 480 surface starts at 220, 190. One larger than the
        // surface gets a negative start and hangs over equally on opposite sides.
        x = (raster.width - w) / 2;
        y = (raster.height - h) / 2;
    }
    const POINT corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    GreyPicture picture;
    picture.pixels = static_cast<const uint8_t*>(FW_HandleLock(g_LoadedPicture.handle));
    picture.width = w;
    picture.height = h;
    DrawPictureQuad(picture, raster, corners, g_SkyRamp);
    FW_HandleUnlock(g_LoadedPicture.handle);
    surface->Unlock();
    return 1;
}

namespace {
void DrawPictureOverSky(RasterSurface* surface) { DrawLoadedPicture(surface); }

// LOAD PICT and the sky's last drawing step reach the overlay from the start.
struct PictureServices {
    // Runs during static initialisation, before main, so no start-up call is needed. Both service
    // tables have to be constant-initialised, because the order in which source files set up their
    // globals is not fixed.
    PictureServices()
    {
        g_CommandServices.loadTourPicture = LoadTourPicture;
        g_SkySceneServices.drawLoadedPicture = DrawPictureOverSky;
    }
} g_pictureServices;
}  // namespace
