// The players' content in the built data tree: every lecture, the logo and the start
// screen load without an error message, their sounds decode, the sample tours speak the
// caption of every frame, and the About dialog finds its eight slides, its hot-spot map
// and a text for every area of the map.
#include "document/cmdtargets.h"
#include "document/frameservices.h"
#include "mediaobjects/cachedbitmap.h"
#include "media/players/players.h"
#include "media/players/aboutdlg.h"
#include "media/players/presentation.h"
#include "mediaobjects/wavesound.h"
#include "tests/players/players_fixture.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <tuple>

using namespace playertest;

namespace {

// Runs the players on the built data tree instead of on pictures and texts written by the test.
class Content : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // This one file stands for the whole tree. Without it the tests are skipped, not failed,
        // and their bodies do not run.
        if (!std::filesystem::exists(std::string(NX_BUILD_DIR) + "/MEDIA/About/Areas.bmp"))
            GTEST_SKIP() << "the data tree is not built";
        // The folder needs its closing slash, and a path too long for the array is cut, not
        // written past its end.
        std::snprintf(g_ProgramFolder, sizeof g_ProgramFolder, "%s/", NX_BUILD_DIR);
        InitWaveOutput();
    }
};

// A show whose Close does nothing, so that reaching its end cannot take the window away during the
// checks. The test destroys and deletes it itself.
class ClosingShow : public CPresentationDialog {
public:
    ClosingShow(const char* script) : CPresentationDialog(IDD_PRESENTATION, nullptr, script) {}

protected:
    void Close(int) override {}
};

}  // namespace

TEST_F(Content, EveryLectureOpensWithItsOptionsAndPlays)
{
    for (int n = 1; n <= 10; ++n) {
        const std::string num = std::to_string(n);
        const int rect[4] = {0, 0, 558, 416};
        // Emptied for each lecture, so that a message is reported under the right number.
        Boxes().clear();
        CWnd* w = CreateLecturePlayer(nullptr, ("Media:Lectures:Lect" + num + ":Script.txt").c_str(),
                                      ("Media:Lectures:Lect_" + num + ".txt").c_str(), "Media:Lectures:Fwm_cntr.pic",
                                      "Lecture", rect);
        ASSERT_NE(w, nullptr) << n;
        auto* lecture = dynamic_cast<CPresentationDialog*>(w);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(Boxes().empty()) << n << ": " << Boxes().front();
        EXPECT_GE(lecture->GetOptionCount(), 2) << n;
        EXPECT_TRUE(lecture->IsPlaying()) << n;
        auto* picture = dynamic_cast<CachedBitmap*>(lecture->GetCurrentItem());
        ASSERT_NE(picture, nullptr) << n;
        EXPECT_EQ(picture->GetWidth(), 400);
        // Every entry can be reached from its option.
        for (int option = 1; option <= lecture->GetOptionCount(); ++option) {
            // Options count from 1, so the last one equals the option count.
            lecture->GoToEntry(option);
            EXPECT_NE(lecture->GetCurrentItem(), nullptr) << n << "/" << option;
        }
        // Checked again, because going to the entries may have raised messages that opening the
        // lecture did not.
        EXPECT_TRUE(Boxes().empty()) << n << ": " << Boxes().front();
        w->DestroyWindow();
    }
}

TEST_F(Content, TheLogoAndTheStartScreenLoadAndTheirSoundsPlay)
{
    for (const char* script : {"Media:Start:Logo.txt", "Media:Start:Start.txt"}) {
        Boxes().clear();
        auto* show = new ClosingShow(script);
        show->SetPlayViewRect(2, 75, 480, 360);
        // Only the start screen has buttons, a progress picture and a background. They are set
        // before Create, like the view rectangle.
        if (std::string(script) == "Media:Start:Start.txt") {
            show->SetButtonScript("Media:Start:StartBut.txt", TRUE);
            show->SetProgressPicture("Media:Start:Fwm_cntr.pic", 2, 435, 464, 16);
            show->SetBackgroundImage("Media:Start:Main_11.pic", 0, 0);
        }
        ASSERT_TRUE(show->Create(IDD_PRESENTATION, nullptr));
        EXPECT_TRUE(Boxes().empty()) << script << ": " << (Boxes().empty() ? "" : Boxes().front());
        ASSERT_NE(show->GetCurrentSound(), nullptr) << script;   // both begin with a picture and a sound
        // The length is in milliseconds, so the sound must last more than a second.
        EXPECT_GT(show->GetCurrentSound()->GetLength(), 1000) << script;
        show->DestroyWindow();
        delete show;
    }
}

// Every frame of the sample tours plays one commentary: a sound of the data tree that
// the tours' wave target loads and plays, that is speech (not silence), and that ends
// within the frame's delay.
TEST_F(Content, EverySampleTourFrameSpeaksItsCaption)
{
    // The players' hooks for this test only.
    const auto saved = std::make_tuple(g_CommandServices.createWaveSound, g_CommandServices.initWaveOutput, g_CommandServices.endWaveOutput,
                                       g_FrameServices.openMovieOrTour, g_FrameServices.createLecturePlayer, g_FrameServices.startUpLogo,
                                       g_FrameServices.startUpScreen);
    // Overwrites the global hooks, so the old values have to be saved before this call.
    InstallPlayers();
    // Puts the hooks back in its destructor, because a failing ASSERT returns from the middle of
    // the test. It refers to the saved tuple, which is declared earlier and so outlives it. The
    // order in std::tie must match the order in the tuple, and a hook added to one must be added
    // to the other.
    struct Restore {
        decltype(saved)& s;
        ~Restore()
        {
            std::tie(g_CommandServices.createWaveSound, g_CommandServices.initWaveOutput, g_CommandServices.endWaveOutput, g_FrameServices.openMovieOrTour,
                     g_FrameServices.createLecturePlayer, g_FrameServices.startUpLogo, g_FrameServices.startUpScreen) = s;
        }
    } restore{saved};
    const std::regex statement("LOAD WAVE ([^;]+);");
    const std::regex delay("SET TIME DELAY ([0-9]+);");
    // Counts the frames checked. Without it a tour with no frames would pass, since the loop below
    // would not run.
    int spoken = 0;
    for (const char* tour : {"Solar", "Winter"}) {
        std::ifstream in(std::string(NX_BUILD_DIR) + "/MEDIA/Tours/" + tour + ".gtr", std::ios::binary);
        ASSERT_TRUE(in) << tour;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A frame is the text from one opening brace up to the next closing one. In "{A}{B}" the
        // first frame is "{A" and the search goes on to the brace at 3. Frames must not nest: an
        // inner brace would count as another frame.
        for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
            const std::string frame = text.substr(open, text.find('}', open) - open);
            SCOPED_TRACE(frame);
            std::smatch wave, seconds;
            ASSERT_TRUE(std::regex_search(frame, wave, statement));
            ASSERT_TRUE(std::regex_search(frame, seconds, delay));
            const std::string file = ResolveMediaPath(wave[1].str().c_str());
            ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;

            WaveSound sound;
            sound.SetPath(file.c_str());
            ASSERT_EQ(sound.Load(), kMediaOk);
            const PCMWAVEFORMAT& f = sound.GetFormat();
            // Has to hold before the bytes are read as 16-bit samples below.
            ASSERT_EQ(f.wBitsPerSample, 16);
            const auto* samples = reinterpret_cast<const int16_t*>(sound.GetSamples());
            int loudest = 0;
            // The data size is in bytes, two to a sample. Widening to int before abs keeps -32768
            // from overflowing.
            for (uint32_t i = 0; i < sound.GetDataSize() / 2; ++i)
                loudest = std::max(loudest, std::abs(int(samples[i])));
            EXPECT_GT(loudest, 3000);
            EXPECT_GT(sound.GetLength(), 1500);
            // The delay is in whole seconds and the length in milliseconds: a delay of 6 allows up
            // to 6000, that value included.
            EXPECT_LE(sound.GetLength(), std::stoi(seconds[1]) * 1000);

            // As the tour plays it: through the wave target's commentary.
            std::unique_ptr<CommentarySound> commentary(g_CommandServices.createWaveSound());
            commentary->SetPath(file.c_str());
            ASSERT_TRUE(commentary->Load());
            commentary->Play();
            EXPECT_TRUE(commentary->IsPlaying());
            // Stopped before the commentary is destroyed at the end of the round and the next
            // frame's begins.
            commentary->Stop();
            ++spoken;
        }
    }
    EXPECT_EQ(spoken, 10);
}

// The sample movies carry the spoken sound track the build made: speech, no longer than
// the pictures.
TEST_F(Content, TheSampleMoviesHaveASpokenSoundTrack)
{
    for (const char* name : {"Media:Movies:Orbit.mov", "Media:Movies:Orbit.avi"}) {
        SCOPED_TRACE(name);
        HMOVIEFILE file = nullptr;
        ASSERT_EQ(QTOpenMovieFile(ResolveMediaPath(name), &file), 0);
        HMOVIE movie = nullptr;
        ASSERT_EQ(QTNewMovieFromFile(&movie, file), 0);
        QTCloseMovieFile(file);
        PCMWAVEFORMAT format{};
        // Used only while the movie is open, and not freed here.
        const int16_t* samples = nullptr;
        size_t count = 0;
        EXPECT_EQ(QTGetMovieSound(movie, &format, &samples, &count), 0);
        int loudest = 0;
        for (size_t i = 0; i < count; ++i)
            loudest = std::max(loudest, std::abs(int(samples[i])));
        EXPECT_GT(loudest, 3000);
        // The count covers all channels, so it is divided by them first: 88200 samples in stereo
        // at 22050 a second are 2 seconds. A rate of 0 gives 0 seconds, which fails the next check
        // instead of dividing by zero.
        const double seconds =
            format.wf.nSamplesPerSec ? double(count) / format.wf.nChannels / format.wf.nSamplesPerSec : 0;
        EXPECT_GT(seconds, 1.5);
        // The duration is in time scale units, so the seconds are converted: 2 seconds at a scale
        // of 600 are 1200.
        EXPECT_LE(seconds * QTGetMovieTimeScale(movie), QTGetMovieDuration(movie));
        QTDisposeMovie(movie);
    }
}

TEST_F(Content, TheAboutDialogHasEightSlidesAndATextForEveryArea)
{
    for (int n = 0; n < 8; ++n) {
        CachedBitmap slide;
        char path[64];
        std::snprintf(path, sizeof path, "Media:About:About%d.pic", n);
        slide.SetPath(ResolveMediaPath(path));
        ASSERT_EQ(slide.Load(), kMediaOk) << n;
        EXPECT_EQ(slide.GetWidth(), 640);
        EXPECT_EQ(slide.GetHeight(), 480);
        slide.Unload();
    }
    AreaMap map;
    ASSERT_TRUE(map.Read(ResolveMediaPath("Media:About:Areas.bmp")));
    // A set, so that an area covering thousands of pixels is looked up once. The value 255 marks
    // pixels outside the areas.
    std::set<int> areas;
    for (int v : map.pixels)
        if (v != 255)
            areas.insert(v);
    // Keeps a blank map from passing, as the loop below would then check nothing.
    EXPECT_GE(areas.size(), 4u);
    for (int area : areas) {
        std::string title, text;
        ReadAreaText(ResolveMediaPath("Media:About:About.txt"), area, &title, &text);
        EXPECT_FALSE(title.empty()) << area;
        EXPECT_FALSE(text.empty()) << area;
        // The dialog opens no tip for areas above 40, so a text for one would not be shown.
        EXPECT_LE(area, 40);
    }
    // The ">>" button's place lies on the slides.
    EXPECT_GE(map.width, 606);
    EXPECT_GE(map.height, 448);
}
