// The platform's movie services over movies made by the project's own writer: what a
// movie reports, which frame each time shows, looping, and files that are no movie.
#include "tests/mediaobjects/media_fixture.h"
#include "mediaobjects/movieitem.h"
#include "platform/moviecodecs/moviecodecs.h"
#include "platform/vfw.h"
#include "tests/support/test_folder.h"

#include <fstream>
#include <iterator>

using namespace mediatest;

namespace {

std::vector<uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

HMOVIE OpenBytes(const std::vector<uint8_t>& bytes)
{
    HMOVIEFILE file = nullptr;
    if (QTOpenMovieBytes(bytes.data(), bytes.size(), &file) != 0)
        return nullptr;
    HMOVIE movie = nullptr;
    const int made = QTNewMovieFromFile(&movie, file);
    QTCloseMovieFile(file);
    return made == 0 ? movie : nullptr;
}

int FrameShownAt(HMOVIE movie, int32_t time)
{
    std::vector<uint32_t> px(size_t(kSide) * kSide);
    if (QTDecodeMovieFrame(movie, time, px.data(), px.size()) != 0)
        return -2;
    return ColourIndex(px[size_t(kSide) * kSide / 2 + kSide / 2]);
}

class MovieServices : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(MovieServices, TheMovieReportsItsSizeFramesAndDurationAndEachTimeShowsItsFrame)
{
    const std::string path = MakeMovie(GetParam());
    HMOVIEFILE file = nullptr;
    ASSERT_EQ(QTOpenMovieFile(path.c_str(), &file), 0);
    HMOVIE movie = nullptr;
    ASSERT_EQ(QTNewMovieFromFile(&movie, file), 0);
    QTCloseMovieFile(file);   // the movie stays usable
    std::filesystem::remove(path);

    RECT box{};
    QTGetMovieBox(movie, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, kSide);
    EXPECT_EQ(box.bottom, kSide);
    EXPECT_EQ(QTGetMovieFrameCount(movie), 8);
    const int32_t scale = QTGetMovieTimeScale(movie);
    ASSERT_GT(scale, 0);
    QTTimeRecord d;
    d.value = QTGetMovieDuration(movie);
    d.scale = scale;
    QTConvertTime(&d, 1000);
    EXPECT_EQ(d.value, 2000);
    EXPECT_EQ(QTGetMoviePreferredRate(movie), kQTFixedOne);

    // Frame k covers [250 k, 250 (k + 1)) ms; out of order on purpose, and back again.
    for (int ms : {1875, 0, 600, 249, 250, 1999, 1000, 125}) {
        QTTimeRecord t;
        t.value = ms;
        t.scale = 1000;
        QTConvertTime(&t, scale);
        EXPECT_EQ(FrameShownAt(movie, int32_t(t.value)), ms / 250) << ms << " ms";
    }
    EXPECT_EQ(FrameShownAt(movie, QTGetMovieDuration(movie) + 5000), 7);   // beyond: the last
    EXPECT_EQ(FrameShownAt(movie, -100), 0);
    QTDisposeMovie(movie);
}

INSTANTIATE_TEST_SUITE_P(Containers, MovieServices, ::testing::Values(".mov", ".avi"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(MovieFiles, WhatIsNoMovieIsRefused)
{
    const std::string mov = MakeMovie(".mov");
    const std::vector<uint8_t> good = Bytes(mov);
    std::filesystem::remove(mov);
    ASSERT_GT(good.size(), 200u);
    std::vector<uint8_t> garbage(4096);
    uint32_t seed = 7;
    for (uint8_t& b : garbage)
        b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    // QuickTime files keep their index at the end: cut anywhere, no movie is left.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"random bytes", garbage},
        {"a text file", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'}},
        {"the first 64 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 64)},
        {"all but the last 100 bytes", std::vector<uint8_t>(good.begin(), good.end() - 100)},
        {"half of it", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
    };
    for (const auto& c : cases) {
        HMOVIEFILE file = nullptr;
        HMOVIE movie = nullptr;
        const int opened = QTOpenMovieBytes(c.bytes.data(), c.bytes.size(), &file);
        const int made = opened == 0 ? QTNewMovieFromFile(&movie, file) : 1;
        QTCloseMovieFile(file);
        EXPECT_NE(made, 0) << c.what;
        EXPECT_EQ(movie, nullptr) << c.what;
        QTDisposeMovie(movie);
    }
    HMOVIEFILE file = reinterpret_cast<HMOVIEFILE>(1);
    EXPECT_NE(QTOpenMovieFile("/nonexistent/movie.mov", &file), 0);
    EXPECT_EQ(file, nullptr);
    EXPECT_NE(QTOpenMovieBytes(nullptr, 0, &file), 0);
}

TEST(MovieFiles, AMovieDeepInFoldersOpensAndANameTheSystemCannotTakeIsRefusedWithTheReason)
{
    const std::string root = MakeTestFolder("nx_long_movie_");
    ASSERT_FALSE(root.empty());
    // Four folders of 60 characters: the movie's name has well over 255 characters.
    std::string deep = root;
    for (char c : {'a', 'b', 'c', 'd'})
        deep += "/" + std::string(60, c);
    std::filesystem::create_directories(deep);
    const std::string path = deep + "/orbit.mov";
    std::filesystem::rename(MakeMovie(".mov"), path);
    ASSERT_GE(path.size(), 256u);
    // The longest file name the system takes.
    const std::string longest = deep + "/" + std::string(251, 'l') + ".mov";
    std::filesystem::copy_file(path, longest);
    const std::string tooLong = "The file's name is too long for this system";
    const struct {
        const char* what;
        std::string path;
        int result;
        int width;
        std::string refusal;   // how the reason begins
    } cases[] = {
        {"a movie deep in folders", path, kMediaOk, kSide, ""},
        {"a movie whose file name has exactly 255 characters", longest, kMediaOk, kSide, ""},
        {"a file name of 256 characters", deep + "/" + std::string(252, 'm') + ".mov", kMediaMovieNotOpened, 0, tooLong},
        {"a name of 5000 characters", root + "/" + std::string(4990, 'n'), kMediaMovieNotOpened, 0, tooLong},
    };
    for (const auto& c : cases) {
        QTMovie movie;
        movie.SetPath(c.path.c_str());
        EXPECT_EQ(movie.Load(), c.result) << c.what;
        EXPECT_EQ(movie.m_width, c.width) << c.what;
        EXPECT_EQ(movie.m_height, c.width) << c.what;
        EXPECT_EQ(movie.Refusal().substr(0, c.refusal.size()), c.refusal) << c.what;
    }
    std::filesystem::remove_all(root);
}

TEST(MovieFiles, AnAviCutShortPlaysWhatItHoldsOrIsRefused)
{
    const std::string avi = MakeMovie(".avi");
    const std::vector<uint8_t> good = Bytes(avi);
    std::filesystem::remove(avi);
    // An AVI's header comes first, so a cut file may keep its first frames.
    for (size_t keep : {size_t(40), good.size() / 3, good.size() / 2, good.size() - 30}) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + long(keep));
        HMOVIE movie = OpenBytes(cut);
        if (!movie)
            continue;
        EXPECT_LE(QTGetMovieFrameCount(movie), 8) << keep;
        for (int32_t t = 0; t <= QTGetMovieDuration(movie); ++t)
            EXPECT_GE(FrameShownAt(movie, t), -2);   // decodes or says so; never crashes
        QTDisposeMovie(movie);
    }
}

TEST(MovieTime, RecordsConvertBetweenScalesRoundingToNearest)
{
    const struct {
        int64_t value;
        int32_t from, to;
        int64_t expected;
    } cases[] = {
        {1000, 1000, 600, 600}, {1, 600, 1000, 2}, {2, 3, 1000, 667}, {250, 1000, 4, 1}, {-500, 1000, 12, -6},
    };
    for (const auto& c : cases) {
        QTTimeRecord t;
        t.value = c.value;
        t.scale = c.from;
        QTConvertTime(&t, c.to);
        EXPECT_EQ(t.value, c.expected) << c.value << "/" << c.from << " -> " << c.to;
        EXPECT_EQ(t.scale, c.to);
    }
    QTTimeRecord bad;
    bad.value = 5;
    QTConvertTime(&bad, 0);
    EXPECT_EQ(bad.value, 5);
    EXPECT_EQ(bad.scale, 1000);
}

// The codecs live in a module loaded on the first movie; without it, movies are refused
// through the usual failures (the players show their own messages) and the reason is
// told on the error output, never a crash. The module is looked for once a run, so the
// case runs in a program of its own.
TEST(MovieCodecsDeathTest, WithoutTheModuleMoviesAreRefusedAndTheReasonIsTold)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = MakeMovie(".avi");
    EXPECT_EXIT(
        {
            ::setenv("NX_MOVIE_CODECS", "/nonexistent/nx_moviecodecs.so", 1);
            QTMovie item;
            item.SetPath(path.c_str());
            bool ok = item.Load() == kMediaMovieNotOpened;
            // The reason, for the players' messages.
            ok = ok && item.Refusal().find("/nonexistent/nx_moviecodecs.so") != std::string::npos;
            HMOVIEFILE file = nullptr;
            ok = ok && QTOpenMovieFile(path.c_str(), &file) != 0 && file == nullptr;
            const std::vector<uint8_t> bytes = Bytes(path);
            ok = ok && QTOpenMovieBytes(bytes.data(), bytes.size(), &file) != 0 && file == nullptr;
            PAVIFILE avi = nullptr;
            const std::string out = path + ".out.avi";
            ok = ok && AVIFileOpen(&avi, out.c_str(), OF_WRITE | OF_CREATE, nullptr) == AVIERR_FILEOPEN && !avi;
            ok = ok && ICOpen(ICTYPE_VIDEO, mmioFOURCC('M', 'S', 'V', 'C'), ICMODE_QUERY) == nullptr;
            ok = ok && std::string(NXMovieCodecsError()).find("/nonexistent/nx_moviecodecs.so") != std::string::npos;
            ok = ok && !std::filesystem::exists(out);
            std::filesystem::remove(path);   // the child made a movie of its own
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "movies cannot be read or written: the movie codecs \\(nx_moviecodecs.so\\) could not be loaded");
    std::filesystem::remove(path);
}

// The test programs live apart from the module; NX_MOVIE_CODECS points them at the build's.
TEST(MovieCodecs, TheModuleIsFoundFromAProgramInAnotherFolder)
{
    const NXMovieCodecTable* codecs = NXLoadMovieCodecs();
    ASSERT_NE(codecs, nullptr) << NXMovieCodecsError();
    EXPECT_EQ(codecs->version, kNXMovieCodecsVersion);
}
