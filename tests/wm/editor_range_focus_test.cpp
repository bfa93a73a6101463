// The record editors (Tools, Add User Object..., a page's New) under the window manager at
// 1920 x 1080: a value out of its range, left with Enter or by a click into another field,
// is refused with a message; once the message is answered the keys the user types go to the
// field at fault and the object's name stays as it was, so that a value typed there is
// taken without the message coming back.
#include "user_objects.h"

using namespace nxwm;

namespace {

constexpr int kNameField = 1008;

}  // namespace

TEST(WindowManager, AfterARangeMessageTheKeysGoToTheFieldAtFaultInEveryEditor)
{
    Session s("nx-wm-rangefocus-");
    ASSERT_EQ(s.Start(), "");
    const std::vector<int> titles = s.MenuTitles();
    ASSERT_GE(titles.size(), 5u);
    const struct {
        const char* title;
        int tabX;         // the page's tab in the sheet's client area (on the tab row, 12 down)
        int dialog;       // the editor's template
        int field;        // the hidden place of the field a bad value is typed into
        int other;        // the hidden place of another field, clicked to leave it
        int fieldX;       // where the field's edit starts in its place
        const char* bad;
        const char* good;
    } editors[] = {
        {"Asteroid", 39, 277, 1944, 1946, 10, "500", "12.5"},      // inclination, -180 to 180
        {"Comet", 113, 275, 1944, 1946, 10, "500", "12.5"},
        {"Spacecraft", 193, 278, 1944, 1946, 10, "500", "12.5"},
        {"Star", 265, 287, 1002, 1012, 10, "25", "5.5"},           // magnitude, -2 to 20
        {"Deep sky", 333, 288, 1002, 1006, 10, "25", "5.5"},
    };
    std::optional<Window> sheetFound;
    ASSERT_NO_FATAL_FAILURE(OpenUserObjects(s, titles, sheetFound));
    const Window sheet = *sheetFound;

    for (const auto& e : editors)
        for (const bool byClick : {false, true}) {
            SCOPED_TRACE(std::string(e.title) + (byClick ? ", left by a click into another field" : ", left with Enter"));
            s.Click(sheet.client.x + e.tabX, sheet.client.y + 12);
            s.Settle();
            ASSERT_NO_FATAL_FAILURE(ClickNew(s, sheet));
            ASSERT_TRUE(s.WaitForWindow(e.title)) << "the editor did not open";
            s.Settle();
            NX_TAKE_WINDOW(editor, s.Find(e.title));
            const Rect name = TemplateControl(e.dialog, kNameField), field = TemplateControl(e.dialog, e.field),
                       other = TemplateControl(e.dialog, e.other);
            ASSERT_GT(name.w, 0);
            ASSERT_GT(field.w, 0);
            ASSERT_GT(other.w, 0);
            // The name's text, inside the frame (which shows where the focus is).
            const Rect nameOnScreen{editor.client.x + name.x + 4, editor.client.y + name.y + 4, name.w - 8, name.h - 8};
            const Picture nameBefore = s.CaptureSteady(nameOnScreen);

            // The bad value, typed over the field's text.
            s.Click(editor.client.x + field.x + e.fieldX + 8, editor.client.y + field.y + field.h / 2);
            s.Settle();
            s.Key("End shift+Home");
            s.Type(e.bad);
            std::vector<Window> before = s.Windows();
            if (byClick)
                s.Click(editor.client.x + other.x + 20, editor.client.y + other.y + other.h / 2);
            else
                s.Key("Return");
            const std::optional<Window> box = WaitForNewWindow(s, before, milliseconds(60000));
            ASSERT_TRUE(box) << "no range message";
            s.Settle();
            s.Key("Return");
            ASSERT_TRUE(s.WaitFor([&] { return s.StackIndex(box->id) < 0; }, milliseconds(60000))) << "the message stayed";
            s.Settle();

            // What the user types now replaces the bad value: the field is checked again
            // with Enter and passes, no message comes back, and the name is as it was.
            before = s.Windows();
            s.Type(e.good);
            s.Key("Return");
            s.Settle();
            const std::vector<Window> again = NewWindows(s, before);
            EXPECT_TRUE(again.empty()) << "a message came back: the keys went elsewhere";
            EXPECT_EQ(s.CaptureSteady(nameOnScreen).pixels, nameBefore.pixels) << "the name changed";
            s.Keep(s.Capture(editor.client), std::string(e.title) + (byClick ? "-click" : "-enter"));
            for (const Window& w : again) {
                s.Close(w.id);
                s.WaitFor([&] { return s.StackIndex(w.id) < 0; }, milliseconds(3000));
                s.Settle();
            }
            // The editor is cancelled.
            s.Close(editor.id);
            ASSERT_TRUE(s.WaitFor([&] { return s.StackIndex(editor.id) < 0; }, milliseconds(60000)))
                << "the editor stayed";
            s.Settle();
        }
}
