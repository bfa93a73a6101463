// The motion preview in the running program: the movie of row 3 x position type +
// direction type plays in a loop in the panel's media view; only a change of either type
// changes it, and a row whose file is missing or holds no movie leaves the view stopped.
#include "mediaobjects/mediaview.h"
#include "mediaobjects/movieitem.h"
#include "panels/previewui.h"
#include "tests/mediaobjects/media_fixture.h"
#include "tests/panels/running_panels.h"
#include "tests/support/gui_testing.h"

#include <fstream>

using namespace paneltest;

namespace {

class MotionPreview : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        ShowSection(kPanelTrackAim);
    }
    NXPreviewUI* Open(PositionType::Code p, DirectionType::Code d)
    {
        doc->SetPositionType(p);
        doc->SetDirectionType(d);
        Refresh();
        Command(pm->GetPanelUI(kPanelTrackAim)->GetPanelWnd(), 38032);   // the preview button
        return pm->IsPreviewOpen() ? Controller<NXPreviewUI>(kPanelPreview) : nullptr;
    }
    static std::string FileName(const QTMovie* m)
    {
        const std::string path = m->GetPath();
        return path.substr(path.find_last_of('/') + 1);
    }
    mediatest::FakeClock clock;
};

}  // namespace

TEST_F(MotionPreview, EachPairOfTypesPlaysItsRowsMovieInALoop)
{
    const struct {
        PositionType::Code p;
        DirectionType::Code d;
        int row;
    } cases[] = {
        {PositionType::Surface, DirectionType::RelativeToFrame, 0},
        {PositionType::TrackSurface, DirectionType::Locked, 5},
        {PositionType::TrackBody, DirectionType::RelativeToSky, 7},
        {PositionType::Heliocentric, DirectionType::RelativeToFrame, 9},
        {PositionType::Heliocentric, DirectionType::Locked, 11},
    };
    NXPreviewUI* preview = Open(PositionType::Surface, DirectionType::RelativeToSky);
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->m_names.RowCount(), 12u);
    for (const auto& c : cases) {
        doc->SetPositionType(c.p);
        doc->SetDirectionType(c.d);
        Refresh();
        EXPECT_EQ(preview->m_shownIndex, c.row);
        QTMovie* movie = preview->GetMovie();
        ASSERT_NE(movie, nullptr);
        char expected[16];
        std::snprintf(expected, sizeof expected, "MP%02d.mov", c.row);
        EXPECT_EQ(FileName(movie), expected);
        EXPECT_TRUE(movie->IsPlaying()) << c.row;
        EXPECT_EQ(movie->m_width, 200);
        EXPECT_GE(movie->GetLength(), 2000);
    }
    // It loops: long after its end it still plays.
    clock.Advance(60000);
    EXPECT_TRUE(preview->GetMediaView()->IsPlaying());
}

TEST_F(MotionPreview, OnlyAChangeOfTypeRestartsTheMovie)
{
    NXPreviewUI* preview = Open(PositionType::TrackBody, DirectionType::RelativeToSky);
    ASSERT_NE(preview, nullptr);
    QTMovie* movie = preview->GetMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(preview->m_shownIndex, 7);
    // The view shows the movie: the rendered scene's dark sky in the corner, and a later
    // frame differs.
    CTWView* view = preview->GetMediaView();
    int w = 0, h = 0;
    const std::vector<DWORD> first = NXGrabWindow(view->m_hWnd, &w, &h);
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 200);
    EXPECT_TRUE(mediatest::Near(first[2 * 200 + 2], {0, 0, 0}, 48)) << std::hex << first[2 * 200 + 2];
    clock.Advance(700);
    view->Invalidate(FALSE);
    EXPECT_NE(NXGrabWindow(view->m_hWnd), first);
    doc->SetZoomValue(3.0);
    Refresh();
    Refresh();
    EXPECT_EQ(movie->GetPosition(), 700);   // the refreshes did not restart it
    EXPECT_EQ(FileName(movie), "MP07.mov");
    doc->SetDirectionType(DirectionType::Locked);   // relative to sky -> lock aim
    Refresh();
    EXPECT_EQ(preview->m_shownIndex, 8);
    EXPECT_EQ(FileName(movie), "MP08.mov");
    EXPECT_EQ(movie->GetPosition(), 0);
    EXPECT_TRUE(movie->IsPlaying());
}

TEST_F(MotionPreview, ARowWithoutAMovieLeavesTheViewStopped)
{
    NXPreviewUI* preview = Open(PositionType::Surface, DirectionType::RelativeToSky);
    ASSERT_NE(preview, nullptr);
    std::ofstream(base / "prog" / "junk.mov", std::ios::binary) << "this is not a movie";
    preview->m_names.Parse(
        "Media:Mpreview:Missing.mov\n"
        "junk.mov\n"
        "Media:Mpreview:MP02.mov\n");
    const struct {
        PositionType::Code p;
        DirectionType::Code d;
        bool playing;
        int shown;
    } cases[] = {
        {PositionType::Surface, DirectionType::RelativeToFrame, false, 0},   // missing file
        {PositionType::Surface, DirectionType::Locked, true, 2},
        {PositionType::Surface, DirectionType::RelativeToSky, false, 1},       // no movie in it
        {PositionType::Heliocentric, DirectionType::Locked, false, 1},        // beyond the list: kept
    };
    for (const auto& c : cases) {
        doc->SetPositionType(c.p);
        doc->SetDirectionType(c.d);
        Refresh();
        CTWView* view = preview->GetMediaView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->IsPlaying(), c.playing) << int(c.p) << " " << int(c.d);
        EXPECT_EQ(preview->m_shownIndex, c.shown) << int(c.p) << " " << int(c.d);
    }
}
