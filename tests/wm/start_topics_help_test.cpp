// The start screen in the running program under the window manager: Ctrl and a click on
// each of its topics opens the topic's page of the Help Manual (the page its tooltip row
// names), with the start screen still open.
#include "wm_session.h"

using namespace nxwm;

namespace {

// Ctrl held for one click where the pointer is, as the X server's own input.
void CtrlClick(Session& s)
{
    Child xdo;
    xdo.pid = nxshot::Start({nxshot::FindOnPath("xdotool"), "keydown", "ctrl", "click", "1", "keyup", "ctrl"},
                            {"DISPLAY=" + s.DisplayName()}, "", (s.Dir() / "ctrl_click.log").string());
    xdo.WaitFor(milliseconds(60000));
}

}  // namespace

TEST(WindowManager, CtrlClickOnAStartScreenTopicOpensItsHelpPage)
{
    struct Case {
        int topic;            // 0-2, top to bottom
        const char* page;     // the Help Manual's title for the page
    };
    const Case cases[] = {{0, "Starting Nimbolux"}, {1, "The sky view"}, {2, "Information about objects"}};
    Session s("start_topics_help");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=1\n", {}, false), "");
    // The start screen: 640 x 480 as the logo before it, but grey (189, 189, 189) right of
    // its play area; its topics' buttons 140 x 36 at (490, 90 + 44 i). It first shows
    // where the program put it and then moves by its frame (from (640, 300) to
    // (641, 320)), so it is taken once it has come there and read again before each click.
    std::optional<Window> start;
    const auto startScreen = [&] {
        start.reset();
        for (const Window& w : s.Windows())
            if (w.title == "Nimbolux 3" && w.client.w == 640 && w.client.h == 480 && w.top > 0 &&
                s.Capture({w.client.x + 485, w.client.y + 300, 1, 1}).pixels == std::vector<uint32_t>{0xBDBDBDu})
                start = w;
        return start.has_value();
    };
    ASSERT_TRUE(s.WaitFor(startScreen, milliseconds(60000))) << "no start screen";
    ASSERT_TRUE(s.WaitForCentredShow(start->id)) << "the start screen did not come to the middle of the screen";
    s.Settle();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.page);
        if (const std::optional<Window> open = s.Find("Help Manual")) {
            s.Close(open->id);
            ASSERT_TRUE(s.WaitUntilGone("Help Manual"));
        }
        ASSERT_TRUE(s.WaitFor(startScreen, milliseconds(60000))) << "the start screen went";
        s.MoveMouse(start->client.x + 490 + 70, start->client.y + 90 + 44 * k.topic + 18);
        std::this_thread::sleep_for(milliseconds(500));   // the pointer rests on the topic
        CtrlClick(s);
        const std::string title = std::string("Help Manual - ") + k.page;
        EXPECT_TRUE(s.WaitFor([&] { return s.Find(title).has_value(); }, milliseconds(60000)))
            << "the Help Manual shows \"" << (s.Find("Help Manual") ? s.Find("Help Manual")->title : "nothing") << "\"";
        EXPECT_TRUE(s.Find("Nimbolux 3").has_value()) << "the start screen went";
    }
}
