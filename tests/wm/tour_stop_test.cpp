// The tour player under the window manager, used through its bar: Stop while a frame's long
// motion runs ends that frame, so that Next answers at once; the next frame names two paths
// outside the program's data: the first is refused with one message box and nothing more of
// that frame runs. The frame after it names a commentary that is not there: one box too.
#include "wm_session.h"

#include <fstream>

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
    ASSERT_TRUE(s.WaitFor([&] { return player().has_value(); }, milliseconds(60000))) << "the tour did not open";
    s.Settle();
    NX_TAKE_WINDOW(playing, player());

    // The strip stands over the sky, 62 pixels high; its bar at (395, 30) with rewind at 0,
    // stop at 23 and next at 46, 19 x 19 each. What each tab shows says what the player
    // does: next may be clicked (normal) once a frame is done, not while one runs.
    const int skyTop = TourSkyTop(s, playing);
    ASSERT_GT(skyTop, 0);
    const int barX = playing.client.x + 395;
    const int barY = FindTabRow(s, barX, skyTop - 62 + 30, 3, milliseconds(60000));
    ASSERT_GE(barY, 0) << "no player bar at the strip's place";
    const int stopX = barX + 23, nextX = barX + 46;
    auto click = [&](int x) { s.Click(x + 9, barY + 9); };
    auto nextLook = [&] { return TabLookName(TabAt(s, nextX, barY)); };

    // The first frame ends at once.
    ASSERT_TRUE(WaitForTab(s, nextX, barY, TabLook::Normal, milliseconds(60000)))
        << "the first frame did not end: next shows " << nextLook();

    // Next: the long run plays (next no longer to be clicked, stop may be); Stop ends it.
    click(nextX);
    ASSERT_TRUE(s.WaitFor([&] { return TabAt(s, nextX, barY) != TabLook::Normal; }, milliseconds(60000)))
        << "the second frame did not start";
    ASSERT_TRUE(WaitForTab(s, stopX, barY, TabLook::Normal, milliseconds(60000)))
        << "stop cannot be clicked while the long run plays: it shows " << TabLookName(TabAt(s, stopX, barY));
    click(stopX);
    EXPECT_TRUE(WaitForTab(s, nextX, barY, TabLook::Normal, milliseconds(60000)))
        << "next is not given back after Stop: it shows " << nextLook();

    // Next plays the third frame: one box for the path outside the data, then nothing more
    // of that frame: once the frame is done (next given back) no second box came.
    click(nextX);
    std::optional<Window> box;
    ASSERT_TRUE(s.WaitFor([&] { return (box = s.ProgramBox()).has_value(); }, milliseconds(60000)))
        << "no message box for the refused path; Next did not answer after Stop";
    s.Settle();
    s.Key("Return");
    ASSERT_TRUE(s.WaitFor([&] { return !s.ProgramBox().has_value(); }, milliseconds(60000)));
    ASSERT_TRUE(s.WaitFor([&] { return s.ProgramBox() || TabAt(s, nextX, barY) == TabLook::Normal; },
                          milliseconds(60000)))
        << "next is not given back after the refused frame: it shows " << nextLook();
    EXPECT_FALSE(s.ProgramBox().has_value()) << "a second box came for the same frame";
    if (s.ProgramBox()) {
        s.Key("Return");
        s.WaitFor([&] { return !s.ProgramBox().has_value(); }, milliseconds(10000));
        ASSERT_TRUE(WaitForTab(s, nextX, barY, TabLook::Normal, milliseconds(60000)))
            << "next is not given back after the refused frame: it shows " << nextLook();
    }

    // The missing commentary.
    click(nextX);
    EXPECT_TRUE(s.WaitFor([&] { return s.ProgramBox().has_value(); }, milliseconds(60000)))
        << "no message box for the missing commentary";
}
