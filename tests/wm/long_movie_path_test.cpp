// A movie whose file lies deep in the user's folders (a name of well over 255 characters),
// opened the way the user opens one: File > Open Movie / Tour, its name typed into the
// file dialog. The player comes up at the movie's size and the movie's picture is on the
// screen, read back from the player's window after its own paint.
#include "wm_session.h"
#include "platform/qtmovie.h"

#include <cstdlib>
#include <set>
#include <vector>
#include <string>

using namespace nxwm;

TEST(WindowManager, AMovieDeepInFoldersOpensInAPlayerOfItsSizeShowingItsPicture)
{
    const fs::path source = fs::path(NX_BUILD_DIR) / "MEDIA" / "MPREVIEW" / "MP01.mov";
    if (!fs::exists(source))
        GTEST_SKIP() << "the data tree's movies are not built";
    Session s("nx-wm-longmovie-");
    fs::path deep = s.Dir() / "Movies";
    for (char c : {'a', 'b', 'c', 'd'})
        deep /= std::string(60, c);
    fs::create_directories(deep);
    const std::string path = (deep / "orbit.mov").string();
    fs::copy_file(source, path);
    ASSERT_GE(path.size(), 256u);
    // The movie's size and first frame, as the movie services give them.
    RECT box{};
    std::vector<uint32_t> first;
    {
        HMOVIEFILE file = nullptr;
        HMOVIE movie = nullptr;
        ASSERT_EQ(QTOpenMovieFile(path.c_str(), &file), 0) << QTMovieRefusal();
        ASSERT_EQ(QTNewMovieFromFile(&movie, file), 0) << QTMovieRefusal();
        QTCloseMovieFile(file);
        QTGetMovieBox(movie, &box);
        first.resize(size_t(box.right - box.left) * size_t(box.bottom - box.top));
        const int decoded = QTDecodeMovieFrame(movie, 0, first.data(), first.size());
        QTDisposeMovie(movie);
        ASSERT_EQ(decoded, 0);
    }
    const int movieW = box.right - box.left, movieH = box.bottom - box.top;
    ASSERT_GT(movieW, 32);
    ASSERT_GT(movieH, 32);

    ASSERT_EQ(s.Start(), "");
    s.Key("alt+f");
    s.Key("m");
    ASSERT_TRUE(s.WaitForWindow("Open"));
    s.Settle();
    s.Type(path);
    s.Key("Return");
    // The player's title is the movie's file.
    std::optional<Window> player;
    ASSERT_TRUE(s.WaitFor(
        [&] {
            for (const Window& w : s.Windows())
                if (w.title.find("orbit.mov") != std::string::npos && w.top > 0)
                    player = w;
            return player.has_value();
        },
        milliseconds(10000 * kWaitScale)))
        << "no player came up; the program's output:\n"
        << s.Log();
    s.Settle();
    for (const Window& w : s.Windows())
        if (w.id == player->id)
            player = w;
    // The movie's picture with the controls under it, not an empty window.
    EXPECT_GE(player->client.w, movieW) << player->client;
    EXPECT_GT(player->client.h, movieH) << player->client;
    const Picture shown = s.CaptureSteady({player->client.x, player->client.y, movieW, movieH});
    ASSERT_EQ(shown.pixels.size(), size_t(movieW) * size_t(movieH));
    // The first frame, within what drawing it through the screen's surfaces may change.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12)
                return false;
        return true;
    };
    size_t same = 0;
    for (size_t i = 0; i < first.size(); ++i)
        same += near(shown.pixels[i], first[i]) ? 1 : 0;
    EXPECT_GE(same * 100, first.size() * 95) << same << " of " << first.size() << " pixels show the first frame";
    std::set<uint32_t> colours(shown.pixels.begin(), shown.pixels.end());
    EXPECT_GE(colours.size(), 16u) << "the movie's area shows " << colours.size() << " colours";
    s.Keep(shown, "long-movie-path");
}
