// The sample tours played as a user plays them, in the running program under the window
// manager: opened with File > Open Movie / Tour, rewound once the first frame has played,
// then played. While each caption shows, the sky read back from the screen is dark, a star
// or body is drawn in the middle of the view, and a caption that turns the view shows its
// own view, not the last frame's.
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
        ASSERT_TRUE(s.WaitForWindow(tour.settings, milliseconds(20000)).has_value()) << "the tour did not open";
        NX_TAKE_WINDOW(playing, s.Find(tour.settings));

        // The tour's strip stands over the sky, 62 pixels high; its player bar at (395, 30)
        // with rewind at 0 and play at 69, 19 x 19 each. The sky starts where the strip's
        // face colour ends.
        const int skyTop = TourSkyTop(s, playing);
        ASSERT_GT(skyTop, 0);
        const int stripTop = skyTop - 62;
        const Rect rewind{playing.client.x + 395, stripTop + 30, 19, 19};
        const Rect play{playing.client.x + 395 + 69, stripTop + 30, 19, 19};
        const Rect captionBox{playing.client.x + 4, stripTop + 4, 370, 40};
        const Rect sky{playing.client.x, skyTop, playing.client.w, playing.client.Bottom() - skyTop - 40};
        const Rect middle{sky.x + sky.w / 2 - 8, sky.y + sky.h / 2 - 8, 17, 17};

        // Rewind once the first frame has played (its tab comes out of its greyed look).
        const Picture rewindGrey = s.Capture(rewind);
        ASSERT_TRUE(s.WaitFor([&] { return s.Capture(rewind).pixels != rewindGrey.pixels; }, milliseconds(60000)))
            << "the first frame did not end";
        const Picture playReady = s.Capture(play);
        s.Click(rewind.x + 9, rewind.y + 9);
        ASSERT_TRUE(s.WaitFor([&] { return s.Capture(play).pixels != playReady.pixels; }, milliseconds(5000)))
            << "rewind played nothing";
        ASSERT_TRUE(s.WaitFor([&] { return s.Capture(play).pixels == playReady.pixels; }, milliseconds(60000)))
            << "the first frame did not end after rewind";

        Picture lastSky = s.Capture(sky);
        EXPECT_LT(Brightness(CommonColour(lastSky)), 40) << "the sky of the first caption is not dark";
        EXPECT_GT(Brightest(s.Capture(middle)), 120) << "nothing drawn in the middle of the first view";

        // Play: each caption as it comes, read 1.5 seconds after it shows.
        Picture caption = s.Capture(captionBox);
        s.Click(play.x + 9, play.y + 9);
        int seen = 0;
        const auto end = Clock::now() + milliseconds(120000);
        while (seen < tour.frames - 1 && WaitForNextCaption(s, captionBox, caption, end)) {
            ++seen;
            SCOPED_TRACE("caption " + std::to_string(seen + 1));
            std::this_thread::sleep_for(milliseconds(1500));
            const Picture shown = s.Capture(sky);
            EXPECT_LT(Brightness(CommonColour(shown)), 40) << "the sky is not dark";
            if (seen < tour.frames - 1) {
                // The last caption only ends the tour; the others show their subject.
                EXPECT_GT(Brightest(s.Capture(middle)), 120) << "nothing drawn in the middle of the view";
                if (turns[size_t(seen)] && !lastSky.pixels.empty()) {
                    EXPECT_GT(DifferingPixels(shown, lastSky), 500u)
                        << "the view is still the last caption's";
                }
            }
            s.Keep(shown, std::string("tour-") + tour.file + "-" + std::to_string(seen + 1));
            lastSky = shown;
        }
        EXPECT_EQ(seen, tour.frames - 1) << "the tour did not play to its end";
    }
}
