// The Star and Deep sky editors (Tools, Add User Object..., the page's New) under the
// window manager at 1920 x 1080: the declination's sign reads whole in its field, and the
// pieces of the right ascension and the declination stand apart on the screen.
#include "user_objects.h"

#include <set>

using namespace nxwm;

namespace {

// The editors' templates and the hidden places of the right ascension and declination.
constexpr int kStarEditor = 287, kDeepSkyEditor = 288, kRaPlace = 1964, kDecPlace = 1005;

// Runs of inked columns of a picture (rows `top` to `bottom`, columns `left` on), split
// where at least `gap` clear columns lie between two marks.
std::vector<std::pair<int, int>> InkGroups(const Picture& p, int top, int bottom, int left, int gap)
{
    auto inked = [&](int x) {
        for (int y = std::max(0, top); y < std::min(p.height, bottom); ++y) {
            const uint32_t v = p.pixels[size_t(y) * p.width + x];
            if (((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 300)
                return true;
        }
        return false;
    };
    std::vector<std::pair<int, int>> groups;
    for (int x = std::max(0, left); x < p.width; ++x)
        if (inked(x)) {
            if (!groups.empty() && x - groups.back().second - 1 < gap)
                groups.back().second = x;
            else
                groups.push_back({x, x});
        }
    return groups;
}

}  // namespace

TEST(WindowManager, TheSkyEditorsShowTheDeclinationsSignWholeAndThePiecesOfThePlaceApart)
{
    Session s("nx-wm-skyeditors-");
    ASSERT_EQ(s.Start(), "");
    const std::vector<int> titles = s.MenuTitles();
    ASSERT_GE(titles.size(), 5u);
    const struct {
        const char* title;
        int tabX, tabY;   // the page's tab in the sheet's client area
        int dialog;
    } editors[] = {{"Star", 265, 12, kStarEditor}, {"Deep sky", 333, 12, kDeepSkyEditor}};
    for (const auto& e : editors) {
        SCOPED_TRACE(e.title);
        std::optional<Window> sheetFound;
        ASSERT_NO_FATAL_FAILURE(OpenUserObjects(s, titles, sheetFound));
        const Window sheet = *sheetFound;
        s.Click(sheet.client.x + e.tabX, sheet.client.y + e.tabY);
        s.Settle();
        ASSERT_NO_FATAL_FAILURE(ClickNew(s, sheet));
        ASSERT_TRUE(s.WaitForWindow(e.title)) << "the editor did not open";
        s.Settle();
        NX_TAKE_WINDOW(editor, s.Find(e.title));

        const Rect ra = TemplateControl(e.dialog, kRaPlace), dec = TemplateControl(e.dialog, kDecPlace);
        ASSERT_GT(dec.w, 0);
        // The fields may be drawn a while after the editor has come.
        Picture raWell, decWell;
        s.WaitFor(
            [&] {
                raWell = s.Capture({editor.client.x + ra.x, editor.client.y + ra.y, ra.w, ra.h});
                decWell = s.Capture({editor.client.x + dec.x, editor.client.y + dec.y, dec.w, dec.h});
                return !InkGroups(raWell, 2, ra.h - 2, 2, 1).empty() && !InkGroups(decWell, 2, dec.h - 2, 2, 1).empty();
            },
            milliseconds(60000));

        // The sign "+" first in the declination's well: its upright stands in the middle of
        // its bar (a field too narrow cuts the bar's right arm off at the upright).
        const std::vector<std::pair<int, int>> decPieces = InkGroups(decWell, 2, dec.h - 2, 2, 1);
        ASSERT_FALSE(decPieces.empty());
        const auto [from, to] = decPieces.front();
        int barRow = -1, barInk = 0, upright = -1, uprightInk = 0;
        for (int y = 2; y < dec.h - 2; ++y) {
            int ink = 0;
            for (int x = from; x <= to; ++x)
                ink += (decWell.pixels[size_t(y) * decWell.width + x] & 0xFF) < 100;
            if (ink > barInk)
                barInk = ink, barRow = y;
        }
        for (int x = from; x <= to; ++x) {
            int ink = 0;
            for (int y = 2; y < dec.h - 2; ++y)
                ink += (decWell.pixels[size_t(y) * decWell.width + x] & 0xFF) < 100;
            if (ink > uprightInk)
                uprightInk = ink, upright = x;
        }
        ASSERT_GE(barRow, 0);
        EXPECT_GE(to - from + 1, 5) << "the sign's bar";
        EXPECT_LE(std::abs(2 * upright - (from + to)), 2)
            << "the sign's upright at column " << upright << " of its bar " << from << "-" << to;

        // The pieces stand apart, three clear columns at least between neighbours (inside a
        // number the digits stand closer): hours, "h", minutes, "m", seconds, "s"; sign,
        // degrees, degree mark, minutes, "'", seconds, '"'.
        EXPECT_EQ(InkGroups(raWell, 2, ra.h - 2, 2, 3).size(), 6u) << "the right ascension's pieces";
        EXPECT_EQ(InkGroups(decWell, 2, dec.h - 2, 2, 3).size(), 7u) << "the declination's pieces";

        s.Keep(raWell, std::string(e.title) + "-ra");
        s.Keep(decWell, std::string(e.title) + "-dec");
        s.Close(editor.id);
        EXPECT_TRUE(s.WaitFor([&] { return s.StackIndex(editor.id) < 0; }, milliseconds(60000)));
        s.Settle();
        s.Close(sheet.id);
        EXPECT_TRUE(s.WaitFor([&] { return s.StackIndex(sheet.id) < 0; }, milliseconds(60000)));
        s.Settle();
    }
}
