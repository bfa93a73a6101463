// The command recorder's strip under the window manager at 1920 x 1080: a window of its
// own across the top of the sky up to the screen's right edge, in the one-pixel border the
// window manager draws, and all of it (border included) on the screen.
#include "wm_session.h"

using namespace nxwm;

namespace {

// The command recorder's strip: a window of the program some 62 pixels high.
std::optional<Window> RecorderStrip(Session& s) { return CommandRecorderStrip(s, 58); }

bool OnScreen(const Rect& r, int width, int height)
{
    return r.x >= 0 && r.y >= 0 && r.Right() <= width && r.Bottom() <= height;
}

}  // namespace

TEST(WindowManager, TheCommandRecordersStripKeepsItsBorderOnTheScreen)
{
    Session s("nx-wm-recorderstrip-");
    ASSERT_EQ(s.Start(), "");
    s.Key("ctrl+alt+shift+r");
    NX_TAKE_WINDOW(shown, RecorderStrip(s));
    const int width = s.ScreenWidth(), height = s.ScreenHeight();
    // The window manager frames the strip a moment after it shows: wait for a frame that
    // fits, and take what there is when none comes.
    s.WaitFor(
        [&] {
            const std::optional<Window> w = RecorderStrip(s);
            return w && w->left > 0 && OnScreen(w->Frame(), width, height);
        },
        milliseconds(60000));
    s.Settle();
    NX_TAKE_WINDOW(strip, RecorderStrip(s));
    EXPECT_GT(strip.left, 0) << "the strip has a border of the window manager's";
    EXPECT_TRUE(OnScreen(strip.Frame(), width, height)) << "the strip with its border is " << strip.Frame();
    EXPECT_EQ(strip.Frame().Right(), width) << "the strip reaches the screen's right edge";

    // On the screen: the strip's last column is its right border, drawn as its left one.
    const int row = strip.client.y + strip.client.h / 2;
    const Picture left = s.CaptureSteady({strip.Frame().x, row, 1, 1});
    const Picture right = s.CaptureSteady({width - 1, row, 1, 1});
    ASSERT_EQ(left.pixels.size(), 1u);
    ASSERT_EQ(right.pixels.size(), 1u);
    EXPECT_EQ(right.pixels[0], left.pixels[0]) << std::hex << "the screen's last column shows " << right.pixels[0]
                                               << ", the strip's left border " << left.pixels[0];
    // And the border is not the strip's own face.
    const Picture face = s.CaptureSteady({strip.client.x + strip.client.w / 2, strip.client.y + 2, 1, 1});
    ASSERT_EQ(face.pixels.size(), 1u);
    EXPECT_NE(left.pixels[0], face.pixels[0]);
}
