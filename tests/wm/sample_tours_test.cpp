// The sample tours played as a user plays them, in the running program under the window
// manager: opened with File > Open Movie / Tour, rewound once the first frame has played,
// then played. While each caption shows, the sky read back from the screen is dark, a star
// or body is drawn in the middle of the view, and a caption that turns the view shows its
// own view, not the last frame's. The player's state is read from the looks of its tabs.
#include "wm_session.h"

#include <algorithm>
#include <cctype>
#include <map>

using namespace nxwm;

namespace {

int Brightness(uint32_t v) { return (int(v >> 16 & 0xFF) + int(v >> 8 & 0xFF) + int(v & 0xFF)) / 3; }

// The colour most of the picture has: the sky's own.
uint32_t CommonColour(const Picture& p)
{
    std::map<uint32_t, size_t> counts;
    for (size_t i = 0; i < p.pixels.size(); i += 7)
        ++counts[p.pixels[i]];
    uint32_t best = 0;
    size_t most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            best = colour;
        }
    return best;
}

int Brightest(const Picture& p)
{
    int most = 0;
    for (uint32_t v : p.pixels)
        most = std::max(most, Brightness(v));
    return most;
}

// Whether each frame of a tour file turns the view (or moves the time): a braced block or a
// statement up to its ';', captions skipped.
std::vector<bool> FramesThatTurn(const std::string& text)
{
    std::vector<bool> turns;
    size_t at = 0;
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        const char close = text[at] == '{' ? '}' : ';';
        size_t end = at;
        for (bool quoted = false; end < text.size() && (quoted || text[end] != close); ++end)
            quoted = text[end] == '"' ? !quoted : quoted;
        const std::string frame = text.substr(at, end - at);
        bool turn = false;
        for (const char* word : {"CENTERON", "RA_DEC", "AZM_ALT", "PLAY ", "MOVE ", "LOAD SETTINGS"})
            turn = turn || frame.find(word) != std::string::npos;
        turns.push_back(turn);
        at = end + 1;
    }
    return turns;
}

struct TourCase {
    const char* file;
    const char* settings;   // the title the main window takes from the tour's settings
    int frames;
};

}  // namespace

TEST(WindowManager, TheSampleToursShowWhatEachCaptionNamesInADarkSky)
{
    const TourCase tours[] = {{"Solar.gtr", "Nimbolux 3 - Solar.nx3", 6}, {"Winter.gtr", "Nimbolux 3 - Winter.nx3", 6}};
    for (const TourCase& tour : tours) {
        SCOPED_TRACE(tour.file);
        const std::vector<bool> turns = FramesThatTurn(nxshot::ReadText(fs::path(NX_BUILD_DIR) / "MEDIA" / "Tours" / tour.file));
        ASSERT_EQ(int(turns.size()), tour.frames);
        Session s(std::string("tours_") + tour.file);
        ASSERT_EQ(s.Start(), "");
        NX_TAKE_WINDOW(main, s.Main());
        // File > Open Movie / Tour, the tour's file typed into the dialog.
        const std::string path = std::string(NX_BUILD_DIR) + "/MEDIA/Tours/" + tour.file;
        ASSERT_TRUE(OpenTourFile(s, main, path)) << "no file dialog";
        ASSERT_TRUE(s.WaitForWindow(tour.settings).has_value()) << "the tour did not open";
        NX_TAKE_WINDOW(playing, s.Find(tour.settings));

        // The tour's strip stands over the sky, 62 pixels high; its player bar at (395, 30)
        // with rewind at 0 and play at 69, 19 x 19 each. The sky starts where the strip's
        // face colour ends.
        const int skyTop = TourSkyTop(s, playing);
        ASSERT_GT(skyTop, 0);
        const int stripTop = skyTop - 62;
        const int rewindX = playing.client.x + 395, playX = rewindX + 69;
        // The bar's row as the tabs are drawn (the strip's height counted from the sky may
        // be a row off).
        const int tabY = FindTabRow(s, rewindX, stripTop + 30, 3, milliseconds(60000));
        ASSERT_GE(tabY, 0) << "no player bar at the strip's place";
        const Rect captionBox{playing.client.x + 4, stripTop + 4, 370, 40};
        const Rect sky{playing.client.x, skyTop, playing.client.w, playing.client.Bottom() - skyTop - 40};
        const Rect middle{sky.x + sky.w / 2 - 8, sky.y + sky.h / 2 - 8, 17, 17};
        auto look = [&](int x) { return TabLookName(TabAt(s, x, tabY)); };

        // Rewind once the first frame has played (its tab comes out of its greyed look);
        // rewind plays the first frame again (play greyed until it ends).
        ASSERT_TRUE(WaitForTab(s, rewindX, tabY, TabLook::Normal, milliseconds(60000)))
            << "the first frame did not end: rewind shows " << look(rewindX);
        ASSERT_TRUE(WaitForTab(s, playX, tabY, TabLook::Normal, milliseconds(60000)))
            << "play cannot be clicked after the first frame: it shows " << look(playX);
        s.Click(rewindX + 9, tabY + 9);
        ASSERT_TRUE(s.WaitFor([&] { return TabAt(s, playX, tabY) != TabLook::Normal; }, milliseconds(60000)))
            << "rewind played nothing";
        ASSERT_TRUE(WaitForTab(s, playX, tabY, TabLook::Normal, milliseconds(60000)))
            << "the first frame did not end after rewind: play shows " << look(playX);

        // The first view may be drawn a while after its frame has ended.
        Picture lastSky;
        s.WaitFor(
            [&] {
                lastSky = s.Capture(sky);
                return Brightness(CommonColour(lastSky)) < 40 && Brightest(s.Capture(middle)) > 120;
            },
            milliseconds(60000));
        EXPECT_LT(Brightness(CommonColour(lastSky)), 40) << "the sky of the first caption is not dark";
        EXPECT_GT(Brightest(s.Capture(middle)), 120) << "nothing drawn in the middle of the first view";

        // Play: each caption as it comes. While it shows, once its view is drawn, the sky is
        // dark, a star or body stands in the middle (but for the last caption, which only
        // ends the tour) and a caption that turns the view shows a view of its own, not the
        // last caption's: the view is read until it does, or until the caption goes.
        Picture caption = s.Capture(captionBox);
        s.Click(playX + 9, tabY + 9);
        int seen = 0;
        const auto end = Clock::now() + milliseconds(120000) * kWaitScale;
        while (seen < tour.frames - 1 && WaitForNextCaption(s, captionBox, caption, end)) {
            ++seen;
            SCOPED_TRACE("caption " + std::to_string(seen + 1));
            const bool last = seen == tour.frames - 1;
            const bool turning = !last && turns[size_t(seen)] && !lastSky.pixels.empty();
            Picture shown;
            int brightest = 0;
            bool stayed = true;
            s.WaitFor(
                [&] {
                    shown = s.Capture(sky);
                    brightest = Brightest(s.Capture(middle));
                    if (Brightness(CommonColour(shown)) < 40 && (last || brightest > 120) &&
                        (!turning || DifferingPixels(shown, lastSky) > 500))
                        return true;
                    stayed = s.Capture(captionBox).pixels == caption.pixels;
                    return !stayed;
                },
                milliseconds(60000));
            EXPECT_TRUE(stayed) << "the caption went before its view showed";
            EXPECT_LT(Brightness(CommonColour(shown)), 40) << "the sky is not dark";
            if (!last) {
                EXPECT_GT(brightest, 120) << "nothing drawn in the middle of the view";
                if (turning) {
                    EXPECT_GT(DifferingPixels(shown, lastSky), 500u) << "the view is still the last caption's";
                }
            }
            s.Keep(shown, std::string("tour-") + tour.file + "-" + std::to_string(seen + 1));
            lastSky = shown;
        }
        EXPECT_EQ(seen, tour.frames - 1) << "the tour did not play to its end";
    }
}
