// The tour player under the window manager, used through its bar: Stop while a frame's long
// motion runs ends that frame, so that Next answers at once; the next frame names two paths
// outside the program's data: the first is refused with one message box and nothing more of
// that frame runs. The frame after it names a commentary that is not there: one box too.
#include "wm_session.h"

#include <fstream>
#include <thread>

using namespace nxwm;

TEST(WindowManager, StopEndsATourFrameAndARefusedOrMissingPathGetsOneBox)
{
    Session s("nx-wm-tourstop-");
    const fs::path tour = s.Dir() / "stop.gtr";
    std::ofstream(tour, std::ios::binary) << "{ \"Start\" SET ZOOM STEP 1.0;\n}\n"
                                             "{ \"Long run\" PLAY TIME FORWARD 1000000;\nSET ZOOM STEP 1.0;\n}\n"
                                             "{ \"Outside\" LOAD SETTINGS MEDIA:..:..:etc:passwd;\n"
                                             "LOAD PICT ../../etc/shadow 8 8;\n}\n"
                                             "{ \"Missing\" LOAD WAVE MEDIA:Tours:NoSuchCommentary.wav;\n}\n"
                                             "{ \"End\" SET ZOOM STEP 1.0;\n}\n";
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(main, s.Main());
    // File > Open Movie / Tour, the tour's file typed into the dialog.
    ASSERT_TRUE(OpenTourFile(s, main, tour.string())) << "no file dialog";
    // In tour mode the main window's title ends in the tour's title.
    auto player = [&]() -> std::optional<Window> {
        for (const Window& w : s.Windows())
            if (w.title.size() > 15 && w.title.rfind("NimboluxPlayer") == w.title.size() - 14)
                return w;
        return std::nullopt;
    };
    ASSERT_TRUE(s.WaitFor([&] { return player().has_value(); }, milliseconds(20000))) << "the tour did not open";
    s.Settle();
    NX_TAKE_WINDOW(playing, player());

    // The strip stands over the sky, 62 pixels high; its bar at (395, 30) with rewind at 0,
    // stop at 23 and next at 46, 19 x 19 each.
    const int skyTop = TourSkyTop(s, playing);
    ASSERT_GT(skyTop, 0);
    const int barX = playing.client.x + 395, barY = skyTop - 62 + 30;
    const Rect next{barX + 46, barY, 19, 19};
    auto click = [&](const Rect& tab) { s.Click(tab.x + 9, tab.y + 9); };

    // The first frame ends at once.
    s.Settle();
    std::this_thread::sleep_for(milliseconds(1000));
    const Picture nextReady = s.Capture(next);

    // Next: the long run plays (next shown pressed); Stop ends it.
    click(next);
    ASSERT_TRUE(s.WaitFor([&] { return s.Capture(next).pixels != nextReady.pixels; }, milliseconds(5000)))
        << "the second frame did not start";
    std::this_thread::sleep_for(milliseconds(1500));
    click({barX + 23, barY, 19, 19});
    EXPECT_TRUE(s.WaitFor([&] { return s.Capture(next).pixels == nextReady.pixels; }, milliseconds(5000)))
        << "next is not given back after Stop";

    // Next plays the third frame: one box for the path outside the data, then nothing more.
    click(next);
    std::optional<Window> box;
    ASSERT_TRUE(s.WaitFor([&] { return (box = s.ProgramBox()).has_value(); }, milliseconds(10000)))
        << "no message box for the refused path; Next did not answer after Stop";
    s.Settle();
    s.Key("Return");
    ASSERT_TRUE(s.WaitFor([&] { return !s.ProgramBox().has_value(); }, milliseconds(5000)));
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_FALSE(s.ProgramBox().has_value()) << "a second box came for the same frame";
    if (s.ProgramBox()) {
        s.Key("Return");
        s.WaitFor([&] { return !s.ProgramBox().has_value(); }, milliseconds(5000));
    }

    // The missing commentary.
    ASSERT_TRUE(s.WaitFor([&] { return s.Capture(next).pixels == nextReady.pixels; }, milliseconds(5000)))
        << "next is not given back after the refused frame";
    click(next);
    EXPECT_TRUE(s.WaitFor([&] { return s.ProgramBox().has_value(); }, milliseconds(10000)))
        << "no message box for the missing commentary";
}
