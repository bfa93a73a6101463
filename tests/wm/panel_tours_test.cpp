// The six panel tours of Home > Using Nimbolux in the running program under the window
// manager: a tour hides the panels, and each tour shows the panel it speaks of through its
// own statements, in every frame. The panel is recognised by its title as the screen shows
// it: before the tour the panels stand in the two docked columns, where each title (navy
// text on the panel's face) is read back; during the tour the same title must head the
// panels' column.
#include "wm_session.h"

#include <algorithm>
#include <cctype>
#include <map>

using namespace nxwm;

namespace {

const char* const kDockedWithHome =
    "[Nimbolux 3]\nIntroduction=0\nAlignment=4 3 3 3 3\nSections=511 1 1 1\nHome=127 39 451 1 3\n";

// The titles' colour, RGB 0, 0, 132.
bool Navy(uint32_t v) { return v == 0x000084u; }

// The titles of the panels in a picture, top to bottom: the bands of rows holding navy
// pixels, each as the rectangle round them (in the picture's coordinates).
std::vector<Rect> Titles(const Picture& p)
{
    std::vector<Rect> out;
    Rect now;
    bool in = false;
    for (int y = 0; y <= p.height; ++y) {
        int left = p.width, right = -1;
        for (int x = 0; y < p.height && x < p.width; ++x)
            if (Navy(p.pixels[size_t(y) * p.width + x])) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (right >= 0) {
            if (!in)
                now = {left, y, right - left + 1, 1};
            else {
                const int r = std::max(now.Right(), right + 1);
                now.x = std::min(now.x, left);
                now.w = r - now.x;
                now.h = y - now.y + 1;
            }
            in = true;
        } else if (in) {
            out.push_back(now);
            in = false;
        }
    }
    return out;
}

// A title as the screen shows it: from its first navy column, 90 pixels of the panel (the
// text and what stands right of it), its rows and one more each way.
Rect TitleArea(const Rect& title, int x0, int y0) { return {x0 + title.x, y0 + title.y - 1, 90, title.h + 2}; }

struct Tour {
    const char* panel;   // the panel's title
    int button;          // 0-5: its button on the Using Nimbolux page, top to bottom
    const char* name;    // what the main window's title gets
    int frames;
};

void PrintTo(const Tour& t, std::ostream* out) { *out << t.name; }

// "Control Time panel" gives ControlTimePanel.
std::string TourName(const ::testing::TestParamInfo<Tour>& info)
{
    std::string out;
    bool start = true;
    for (const char* c = info.param.name; *c; ++c) {
        if (*c == ' ') {
            start = true;
            continue;
        }
        out += start ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        start = false;
    }
    return out;
}

class PanelTours : public ::testing::TestWithParam<Tour> {};

}  // namespace

TEST_P(PanelTours, EachFrameShowsThePanelTheTourSpeaksOf)
{
    const Tour tour = GetParam();
    Session s(std::string("panel_tour_") + std::to_string(tour.button));
    ASSERT_EQ(s.Start(kDockedWithHome, {}, false), "");
    ASSERT_TRUE(s.WaitFor([&] { return s.Main() && s.Main()->client.w == s.ScreenWidth(); }, milliseconds(60000)));
    s.Settle();
    NX_TAKE_WINDOW(home, s.Find("Home"));
    NX_TAKE_WINDOW(main, s.Main());

    // The panel's title in the docked columns, read once both columns show their six navy
    // bands and two readings in a row agree (the panels are drawn). Navy also marks a few
    // pictures there, so the bands are, top to bottom: in the left column the Settings
    // header with its buttons, the arrangement button, TIME, LOCATION, the position type's
    // picture and AIM; in the right one the Activities header with its buttons, the help
    // button's two parts, CONTROL TIME, TRACK AIM and CONTROL.
    std::map<std::string, Picture> titles, last;
    const std::vector<std::pair<size_t, std::string>> left{{2, "TIME"}, {3, "LOCATION"}, {5, "AIM"}};
    const std::vector<std::pair<size_t, std::string>> right{{3, "CONTROL TIME"}, {4, "TRACK AIM"}, {5, "CONTROL"}};
    std::string bands;
    const bool drawn = s.WaitFor(
        [&] {
            titles.clear();
            bands.clear();
            for (int side = 0; side < 2; ++side) {
                const Rect column{side == 0 ? main.client.x : main.client.Right() - 130, main.client.y + 19, 130, 600};
                const std::vector<Rect> found = Titles(s.Capture(column));
                bands += " " + std::to_string(found.size());
                if (found.size() != 6u)
                    return false;
                for (const auto& [band, name] : side == 0 ? left : right)
                    titles[name] = s.Capture(TitleArea(found[band], column.x, column.y));
            }
            const bool same = titles.size() == last.size() &&
                              std::all_of(titles.begin(), titles.end(), [&](const auto& t) {
                                  return last.count(t.first) && last[t.first].pixels == t.second.pixels;
                              });
            last = titles;
            return same;
        },
        milliseconds(60000));
    ASSERT_TRUE(drawn) << "the docked columns' navy bands, left and right:" << bands << " (six each wanted)";
    const Picture& expected = titles[tour.panel];

    // The tour's button on the Using Nimbolux page (buttons 142 x 30, 31 apart).
    s.Click(home.client.x + 92, home.client.y + 228 + 31 * tour.button);
    ASSERT_TRUE(s.WaitFor(
        [&] {
            const std::optional<Window> m = s.Main();
            return m && m->title.find(tour.name) != std::string::npos;
        },
        milliseconds(60000)))
        << "the tour did not open";

    // The tour's strip stands over the sky, 62 pixels high, below the menu bar; its player
    // bar at (395, 30) with rewind at 0, next at 46 and play at 69, 19 x 19 each; the frames'
    // progress bar and counter (n : frames) at (446, 6) to (561, 22).
    const int stripTop = main.client.y + 19;
    const int tabY = stripTop + 30, rewindX = main.client.x + 395, nextX = rewindX + 46, playX = rewindX + 69;
    const Rect counterBox{main.client.x + 446, stripTop + 6, 115, 16};

    // The panel heading the column as the screen shows it: it must be the tour's panel
    // while the frame `frame` shows (the column and its drawing may follow the frame's
    // start by a moment).
    auto shown = [&](const std::string& frame) {
        SCOPED_TRACE(frame);
        std::optional<Window> column;
        Picture now;
        size_t panels = 0;
        const bool headed = s.WaitFor(
            [&] {
                column = s.Column();
                if (!column)
                    return false;
                const Rect area{column->client.x, column->client.y, column->client.w, std::min(column->client.h, 400)};
                const std::vector<Rect> found = Titles(s.Capture(area));
                panels = found.size();
                if (found.empty())
                    return false;
                now = s.Capture(TitleArea(found[0], area.x, area.y));
                return now.pixels == expected.pixels;
            },
            milliseconds(60000));
        ASSERT_TRUE(column.has_value()) << "no panel column";
        ASSERT_GT(panels, 0u) << "no panel in the column";
        EXPECT_TRUE(headed) << "the column is not headed by " << tour.panel;
        s.Keep(now, std::string("panel-tour-") + std::to_string(tour.button) + "-" + frame);
    };
    // The frame counter once it is drawn: two readings a tenth of a second apart agree.
    auto counter = [&] { return s.CaptureSteady(counterBox, milliseconds(2000)); };

    // The first frame plays as the tour opens; at its end the tabs come out of their greyed
    // look (play may be clicked).
    ASSERT_TRUE(WaitForTab(s, playX, tabY, TabLook::Normal, milliseconds(60000)))
        << "the first frame did not end: play shows " << TabLookName(TabAt(s, playX, tabY));
    shown("frame 1");
    std::vector<Picture> counters{counter()};

    // Play: the frames follow one another, each counted as its counter comes.
    s.Click(playX + 9, tabY + 9);
    int seen = 1;
    while (seen < tour.frames) {
        Picture next;
        const bool came = s.WaitFor(
            [&] {
                next = counter();
                return !next.pixels.empty() && std::none_of(counters.begin(), counters.end(), [&](const Picture& c) {
                    return c.pixels == next.pixels;
                });
            },
            milliseconds(60000));
        if (!came)
            break;
        counters.push_back(next);
        ++seen;
        shown("frame " + std::to_string(seen));
    }
    EXPECT_EQ(seen, tour.frames) << "the tour did not play to its end";
    // At its end play and next are greyed, rewind may be clicked.
    EXPECT_TRUE(s.WaitFor(
        [&] {
            return TabAt(s, playX, tabY) == TabLook::Disabled && TabAt(s, nextX, tabY) == TabLook::Disabled &&
                   TabAt(s, rewindX, tabY) == TabLook::Normal;
        },
        milliseconds(60000)))
        << "the tour did not end: rewind " << TabLookName(TabAt(s, rewindX, tabY)) << ", next "
        << TabLookName(TabAt(s, nextX, tabY)) << ", play " << TabLookName(TabAt(s, playX, tabY));
}

INSTANTIATE_TEST_SUITE_P(WindowManager, PanelTours,
                         ::testing::Values(Tour{"TIME", 0, "Time panel", 5}, Tour{"LOCATION", 1, "Location panel", 4},
                                           Tour{"AIM", 2, "Aim panel", 6}, Tour{"CONTROL TIME", 3, "Control Time panel", 5},
                                           Tour{"TRACK AIM", 4, "Track Aim panel", 4},
                                           Tour{"CONTROL", 5, "Control panel", 5}),
                         TourName);
