// The file dialog of Tools, Add Object From File... under the window manager: it opens
// with the title the command gives it, and Esc closes it.
#include "wm_session.h"

using namespace nxwm;

TEST(WindowManager, AddObjectFromFileOpensAFileDialogWithItsOwnTitle)
{
    Session s("nx-wm-filetitle-");
    ASSERT_EQ(s.Start(), "");
    const std::vector<int> titles = s.MenuTitles();
    ASSERT_GE(titles.size(), 5u);
    // Tools, Add Object From File... (its second item).
    const std::optional<Popup> tools = s.OpenBarMenu(titles[4]);
    ASSERT_TRUE(tools);
    const std::vector<std::pair<int, int>> bands = MenuBands(s.Capture(tools->rect));
    ASSERT_GE(bands.size(), 2u);
    ClickItem(s, *tools, bands[1]);
    const std::optional<Window> dialog = s.WaitForWindow("Add Objects From File To USER_CATALOG");
    ASSERT_TRUE(dialog) << "no file dialog of that title";
    EXPECT_EQ(dialog->title, "Add Objects From File To USER_CATALOG");
    s.Settle();
    s.Key("Escape");
    EXPECT_TRUE(s.WaitUntilGone("Add Objects From File To USER_CATALOG")) << "the dialog stayed";
}
