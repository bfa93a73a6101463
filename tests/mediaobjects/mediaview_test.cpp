// Media views: playback polled every 100 ms with its end reported once, mouse entry and
// hover end between views, and a QuickTime movie item playing in a view (the movie's
// controller paints the view; times, loops, steps and the controller's place).
#include "mediaobjects/mediaview.h"
#include "mediaobjects/movieitem.h"
#include "tests/mediaobjects/media_fixture.h"
#include "tests/support/gui_testing.h"

#include <array>

using namespace mediatest;

namespace {

class StillItem : public MediaItem {
public:
    int Draw(CDC*, int, int, int, int, int, int) override { return kMediaOk; }
    std::vector<UINT> offered;
    BOOL OnWindowMessage(CWnd*, UINT message, WPARAM, LPARAM) override
    {
        offered.push_back(message);
        return FALSE;
    }
};

CWinApp& App()
{
    static CWinApp* app = new CWinApp("media test");
    return *app;
}

class MediaViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(parent.Make());
    }
    void TearDown() override
    {
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
    }
    CTWView* MakeView(UINT id, int x, int flags)
    {
        auto* v = new CTWView;
        EXPECT_TRUE(v->CreateView(id, &parent, x, 10, 100, 80));
        v->ShowWindow(SW_SHOW);
        v->SetFlags(flags);
        return v;
    }
    static void Tick(CWnd* v, UINT id) { v->SendMessage(WM_TIMER, id); }
    NotifyRecorder parent;
    FakeClock clock;
};

}  // namespace

TEST_F(MediaViews, APictureOfThreeSecondsReportsItsEndOnceAtTheFirstPollAfterIt)
{
    CTWView* view = MakeView(700, 0, kMediaPollPlayback | kMediaNotifyDown);
    auto* picture = new StillItem;
    picture->SetLength(3000);
    view->SetItem(picture, 0, 0);
    picture->Release();   // the view is its only holder
    EXPECT_TRUE(view->Play());
    EXPECT_TRUE(view->IsPollRunning());
    for (int t = 100; t <= 3000; t += 100) {
        clock.Advance(100);
        Tick(view, CTWView::kPollTimer);
    }
    EXPECT_EQ(parent.Count(UN_MEDIA_FINISHED), 0u);
    clock.Advance(100);   // 3100 ms: the first poll after the third second
    Tick(view, CTWView::kPollTimer);
    EXPECT_EQ(parent.Count(UN_MEDIA_FINISHED), 1u);
    EXPECT_FALSE(view->IsPollRunning());
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(parent.notes.back().id, 700u);
    // The view offered the timers (and everything but mouse moves and left presses) to
    // its item first.
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(parent.Count(UN_MEDIA_BUTTON_DOWN), 1u);
    const auto& offered = picture->offered;
    EXPECT_NE(std::find(offered.begin(), offered.end(), UINT(WM_TIMER)), offered.end());
    for (UINT m : {UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP), UINT(WM_MOUSEMOVE)})
        EXPECT_EQ(std::find(offered.begin(), offered.end(), m), offered.end()) << m;
    view->Stop();
    EXPECT_FALSE(view->IsPollRunning());
}

TEST_F(MediaViews, PlayStopAndFlagsStartAndStopThePoll)
{
    CTWView* view = MakeView(701, 0, 0);
    EXPECT_TRUE(view->Play());   // no item: TRUE, and no poll without the flag
    EXPECT_FALSE(view->IsPollRunning());
    EXPECT_FALSE(view->IsPlaying());
    EXPECT_EQ(view->GetLength(), 0);
    auto* picture = new StillItem;
    picture->SetLength(1000);
    view->SetItem(picture, 0, 0);
    picture->Release();
    view->Play();
    EXPECT_FALSE(view->IsPollRunning());
    view->SetFlags(kMediaPollPlayback);   // playing: the poll starts with the flag
    EXPECT_TRUE(view->IsPollRunning());
    view->SetFlags(0);
    EXPECT_FALSE(view->IsPollRunning());
    view->Stop();
    EXPECT_FALSE(view->IsPlaying());
    view->SetItem(nullptr, 0, 0);
    EXPECT_EQ(view->GetItem(), nullptr);
}

TEST_F(MediaViews, MovingFromOneViewToAnotherReportsLeaveAndEnter)
{
    CTWView* first = MakeView(710, 0, kMediaNotifyEnter | kMediaTrackHover);
    CTWView* second = MakeView(711, 120, kMediaNotifyEnter);
    first->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(g_HotMediaView, first);
    EXPECT_TRUE(first->IsHoverRunning());
    first->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));   // already hot: nothing
    second->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(parent.notes.size(), 3u);
    EXPECT_EQ(parent.notes[0].id, 710u);
    EXPECT_EQ(parent.notes[0].code, UINT(UN_MEDIA_ENTER));
    EXPECT_EQ(parent.notes[1].id, 710u);
    EXPECT_EQ(parent.notes[1].code, UINT(UN_MEDIA_LEAVE));
    EXPECT_EQ(parent.notes[2].id, 711u);
    EXPECT_EQ(parent.notes[2].code, UINT(UN_MEDIA_ENTER));
    EXPECT_FALSE(first->IsHoverRunning());
    EXPECT_EQ(g_HotMediaView, second);
    second->DestroyWindow();   // a destroyed view is no longer the hot view
    EXPECT_EQ(g_HotMediaView, nullptr);
}

TEST_F(MediaViews, HoverEndsWhenThePointerHasLeftAndTheViewStaysHot)
{
    CTWView* view = MakeView(712, 0, kMediaNotifyEnter | kMediaTrackHover);
    const auto pointerAt = [&](int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(view->m_hWnd, &p);
        ::SetCursorPos(p.x, p.y);
    };
    pointerAt(5, 5);
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(view->IsHoverRunning());
    Tick(view, CTWView::kHoverTimer);   // still inside: nothing
    EXPECT_EQ(parent.Count(UN_MEDIA_LEAVE), 0u);
    EXPECT_TRUE(view->IsHoverRunning());
    pointerAt(150, 5);
    Tick(view, CTWView::kHoverTimer);
    EXPECT_EQ(parent.Count(UN_MEDIA_LEAVE), 1u);
    EXPECT_FALSE(view->IsHoverRunning());
    EXPECT_EQ(g_HotMediaView, view);
    pointerAt(5, 5);   // back in: still the hot view, so no second entry
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(parent.Count(UN_MEDIA_ENTER), 1u);
}

namespace {

class MovieInView : public MediaViews {
protected:
    void SetUp() override
    {
        MediaViews::SetUp();
        m_path = MakeMovie(".mov");
        view = MakeView(720, 13, 0);
        movie = new QTMovie;
        movie->SetPath(m_path.c_str());
        ASSERT_EQ(movie->Load(), kMediaOk);
    }
    void TearDown() override
    {
        std::filesystem::remove(m_path);
        MediaViews::TearDown();
    }
    void Attach()
    {
        view->SetItem(movie, 0, 0);
        movie->Release();
    }
    // The colour index the view shows in its middle.
    int Shown()
    {
        int w = 0, h = 0;
        const std::vector<DWORD> img = NXGrabWindow(view->m_hWnd, &w, &h);
        if (img.empty())
            return -3;
        return ColourIndex(img[size_t(h / 2) * size_t(w) + size_t(w / 2)]);
    }
    CTWView* view = nullptr;
    QTMovie* movie = nullptr;
    std::string m_path;
};

}  // namespace

TEST_F(MovieInView, ALoadedMovieHasItsSizeButNoLengthUntilAttached)
{
    EXPECT_EQ(movie->m_width, kSide);
    EXPECT_EQ(movie->m_height, kSide);
    EXPECT_EQ(movie->GetWidth(), 0);
    EXPECT_EQ(movie->GetLength(), 0);
    EXPECT_FALSE(movie->Play());
    Attach();
    EXPECT_EQ(movie->GetLength(), 2000);
    EXPECT_EQ(movie->Draw(nullptr, 0, 0, 1, 1, 0, 0), kMediaNotSupported);
}

TEST_F(MovieInView, TheControllerPaintsTheFrameOfEachTime)
{
    Attach();
    for (int ms : {0, 900, 1750, 260, 1999}) {
        view->Seek(ms);
        EXPECT_EQ(Shown(), ms / 250) << ms << " ms";
    }
    view->Seek(-40);   // before the start: the first frame
    EXPECT_EQ(view->GetPosition(), 0);
    view->Seek(9000);   // beyond the end: the end
    EXPECT_EQ(view->GetPosition(), 2000);
    EXPECT_EQ(Shown(), 7);
    view->Seek(500);
    view->StepForward();
    EXPECT_EQ(view->GetPosition(), 750);
    EXPECT_EQ(Shown(), 3);
    view->StepBackward();
    view->StepBackward();
    EXPECT_EQ(Shown(), 1);
}

TEST_F(MovieInView, PlayingRunsWithTheClockAndLoopsOrStopsAtTheEnd)
{
    Attach();
    EXPECT_TRUE(view->Play());
    EXPECT_TRUE(view->IsPlaying());
    clock.Advance(1100);
    EXPECT_EQ(view->GetPosition(), 1100);
    EXPECT_EQ(Shown(), 4);
    clock.Advance(1000);   // past the end without looping: stopped at the end
    EXPECT_FALSE(view->IsPlaying());
    EXPECT_EQ(view->GetPosition(), 2000);
    // At its end a movie that does not loop does not start again.
    EXPECT_TRUE(view->Play());
    EXPECT_FALSE(view->IsPlaying());
    // Looping, Play at the end starts from 0 and the time wraps.
    view->SetLoop(TRUE);
    EXPECT_TRUE(view->Play());
    EXPECT_EQ(view->GetPosition(), 0);
    clock.Advance(2600);
    EXPECT_TRUE(view->IsPlaying());
    EXPECT_EQ(view->GetPosition(), 600);
    EXPECT_EQ(Shown(), 2);
    view->Stop();
    clock.Advance(700);
    EXPECT_FALSE(view->IsPlaying());
    EXPECT_EQ(view->GetPosition(), 600);
}

namespace {

// A window that offers its messages to a movie, as a media view does, so that the movie
// can be attached at any rectangle of it.
class MovieHost : public CWnd {
public:
    QTMovie* movie = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (movie && movie->OnWindowMessage(this, message, wParam, lParam))
            return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

TEST_F(MovieInView, TheControllerStandsOnALeftEdgeOfAMultipleOfFour)
{
    MovieHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 30, parent.m_hWnd, nullptr));
    host.movie = movie;
    RECT r{13, 2, 13 + kSide, 2 + kSide};
    movie->Attach(&host, &r);
    ASSERT_NE(movie->GetController(), nullptr);
    movie->Seek(600);
    int w = 0, h = 0;
    const std::vector<DWORD> img = NXGrabWindow(host.m_hWnd, &w, &h);
    ASSERT_EQ(w, 60);
    // Drawn over x 12 .. 27 (the same width): x 12 shows the frame and x 28 does not.
    const size_t row = size_t(2 + kSide / 2) * size_t(w);
    EXPECT_EQ(ColourIndex(img[row + 12]), 2);
    EXPECT_EQ(ColourIndex(img[row + 27]), 2);
    EXPECT_NE(ColourIndex(img[row + 28]), 2);
    // Attaching again only moves it.
    const HMOVIECONTROLLER controller = movie->GetController();
    RECT moved{40, 2, 40 + kSide, 2 + kSide};
    movie->Attach(&host, &moved);
    EXPECT_EQ(movie->GetController(), controller);
    movie->Unload();
    EXPECT_EQ(movie->GetController(), nullptr);
    EXPECT_EQ(movie->GetMovie(), nullptr);
    host.movie = nullptr;
    host.DestroyWindow();
    movie->Release();
}

// ---------------------------------------------------------------- strip, slider and dual views

namespace {

// An item that records where it is asked to draw from.
class DrawRecorder : public MediaItem {
public:
    struct Call {
        int x, y, w, h, srcX, srcY;
    };
    std::vector<Call> calls;
    int Draw(CDC*, int x, int y, int w, int h, int srcX, int srcY) override
    {
        calls.push_back({x, y, w, h, srcX, srcY});
        return kMediaOk;
    }
};

template <class View>
View* MakeKind(NotifyRecorder& parent, View* v, UINT id, int w, int h)
{
    EXPECT_TRUE(v->CreateView(id, &parent, 0, 0, w, h));
    v->ShowWindow(SW_SHOW);
    return v;
}

void Paint(CWnd* v)
{
    int w = 0, h = 0;
    NXGrabWindow(v->m_hWnd, &w, &h);
}

}  // namespace

TEST_F(MediaViews, StripViewsDrawTheirCellOfAStripWithOnePixelGaps)
{
    auto* item = new DrawRecorder;
    auto* stacked = MakeKind(parent, new CTWStripView(TRUE), 730, 30, 20);
    auto* across = MakeKind(parent, new CTWStripView(FALSE), 731, 30, 20);
    stacked->SetItem(item, 5, 7);
    across->SetItem(item, 5, 7);
    item->Release();
    stacked->SetCell(1);
    across->SetCell(2);
    item->calls.clear();
    Paint(stacked);
    ASSERT_FALSE(item->calls.empty());
    const DrawRecorder::Call s = item->calls.back();
    EXPECT_EQ(s.w, 30);
    EXPECT_EQ(s.h, 20);
    EXPECT_EQ(s.srcX, 5);
    EXPECT_EQ(s.srcY, 7 + 21);   // one cell of 20 rows and its gap down
    Paint(across);
    const DrawRecorder::Call a = item->calls.back();
    EXPECT_EQ(a.srcX, 5 + 2 * 31);
    EXPECT_EQ(a.srcY, 7);
}

TEST_F(MediaViews, PlacesSizesAndOriginsFromAScriptAreHeldWithinAWindowsReach)
{
    // A button script may give any number; each is held at +-32767 before any sum is made.
    constexpr int kFar = 32767, kMax = INT32_MAX, kMin = INT32_MIN;
    struct Case {
        int x, y, w, h;
        RECT placed;   // in the parent's client coordinates
    } cases[] = {
        {kMax, kMax, kMax, kMax, {kFar, kFar, 2 * kFar, 2 * kFar}},
        {100, 50, kMax, 20, {100, 50, 100 + kFar, 70}},
        {kMin, kMin, 30, 20, {-kFar, -kFar, -kFar + 30, -kFar + 20}},
        {10, 10, 30, kMax, {10, 10, 40, 10 + kFar}},
    };
    UINT id = 740;
    for (const Case& c : cases) {
        auto* v = new CTWView;   // left hidden: a window this large is never painted here
        ASSERT_TRUE(v->CreateView(id++, &parent, c.x, c.y, c.w, c.h)) << c.x << " " << c.w;
        CRect r;
        v->GetWindowRect(&r);
        parent.ScreenToClient(&r);
        EXPECT_EQ((std::array<LONG, 4>{r.left, r.top, r.right, r.bottom}),
                  (std::array<LONG, 4>{c.placed.left, c.placed.top, c.placed.right, c.placed.bottom}))
            << c.x << " " << c.y << " " << c.w << " " << c.h;
        v->DestroyWindow();
    }
    // A strip's origin takes the same bound, so its next cell is still below it.
    auto* item = new DrawRecorder;
    auto* strip = MakeKind(parent, new CTWStripView(TRUE), 750, 30, 20);
    strip->SetItem(item, kMax, kMin);
    item->Release();
    strip->SetCell(1);
    Paint(strip);
    ASSERT_FALSE(item->calls.empty());
    EXPECT_EQ(item->calls.back().srcX, kFar);
    EXPECT_EQ(item->calls.back().srcY, -kFar + 21);
}

TEST_F(MediaViews, ASliderTakesItsValueFromAClickAndPaintsTheFullRowUpToIt)
{
    auto* item = new DrawRecorder;
    auto* slider = MakeKind(parent, new CTWSliderView, 732, 101, 16);
    slider->SetItem(item, 17, 0);
    item->Release();
    struct Click {
        int x, value;
    } clicks[] = {{100, 1000}, {0, 0}, {50, 495}, {99, 980}, {25, 247}};
    for (const Click& c : clicks) {
        parent.notes.clear();
        slider->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, 5));
        EXPECT_EQ(slider->GetValue(), c.value) << c.x;
        ASSERT_EQ(parent.Count(UN_SLIDER_CHANGED), 1u);
        EXPECT_EQ(parent.notes.back().id, 732u);
    }
    slider->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 5));   // outside: nothing
    EXPECT_EQ(slider->GetValue(), 247);

    slider->SetCell(500);
    item->calls.clear();
    Paint(slider);
    ASSERT_EQ(item->calls.size(), 2u);
    EXPECT_EQ(item->calls[0].w, 51);               // (101 x 500 + 500) / 1000 pixels
    EXPECT_EQ(item->calls[0].srcY, 16 + 1);        // from the full row
    EXPECT_EQ(item->calls[1].x, 51);
    EXPECT_EQ(item->calls[1].srcX, 17 + 51);       // the rest from the empty row
    EXPECT_EQ(item->calls[1].srcY, 0);
    EXPECT_EQ(item->calls[1].w, 50);
}

TEST_F(MediaViews, ADualViewPlaysWhileItsSoundPlaysAndLetsBothItemsGo)
{
    auto* view = MakeKind(parent, new CTWDualView, 733, 50, 50);
    view->SetFlags(kMediaPollPlayback);
    auto* picture = new StillItem;
    auto* sound = new StillItem;   // a second clock item stands in for the sound
    picture->SetLength(0);
    sound->SetLength(1500);
    view->SetItem(picture, 0, 0);
    view->SetSecondItem(sound);
    EXPECT_EQ(view->GetLength(), 1500);
    EXPECT_TRUE(view->Play());
    clock.Advance(1000);
    EXPECT_TRUE(view->IsPlaying());   // the picture is over, the sound is not
    view->Seek(200);
    EXPECT_EQ(sound->GetPosition(), 200 + 0);
    clock.Advance(1400);
    Tick(view, CTWView::kPollTimer);
    EXPECT_EQ(parent.Count(UN_MEDIA_FINISHED), 1u);
    EXPECT_EQ(picture->AddRef(), 3);   // the test's and the view's references, and this one
    picture->Release();
    view->ReleaseItem();
    EXPECT_EQ(picture->Release(), 0);
    EXPECT_EQ(sound->Release(), 0);
    EXPECT_EQ(view->GetSecondItem(), nullptr);
}
