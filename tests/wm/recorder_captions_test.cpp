// The command recorder under the window manager, used as a user does: Record and Stop
// clicked on its bar, changes of the view made with the arrow keys, captions typed into its
// box, Save through the file dialog. Each caption reaches the saved file after the brace of
// the group it was typed for, that of a change made after Stop among them.
#include "wm_session.h"

#include <fstream>
#include <sstream>

using namespace nxwm;

namespace {

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

TEST(WindowManager, EachCaptionTypedInTheCommandRecorderIsSavedWithItsOwnGroup)
{
    Session s("nx-wm-recordercaptions-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(main, s.Main());
    s.Key("ctrl+alt+shift+r");
    s.WaitFor([&] { return CommandRecorderStrip(s, 58).has_value(); }, milliseconds(60000));
    s.Settle();
    NX_TAKE_WINDOW(strip, CommandRecorderStrip(s, 58));
    // The strip's places: the bar at (395, 30) with record at 3 and stop at 23 (19 x 19
    // each), the caption box at (3, 24) - (386, 58), Save at (600, 3) - (638, 24).
    const int x = strip.client.x, y = strip.client.y;
    auto bar = [&](int tabLeft) {
        s.Click(x + 395 + tabLeft + 9, y + 30 + 9);
        s.Settle();
    };
    // A change of the view: an arrow key in the main window (after a click on its status
    // bar, which picks nothing). The key's step is recorded as the program takes the key,
    // before the click and the typing that follow it.
    auto change = [&](const char* key) {
        s.Click(main.client.x + 20, main.client.Bottom() - 8);
        s.Settle();
        s.Key(key);
        s.Settle();
    };
    auto caption = [&](const std::string& text) {
        s.Click(x + 150, y + 40);
        s.Settle();
        s.Key("ctrl+a");
        s.Type(text);
        s.Settle();
    };

    bar(3);   // Record
    change("Left");
    caption("A1 caption of group one");
    change("Right");
    caption("B2 caption of group two");
    change("Left");
    bar(23);  // Stop
    caption("C3 caption of group three");
    // Until it is saved the recording takes changes after Stop too.
    change("Right");
    caption("D4 caption of group four");

    const fs::path file = s.Dir() / "captions.gtr";
    s.Click(x + 619, y + 13);   // Save
    ASSERT_TRUE(s.WaitForWindow("Save As").has_value()) << "no file dialog";
    s.Settle();
    s.Type(file.string());
    s.Key("Return");
    // The file is written whole before it takes its name.
    ASSERT_TRUE(s.WaitFor([&] { return fs::exists(file) && fs::file_size(file) > 0; }, milliseconds(60000)))
        << "Save wrote no file; the program's output:\n"
        << s.Log();
    const std::string text = ReadFile(file);

    // Four groups, each "{", then its caption between double quotes on a line of its own.
    std::vector<size_t> braces;
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
        braces.push_back(at);
    ASSERT_EQ(braces.size(), 4u) << text;
    const char* const captions[] = {"A1 caption of group one", "B2 caption of group two",
                                    "C3 caption of group three", "D4 caption of group four"};
    for (size_t i = 0; i < 4; ++i) {
        const std::string expected = std::string("{\r\n\"") + captions[i] + "\"\r\n";
        EXPECT_EQ(text.substr(braces[i], expected.size()), expected) << "group " << i + 1 << " of\n" << text;
    }
}
