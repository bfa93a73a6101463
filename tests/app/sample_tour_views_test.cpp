// The sample tours played as a user plays them (rewind, then play), in the running program
// with the data tree the build wrote: while each frame's caption shows (its frame waiting
// out its delay, the view as last drawn), what the caption names stands at the middle of the
// view, found there by the program's own pick (the list a click opens) for a body and by its
// place for a star; the Sun is below the horizon, so the sky is dark; and no picture a frame
// laid over the sky stands over a later frame's subject.
#include "app/mainfrm.h"
#include "app/mrecorder.h"
#include "app/nx3view.h"
#include "app/tourbar.h"
#include "document/cmdtargets.h"
#include "document/command.h"
#include "document/nx3doc.h"
#include "document/skyscene.h"
#include "framework/fixedproj.h"
#include "sky/sky.h"
#include "tests/support/tour_player_fixture.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

uint32_t g_clock = 0;
uint32_t StepClock() { return g_clock += 50; }

// The subject of a caption: of these words, the one it names last (a caption leads up to
// what it shows); a body by its index, a star or star group by its J2000 place in degrees.
struct Subject {
    const char* word;
    int body;
    double ra, dec;
};
const Subject kSubjects[] = {
    {"Sun", 10, 0, 0},
    {"Moon", 9, 0, 0},
    {"Mars", 3, 0, 0},
    {"Jupiter", 4, 0, 0},
    {"Saturn", 5, 0, 0},
    {"Sirius", -1, 101.2872, -16.7161},
    {"Aldebaran", -1, 68.9802, 16.5093},
    {"belt", -1, 84.0534, -1.2019},   // its middle star
    {"Orion", -1, 84.0534, -1.2019},
};

class SampleTourViews : public viewtest::TourPlayerFixture {
protected:
    void SetUp() override
    {
        StartWithNewDocument("nx_tourviews_");
        if (HasFatalFailure())
            return;
        ReplaceClock(StepClock);
    }
    // One idle pass of the program: a motion step, else a statement of the running block.
    void Idle()
    {
        if (!TickMotion())
            StepBlock();
    }
    // Idle passes until the frame waits out its delay (the caption is read then), or it
    // ends; whether it is waiting.
    bool RunToDelay()
    {
        for (int i = 0; i < 100000 && (IsBlockRunning() || IsMotionActive()); ++i) {
            if (IsMotionActive() && CurrentStatement().find("DELAY") != std::string::npos)
                return true;
            Idle();
        }
        return false;
    }
    // Idle passes until the frame has ended; its commentary has been heard by then.
    void RunToEnd()
    {
        for (int i = 0; i < 100000 && (IsBlockRunning() || IsMotionActive()); ++i)
            Idle();
        if (g_CommentaryWave && g_CommentaryWave->IsPlaying())
            g_CommentaryWave->Stop();
    }

    // The view as the user sees it now, against the caption shown.
    void CheckShown(const std::string& caption, int frameIndex)
    {
        SCOPED_TRACE(caption);
        const SkyViewState& v = doc->m_view;
        const double cx = (v.m_viewCenter[0] + v.m_screenSize[0]) / 2.0, cy = (v.m_viewCenter[1] + v.m_screenSize[1]) / 2.0;
        const double near = 0.02 * (v.m_screenSize[0] - v.m_viewCenter[0]);
        T_Sky* sky = GetSkyScene();
        ASSERT_NE(sky, nullptr);
        EXPECT_LT(sky->SunAltitudeDegrees(v, doc->GetDisplaySettings()), -18.0) << "the sky is not dark";

        const Subject* subject = nullptr;
        size_t last = 0;
        for (const Subject& s : kSubjects) {
            const size_t at = caption.rfind(s.word);
            if (at != std::string::npos && (!subject || at > last)) {
                subject = &s;
                last = at;
            }
        }
        if (!subject)
            return;
        if (subject->body >= 0) {
            std::vector<SkyPick> picks;
            sky->PickObjects(POINT{LONG(std::lround(cx)), LONG(std::lround(cy))}, picks, &doc->m_view);
            bool picked = false;
            std::string names;
            for (const SkyPick& p : picks) {
                picked = picked || (p.m_type == OBJ_BODY && p.m_id == subject->body);
                names += p.m_name + "; ";
            }
            EXPECT_TRUE(picked) << subject->word << " is not under the middle of the view; there: " << names;
        } else {
            const double a = subject->ra * M_PI / 180, d = subject->dec * M_PI / 180;
            Vector3 u{std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
            ProjPointD at{0, 0};
            const Matrix3 m = Matrix3FromArray(&v.m_viewMatrix[0][0]);
            ASSERT_TRUE(ProjectDirection(u, m, v, at)) << subject->word << " is behind the view";
            EXPECT_LT(std::hypot(at.x - cx, at.y - cy), near)
                << subject->word << " at " << at.x << ", " << at.y << ", the middle at " << cx << ", " << cy;
        }
        // A picture laid over the sky by an earlier frame covers nothing of this one's subject.
        if (frameIndex > 0 && g_LoadedPicture.handle) {
            const int w = g_LoadedPicture.width, h = g_LoadedPicture.height;
            const double x = g_PictPlaced ? g_PictX : (v.m_screenSize[0] - v.m_viewCenter[0] - w) / 2,
                         y = g_PictPlaced ? g_PictY : (v.m_screenSize[1] - v.m_viewCenter[1] - h) / 2;
            EXPECT_FALSE(cx >= x && cx < x + w && cy >= y && cy < y + h)
                << "the picture of an earlier frame covers the middle of the view";
        }
    }
};

}  // namespace

TEST_F(SampleTourViews, EachCaptionShowsItsSubjectInTheMiddleOfADarkSky)
{
    for (const char* name : {"Solar", "Winter"}) {
        SCOPED_TRACE(name);
        const std::string params = std::string("MEDIA:Tours:") + name + ".gtr;" + name + ";0;";
        frame->SendMessage(UM_OPEN_TOUR, 0, LPARAM(params.c_str()));
        CMRecorderWnd* w = Window();
        ASSERT_NE(w, nullptr);
        RunToEnd();
        // Rewind, then play: the bar's timer ticks as the idle passes run.
        ASSERT_TRUE(Click(kPlayerRewind));
        std::string caption(w->GetCaptionText());
        int frameIndex = 0, shown = 0;
        if (RunToDelay()) {
            CheckShown(caption, frameIndex);
            ++shown;
        }
        RunToEnd();
        ASSERT_TRUE(Click(kPlayerPlay));
        for (int tick = 0; tick < 1000 && g_AutoAdvance; ++tick) {
            const std::string before(w->GetCaptionText());
            Bar()->AutoPlayTick();
            const std::string now(w->GetCaptionText());
            if (now == before && !IsBlockRunning() && !IsMotionActive())
                continue;
            ++frameIndex;
            if (RunToDelay()) {
                CheckShown(now, frameIndex);
                ++shown;
            }
            RunToEnd();
        }
        EXPECT_EQ(frameIndex, w->GetFrameCount() - 1);
        EXPECT_EQ(shown, w->GetFrameCount());
        w->SendMessage(WM_COMMAND, 18);  // Close
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
    }
}
