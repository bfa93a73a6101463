// The movie recorder in the running program: opened with Tools > Movie Recorder, driven
// by its buttons; the movies it writes are read back through the movie services.
#include "document/framelink.h"
#include "document/mediapaths.h"
#include "app/nx3view.h"
#include "framework/raster.h"
#include "framework/skyutil.h"
#include "media/recorder/movieoptions.h"
#include "media/recorder/movierecorder.h"
#include "panels/panelmanager.h"
#include "panels/panelwnd.h"
#include "platform/core_atomicfile.h"
#include "platform/doc_filedialog.h"
#include "platform/qtmovie.h"
#include "platform/vfw.h"
#include "tests/app/view_fixture.h"
#include "tests/support/after_init.h"
#include "tests/support/gui_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string& MoviePath()
{
    static std::string path;
    return path;
}

int& FileDialogs()
{
    static int count = 0;
    return count;
}

std::string& InitialDir()
{
    static std::string dir;
    return dir;
}

int AnswerFileDialog(CFileDialog* dialog)
{
    ++FileDialogs();
    InitialDir() = (const char*)dialog->m_strInitialDir;
    if (MoviePath().empty())
        return IDCANCEL;
    dialog->m_strPath = MoviePath().c_str();
    return IDOK;
}

std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

int RecordBox(LPCSTR text, LPCSTR, UINT)
{
    Boxes().push_back(text ? text : "");
    return IDOK;
}

std::string Text(CWnd& d, int id)
{
    char text[64] = "";
    d.GetDlgItemText(id, text, sizeof text);
    return text;
}

bool Enabled(CWnd& d, int id)
{
    CWnd* w = d.GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

void Click(CWnd& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

struct Movie {
    int frames = 0, width = 0, height = 0;
    std::vector<std::vector<uint32_t>> pixels;  // 0xRRGGBB, rows top to bottom
};

Movie ReadMovie(const std::string& path)
{
    Movie m;
    HMOVIEFILE file = nullptr;
    HMOVIE movie = nullptr;
    if (QTOpenMovieFile(path.c_str(), &file) != 0)
        return m;
    if (QTNewMovieFromFile(&movie, file) == 0) {
        RECT box;
        QTGetMovieBox(movie, &box);
        m.width = box.right - box.left;
        m.height = box.bottom - box.top;
        m.frames = QTGetMovieFrameCount(movie);
        const int32_t scale = QTGetMovieTimeScale(movie);
        for (int k = 0; k < m.frames; ++k) {
            std::vector<uint32_t> pixels(size_t(m.width) * m.height);
            QTDecodeMovieFrame(movie, scale * k / 10 + scale / 20, pixels.data(), pixels.size());
            m.pixels.push_back(std::move(pixels));
        }
        QTDisposeMovie(movie);
    }
    QTCloseMovieFile(file);
    return m;
}

bool IsTextColour(uint32_t rgb)
{
    const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return r > 230 && g > 180 && g < 230 && b < 40;
}

class MovieRecorderTest : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_recorder_", d);
        NXSetMessageBoxTestHook(RecordBox);
        Boxes().clear();
        FileDialogs() = 0;
        MoviePath() = (base / "movie.avi").string();
        m_oldFileHook = NXSetFileDialogHook(AnswerFileDialog);
        // Uncompressed frames, so that the movie holds the view's pixels exactly.
        g_AviCompressOptions.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
        NXSetCompressorChooserHook([](NXCompressorChoice* c) {
            c->handler = mmioFOURCC('D', 'I', 'B', ' ');
            return IDOK;
        });
        FillScreenAndSetTime(2451545.0);
        doc->Refresh(nullptr, 0, nullptr);
    }
    void TearDown() override
    {
        NXSetFileDialogHook(m_oldFileHook);
        NXSetCompressorChooserHook(nullptr);
        SetAfterInit<CMovieOptionsDialog>(nullptr);
        DataTreeFixture::TearDown();
    }
    CMovieRecorderDialog* Open(const RECT& rect)
    {
        doc->SetCaptureRect(rect);
        view->SendMessage(WM_COMMAND, ID_TOOLS_MOVIE_RECORDER, 0);
        return dynamic_cast<CMovieRecorderDialog*>(view->GetMovieRecorder());
    }
    CSize SkySize()
    {
        CRect client;
        view->GetSkyWnd()->GetClientRect(&client);
        return client.Size();
    }
    // One rendered view frame.
    void Frame() { view->OnUpdate(nullptr, 0, nullptr); }
    NXFileDialogHook m_oldFileHook = nullptr;
};

}  // namespace

TEST_F(MovieRecorderTest, RecordsTheRectangleOfEachRenderedFrameAndStopFinishesTheMovie)
{
    const CSize sky = SkySize();
    const int left = sky.cx / 2 - 90, top = sky.cy / 2 - 60;
    CMovieRecorderDialog* r = Open({left, top, left + 181, top + 122});
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->GetSafeHwnd());
    EXPECT_EQ(FileDialogs(), 1);  // the movie file is chosen as the recorder opens
    EXPECT_EQ(Text(*r, 1014), "181 x 122");
    char position[32];
    std::snprintf(position, sizeof position, "%03d x %03d", left, top);
    EXPECT_EQ(Text(*r, 1031), position);
    EXPECT_TRUE(Enabled(*r, 32780));
    EXPECT_FALSE(Enabled(*r, 32783));
    doc->GetInfoLineOptions()->infoInFrame = 0;

    Click(*r, 32780);
    ASSERT_TRUE(r->IsRecording());
    EXPECT_FALSE(Enabled(*r, 32780));
    EXPECT_FALSE(Enabled(*r, 1002));
    EXPECT_TRUE(Enabled(*r, 32783));
    std::vector<std::vector<uint32_t>> expected;
    for (int k = 0; k < 12; ++k) {
        // A rendered frame with a pattern of its own over the sky, then the recorder's
        // end-of-update hook, as the view calls it.
        view->RenderSky();
        RasterInfo info;
        ASSERT_TRUE(view->GetSurface().Lock(0, info));
        ASSERT_EQ(info.format, PixelFormat::Rgb565);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x) {
                const uint16_t v = uint16_t(((x + 3 * y + 7 * k) % 32) << 11 | ((x * y / 16 + k) % 64) << 5 | (k * 2 % 32));
                std::memcpy(info.pixels + ptrdiff_t(y) * info.pitch + 2 * x, &v, 2);
                if (y >= top && y < top + 120 && x >= left && x < left + 180)
                    pixels.push_back((uint32_t((v >> 11) << 3) << 16) | (uint32_t(((v >> 5) & 63) << 2) << 8) |
                                     uint32_t((v & 31) << 3));
            }
        view->GetSurface().Unlock();
        r->OnViewFrame();
        expected.push_back(pixels);
    }
    EXPECT_EQ(r->GetFramesWritten(), 12);
    EXPECT_EQ(Text(*r, 1013), "00012");
    EXPECT_EQ(Text(*r, 1012), "00001");  // whole seconds of movie time at 10 frames a second

    // Paused, frames are not written; One frame writes one.
    Click(*r, 32781);
    Frame();
    EXPECT_EQ(r->GetFramesWritten(), 12);
    Click(*r, 32781);

    Click(*r, 32783);
    EXPECT_FALSE(r->IsRecording());
    EXPECT_TRUE(Enabled(*r, 32780));
    EXPECT_EQ(Text(*r, 1013), "00000");
    const Movie m = ReadMovie(MoviePath());
    ASSERT_EQ(m.frames, 12);
    EXPECT_EQ(m.width, 180);
    EXPECT_EQ(m.height, 120);
    for (int k = 0; k < 12; ++k) {
        int differing = 0;
        for (size_t i = 0; i < expected[k].size(); ++i) {
            const uint32_t a = expected[k][i], b = m.pixels[k][i];
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 8) {
                    ++differing;
                    break;
                }
        }
        EXPECT_EQ(differing, 0) << "frame " << k;
    }
}

TEST_F(MovieRecorderTest, StoppingBeforeAnyFrameLeavesNoFileAndTheNextRecordAsksAgain)
{
    CMovieRecorderDialog* r = Open({10, 10, 210, 160});
    ASSERT_NE(r, nullptr);
    Click(*r, 32780);
    ASSERT_TRUE(r->IsRecording());
    Click(*r, 32783);
    EXPECT_FALSE(fs::exists(MoviePath()));
    EXPECT_EQ(FileDialogs(), 1);
    // The sky was not drawn while recording: the user is told that nothing was recorded.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Nothing was recorded", 0), 0u) << Boxes()[0];
    MoviePath() = (base / "second.avi").string();
    Click(*r, 32780);
    EXPECT_EQ(FileDialogs(), 2);
    ASSERT_TRUE(r->IsRecording());
    // One frame writes the view at once, paused or not.
    Click(*r, 32781);
    Click(*r, 32782);
    EXPECT_EQ(r->GetFramesWritten(), 1);
    Click(*r, 32783);
    EXPECT_EQ(ReadMovie(MoviePath()).frames, 1);
    EXPECT_EQ(Boxes().size(), 1u) << "a movie was written";

    // A cancelled file dialog on Record leaves the recorder idle and open, and says nothing.
    MoviePath().clear();
    Click(*r, 32780);
    EXPECT_FALSE(r->IsRecording());
    EXPECT_TRUE(r->GetSafeHwnd());
    EXPECT_EQ(Boxes().size(), 1u);

    // Closing the recorder while it records without a frame says so too.
    MoviePath() = (base / "third.avi").string();
    Click(*r, 32780);
    ASSERT_TRUE(r->IsRecording());
    Click(*r, IDOK);
    NXPumpMessages(10);
    EXPECT_FALSE(fs::exists(MoviePath()));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].rfind("Nothing was recorded", 0), 0u) << Boxes()[1];
}

// A movie of the chosen name stays as it was until a new one is finished: a recording
// stopped before its first frame leaves it, a finished one replaces it, and no temporary
// file is left beside it.
TEST_F(MovieRecorderTest, SaveAsStartsInTheLastMoviesFolderUnlessThatIsTheProgramsData)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string user = std::string(home) + "/";
    const fs::path own = base / "movies";
    fs::create_directories(own);
    ASSERT_TRUE(fs::is_directory(ResolveMediaPath("MEDIA:Tours")));
    const struct {
        std::string remembered;  // a file whose folder was the last movie's; empty: none
        std::string start;
    } cases[] = {
        {"", user},
        {ResolveMediaPath("MEDIA:Tours") + std::string("/Tour.gtr"), user},
        {(own / "last.avi").string(), own.string() + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered);
        ::WritePrivateProfileString("Nimbolux 3", "MOVIE", nullptr, "TOLVAR.INI");
        if (!c.remembered.empty())
            SetMovieFolder(c.remembered.c_str());
        CMovieRecorderDialog* r = Open({10, 10, 110, 110});
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(InitialDir(), c.start);
        Click(*r, IDOK);
        NXPumpMessages(10);
    }
}

TEST_F(MovieRecorderTest, TheRecorderOpensOverTheSkyClearOfThePanels)
{
    // The panels as they first come: one column over the sky's left edge; then with none.
    PanelManager* panels = frame->GetPanelManager();
    ASSERT_NE(panels, nullptr);
    for (const int alignment : {2, kHiddenPanelsMode}) {
        SCOPED_TRACE(alignment);
        PanelLayoutState layout;
        panels->GetLayoutState(layout);
        layout.m_alignment = alignment;
        panels->SetLayoutState(layout);
        NXPumpMessages(10);
        CMovieRecorderDialog* r = Open({10, 10, 110, 110});
        ASSERT_NE(r, nullptr);
        CRect window, sky;
        r->GetWindowRect(&window);
        view->GetSkyWnd()->GetWindowRect(&sky);
        EXPECT_EQ(window.top, sky.top);
        EXPECT_GE(window.left, sky.left);
        EXPECT_LE(window.right, sky.right);
        int panelsShown = 0;
        for (PanelColumnWnd* column : {panels->GetSingleColumn(), panels->GetColumnA(), panels->GetColumnB()}) {
            if (!column || !column->GetSafeHwnd() || !column->IsWindowVisible())
                continue;
            for (PanelWnd* panel : column->GetPanels()) {
                if (!panel || !panel->GetSafeHwnd() || !panel->IsWindowVisible())
                    continue;
                CRect place, overlap;
                panel->GetWindowRect(&place);
                EXPECT_FALSE(overlap.IntersectRect(&window, &place)) << "a panel at " << place.left << ", " << place.top;
                ++panelsShown;
            }
        }
        EXPECT_EQ(panelsShown > 0, alignment == 2);
        if (alignment == kHiddenPanelsMode) {
            EXPECT_EQ(window.TopLeft(), sky.TopLeft());
        }
        Click(*r, IDOK);
        NXPumpMessages(10);
    }
}

TEST_F(MovieRecorderTest, AnOldMovieIsReplacedOnlyByAFinishedRecording)
{
    const std::string old = "an older movie";
    auto writeOld = [&] { std::ofstream(MoviePath(), std::ios::binary) << old; };
    auto read = [&] {
        std::ifstream in(MoviePath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    writeOld();
    CMovieRecorderDialog* r = Open({10, 10, 210, 160});
    ASSERT_NE(r, nullptr);
    Click(*r, 32780);
    ASSERT_TRUE(r->IsRecording());
    EXPECT_EQ(read(), old) << "the old movie stays while the new one is recorded";
    Click(*r, 32783);
    EXPECT_EQ(read(), old);
    EXPECT_EQ(Boxes().size(), 1u) << "nothing was recorded, and the user is told";
    Boxes().clear();
    Click(*r, 32780);
    Click(*r, 32782);
    EXPECT_EQ(read(), old);
    Click(*r, 32783);
    EXPECT_EQ(ReadMovie(MoviePath()).frames, 1);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(MoviePath()).parent_path()))
        files += entry.path().extension() == ".avi" || entry.path().filename().string().rfind(".recording-", 0) == 0;
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(Boxes().empty());
}

namespace {

// A recording of a movie in a process of its own: it makes its frames' file as the recorder
// makes it and holds it until the process is killed, which leaves the file behind as a
// program killed while it records leaves it.
class OtherRecording {
public:
    explicit OtherRecording(const std::string& movie)
    {
        int hold[2], tell[2];
        if (::pipe2(hold, O_CLOEXEC) != 0)
            return;
        if (::pipe2(tell, O_CLOEXEC) != 0) {
            ::close(hold[0]);
            ::close(hold[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            std::string temp;
            if (OpenRecordingFile(movie, temp) < 0)
                temp.clear();
            if (::write(tell[1], temp.c_str(), temp.size() + 1) < 0)
                ::_exit(1);
            char c;
            while (::read(hold[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(hold[0]);
        ::close(tell[1]);
        m_hold = hold[1];
        for (char c; m_pid > 0;) {
            const ssize_t n = ::read(tell[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1 || c == 0)
                break;
            m_temp += c;
        }
        ::close(tell[0]);
    }
    ~OtherRecording() { Kill(); }
    OtherRecording(const OtherRecording&) = delete;
    OtherRecording& operator=(const OtherRecording&) = delete;
    // The path of the file it records into; empty when it could not make one.
    const std::string& Temp() const { return m_temp; }
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        m_pid = -1;
        if (m_hold >= 0)
            ::close(m_hold);
        m_hold = -1;
    }

private:
    pid_t m_pid = -1;
    int m_hold = -1;
    std::string m_temp;
};

}  // namespace

// A recording killed before its end leaves its frames' file beside the movie: the next
// recording in that folder removes it, for that movie or another. A file that a recording
// running in another process still writes stays, and so does a file of the user's own that
// is only named alike; the finished movie carries no mark of a recording.
TEST_F(MovieRecorderTest, ARecordingRemovesWhatAKilledRecordingLeftButNotAFileStillBeingWritten)
{
    {
        const fs::path probe = base / "probe";
        std::ofstream(probe) << "";
        const bool marked = ::setxattr(probe.c_str(), "user.nimbolux.probe", "1", 1, 0) == 0;
        fs::remove(probe);
        if (!marked)
            GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    OtherRecording killed(MoviePath());
    ASSERT_FALSE(killed.Temp().empty());
    killed.Kill();
    ASSERT_TRUE(fs::exists(killed.Temp()));
    OtherRecording running((base / "other.avi").string());
    ASSERT_FALSE(running.Temp().empty());
    const fs::path lookalike = base / ".recording-movie.avi-user01";
    std::ofstream(lookalike) << "the user's own";
    const auto recordOneFrame = [&](CMovieRecorderDialog& r) {
        Click(r, 32780);
        ASSERT_TRUE(r.IsRecording());
        Click(r, 32782);
        Click(r, 32783);
        EXPECT_EQ(ReadMovie(MoviePath()).frames, 1);
    };

    // The recorder opens on the same movie: the killed recording's file goes.
    CMovieRecorderDialog* r = Open({10, 10, 210, 160});
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(fs::exists(killed.Temp()));
    EXPECT_TRUE(fs::exists(running.Temp()));
    EXPECT_TRUE(fs::exists(lookalike));
    recordOneFrame(*r);
    EXPECT_TRUE(fs::exists(running.Temp()));
    EXPECT_LT(::getxattr(MoviePath().c_str(), "user.nimbolux.unfinished-recording", nullptr, 0), 0);

    // The other recording killed in its turn: a recording of a third movie in the folder
    // removes its file.
    running.Kill();
    ASSERT_TRUE(fs::exists(running.Temp()));
    MoviePath() = (base / "third.avi").string();
    recordOneFrame(*r);
    EXPECT_FALSE(fs::exists(running.Temp()));
    std::vector<std::string> recordings;
    for (const auto& entry : fs::directory_iterator(base))
        if (entry.path().filename().string().rfind(".recording-", 0) == 0)
            recordings.push_back(entry.path().filename().string());
    EXPECT_EQ(recordings, std::vector<std::string>{lookalike.filename().string()});
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

namespace {

// The descriptors this process holds.
size_t OpenDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// The names in the folder that begin as a recording's file.
std::vector<std::string> RecordingFiles(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".recording-", 0) == 0)
            found.push_back(entry.path().filename().string());
    return found;
}

}  // namespace

// A recording killed at the moment its frames' file gets its name leaves a file that the
// next recording in that folder removes: the file is held and marked before it has a name
// (where the file system makes files without a name).
TEST_F(MovieRecorderTest, ARecordingKilledAsItsFileIsNamedLeavesWhatTheNextRecordingRemoves)
{
    {
        const fs::path probe = base / "probe";
        std::ofstream(probe) << "";
        const bool marked = ::setxattr(probe.c_str(), "user.nimbolux.probe", "1", 1, 0) == 0;
        fs::remove(probe);
        if (!marked)
            GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        NXSetReplaceNamedTestHook([](const std::string&) { ::raise(SIGKILL); });
        std::string temp;
        OpenRecordingFile(MoviePath(), temp);
        ::_exit(1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the recording was not killed as its file was named";
    ASSERT_EQ(RecordingFiles(base).size(), 1u);
    CMovieRecorderDialog* r = Open({10, 10, 210, 160});
    ASSERT_NE(r, nullptr);
    Click(*r, 32780);
    ASSERT_TRUE(r->IsRecording());
    Click(*r, 32782);
    Click(*r, 32783);
    EXPECT_EQ(ReadMovie(MoviePath()).frames, 1);
    EXPECT_EQ(RecordingFiles(base), std::vector<std::string>{});
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// A finished movie has the mode of every other file the program saves (0644 less the
// umask), and a recording leaves no descriptor open once it ends, however many are made.
TEST_F(MovieRecorderTest, AFinishedMovieFollowsTheUmaskAndLeavesNoDescriptorOpen)
{
    CMovieRecorderDialog* r = Open({10, 10, 210, 160});
    ASSERT_NE(r, nullptr);
    // The first recording loads the movie services' modules, which stay.
    Click(*r, 32780);
    ASSERT_TRUE(r->IsRecording());
    Click(*r, 32782);
    Click(*r, 32783);
    const size_t before = OpenDescriptors();
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(002)}) {
        SCOPED_TRACE("umask 0" + std::to_string(mask >> 3 & 7) + std::to_string(mask & 7));
        const mode_t old = ::umask(mask);
        Click(*r, 32780);
        const bool recording = r->IsRecording();
        Click(*r, 32782);
        Click(*r, 32783);
        ::umask(old);
        ASSERT_TRUE(recording);
        EXPECT_EQ(ReadMovie(MoviePath()).frames, 1);
        struct stat st {};
        ASSERT_EQ(::stat(MoviePath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u & ~mask);
        EXPECT_EQ(OpenDescriptors(), before);
    }
    EXPECT_EQ(RecordingFiles(base), std::vector<std::string>{});
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(MovieRecorderTest, OneFrameInTheIdleStateStartsRecordingWithThatFrame)
{
    CMovieRecorderDialog* r = Open({10, 10, 110, 110});
    ASSERT_NE(r, nullptr);
    Click(*r, 32782);
    EXPECT_TRUE(r->IsRecording());
    EXPECT_EQ(r->GetFramesWritten(), 1);
    Frame();
    EXPECT_EQ(r->GetFramesWritten(), 2);
}

TEST_F(MovieRecorderTest, InformationLinesStackUpwardsFromTheBottomByGroup)
{
    CMovieRecorderDialog* r = Open({0, 0, 400, 200});
    ASSERT_NE(r, nullptr);
    InfoLineOptions* o = doc->GetInfoLineOptions();
    for (int k = 0; k < 8; ++k)
        o->show[k] = k == 0 || k == 7;  // field of view and universal time
    Click(*r, 32780);
    Frame();
    o->infoInFrame = 0;
    Frame();
    Click(*r, 32783);
    const Movie m = ReadMovie(MoviePath());
    ASSERT_EQ(m.frames, 2);
    // Rows holding text in the overlay's colour.
    auto textRows = [&](int k) {
        std::vector<int> rows;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (IsTextColour(m.pixels[k][size_t(y) * m.width + x])) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    const std::vector<int> rows = textRows(0);
    ASSERT_FALSE(rows.empty());
    // Field of view at offset 10 (its text from 15 pixels above the bottom edge), universal
    // time at offset 30 (groups 0 and 2 differ): 35 pixels above it.
    const int fieldOfViewTop = m.height - 15, timeTop = m.height - 35;
    for (int y : rows)
        EXPECT_TRUE((y >= timeTop && y < timeTop + 12) || (y >= fieldOfViewTop && y < fieldOfViewTop + 12)) << y;
    EXPECT_TRUE(std::count_if(rows.begin(), rows.end(), [&](int y) { return y >= fieldOfViewTop; }) > 2);
    EXPECT_TRUE(std::count_if(rows.begin(), rows.end(), [&](int y) { return y < fieldOfViewTop; }) > 2);
    EXPECT_TRUE(textRows(1).empty());  // "Info in frame" cleared: no caption drawn
}

TEST_F(MovieRecorderTest, TheRectangleStaysInsideTheSkyAndNoSmallerThanTheGrip)
{
    const CSize sky = SkySize();
    ASSERT_GT(sky.cx, 200);
    ASSERT_GT(sky.cy, 200);
    CMovieRecorderDialog* r = Open({10, 10, sky.cx + 180, sky.cy + 160});
    ASSERT_NE(r, nullptr);
    CaptureFrame& f = r->GetCaptureFrame();
    EXPECT_EQ(CRect(f.GetRect()), CRect(10, 10, sky.cx, sky.cy));
    EXPECT_EQ(f.GetMinRect().right - f.GetMinRect().left, 34);
    EXPECT_EQ(f.GetMinRect().bottom - f.GetMinRect().top, 34);

    f.SetRect({100, 100, 200, 180});
    EXPECT_TRUE(f.Move(-50, 20));
    EXPECT_EQ(CRect(f.GetRect()), CRect(50, 120, 150, 200));
    EXPECT_EQ(Text(*r, 1031), "050 x 120");
    EXPECT_FALSE(f.Move(-51, 0));  // past the left edge
    EXPECT_EQ(CRect(f.GetRect()), CRect(50, 120, 150, 200));
    EXPECT_FALSE(f.Move(0, sky.cy));
    EXPECT_TRUE(f.Resize(-66, -46));  // down to 34 x 34
    EXPECT_EQ(CRect(f.GetRect()), CRect(50, 120, 84, 154));
    EXPECT_FALSE(f.Resize(-1, 0));
    EXPECT_FALSE(f.Resize(0, -1));
    EXPECT_FALSE(f.Resize(sky.cx, 0));

    // Sizes from the options: too small means the whole width or height, too large the
    // sky's size; the rectangle moves back inside when it would stick out.
    f.SetRect({100, 100, 200, 180});
    r->SetCaptureSize(5, 60);
    EXPECT_EQ(CRect(r->GetCaptureRect()), CRect(0, 100, sky.cx, 160));
    r->SetCaptureSize(999, 999);
    EXPECT_EQ(CRect(r->GetCaptureRect()), CRect(0, 0, std::min<int>(999, sky.cx), std::min<int>(999, sky.cy)));
    f.SetRect({sky.cx - 50, 20, sky.cx - 10, 60});
    r->SetCaptureSize(200, 100);
    EXPECT_EQ(CRect(r->GetCaptureRect()), CRect(sky.cx - 200, 20, sky.cx, 120));
    EXPECT_EQ(Text(*r, 1014), "200 x 100");
}

TEST_F(MovieRecorderTest, OptionsCancelPutsBackEveryLineChoiceAndOkAppliesSizeAndRate)
{
    CMovieRecorderDialog* r = Open({10, 10, 210, 160});
    ASSERT_NE(r, nullptr);
    const InfoLineOptions before = *doc->GetInfoLineOptions();
    SetAfterInit<CMovieOptionsDialog>([](CMovieOptionsDialog* d) {
        EXPECT_EQ(Text(*d, 1025), "010 / 010");
        EXPECT_EQ(Text(*d, 1979), "200");
        EXPECT_EQ(Text(*d, 1010), "010");
        EXPECT_EQ(Text(*d, 1978), "None");  // full frames: no compressor
        d->CheckDlgButton(1023, BST_UNCHECKED);
        Click(*d, 1023);
        d->CheckDlgButton(1015, BST_UNCHECKED);
        Click(*d, 1015);
        EXPECT_FALSE(Enabled(*d, 1016));
        Click(*d, 1026);
    });
    Click(*r, 1002);
    const InfoLineOptions* after = doc->GetInfoLineOptions();
    EXPECT_EQ(after->infoInFrame, before.infoInFrame);
    EXPECT_EQ(after->show[0], before.show[0]);

    SetAfterInit<CMovieOptionsDialog>([](CMovieOptionsDialog* d) {
        d->SetDlgItemText(1979, "300");
        d->SetDlgItemText(1008, "150");
        d->SetDlgItemText(1010, "25");
        d->CheckDlgButton(1022, BST_UNCHECKED);
        Click(*d, 1022);
        Click(*d, 1027);
    });
    Click(*r, 1002);
    EXPECT_EQ(CRect(r->GetCaptureRect()).Size(), CSize(300, 150));
    EXPECT_EQ(r->GetFrameRate(), 25);
    EXPECT_EQ(doc->GetInfoLineOptions()->show[1], 0);
}

TEST_F(MovieRecorderTest, CloseEndsTheRecorderAndTheDocumentKeepsTheRectangle)
{
    CMovieRecorderDialog* r = Open({12, 14, 212, 164});
    ASSERT_NE(r, nullptr);
    Click(*r, 32780);
    Frame();
    r->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    NXPumpMessages(10);
    EXPECT_EQ(view->GetMovieRecorder(), nullptr);
    RECT kept;
    doc->GetCaptureRect(kept);
    EXPECT_EQ(CRect(kept), CRect(12, 14, 212, 164));
    EXPECT_EQ(ReadMovie(MoviePath()).frames, 1);  // the movie is finished on close

    // Cancelling the file dialog as the recorder opens leaves no recorder.
    MoviePath().clear();
    EXPECT_EQ(Open({12, 14, 212, 164}), nullptr);
}

TEST_F(MovieRecorderTest, WithVideoOneTheFramesAreSixteenBitAndReadBack)
{
    g_AviCompressOptions.fccHandler = mmioFOURCC('M', 'S', 'V', 'C');
    CMovieRecorderDialog* r = Open({8, 8, 8 + 161, 8 + 101});
    ASSERT_NE(r, nullptr);
    Click(*r, 32780);
    Frame();
    Frame();
    Click(*r, 32783);
    const Movie m = ReadMovie(MoviePath());
    EXPECT_EQ(m.frames, 2);
    EXPECT_EQ(m.width, 160);
    EXPECT_EQ(m.height, 100);
}

namespace {

// Pixels of the sky window that differ from the sky image by more than a rounding step,
// counted inside and outside an area.
struct WindowDifference {
    int inside = 0, outside = 0;
};

WindowDifference DifferenceFromImage(CNX3View* view, const CRect& area)
{
    WindowDifference d;
    int w = 0, h = 0;
    const std::vector<DWORD> window = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    RasterInfo info;
    if (window.empty() || !view->GetSurface().Lock(0, info))
        return {-1, -1};
    for (int y = 0; y < std::min(h, int(info.height)); ++y)
        for (int x = 0; x < std::min(w, int(info.width)); ++x) {
            uint16_t v;
            std::memcpy(&v, info.pixels + ptrdiff_t(y) * info.pitch + 2 * x, 2);
            const uint32_t image = (uint32_t((v >> 11) << 3) << 16) | (uint32_t(((v >> 5) & 63) << 2) << 8) |
                                   uint32_t((v & 31) << 3);
            const uint32_t shown = window[size_t(y) * w + x];
            bool same = true;
            for (int shift : {0, 8, 16})
                same = same && std::abs(int((image >> shift) & 255) - int((shown >> shift) & 255)) <= 8;
            if (!same)
                ++(area.PtInRect(CPoint(x, y)) ? d.inside : d.outside);
        }
    view->GetSurface().Unlock();
    return d;
}

}  // namespace

TEST_F(MovieRecorderTest, TheOverlayMeasuresTheRectangleKeepsItsTextInsideAndLeavesWithTheRecorder)
{
    const CSize sky = SkySize();
    const CRect capture(sky.cx / 2 - 100, sky.cy / 2 - 100, sky.cx / 2 + 100, sky.cy / 2 + 100);
    CMovieRecorderDialog* r = Open(capture);
    ASSERT_NE(r, nullptr);

    // The field of view across the rectangle is the sky it holds: on the view's projection
    // 100 pixels from the centre lie 2 atan(100 / scale) away from it.
    CString value;
    r->FormatInfoValue(0, value);
    int across = -1, down = -1;
    ASSERT_EQ(std::sscanf(value, "%d%*[^x]x %d", &across, &down), 2) << LPCSTR(value);
    const double expected = 4 * std::atan(100 / doc->m_view.m_projectionScale) * 180 / M_PI;
    ASSERT_GT(expected, 1.5);
    EXPECT_NEAR(across, expected, 1.0) << LPCSTR(value);
    EXPECT_NEAR(down, expected, 1.0) << LPCSTR(value);
    CString whole;
    view->FormatFieldOfView(whole, sky.cx, sky.cy, TRUE);
    int wholeAcross = 0;
    std::sscanf(whole, "%d", &wholeAcross);
    EXPECT_LT(across, wholeAcross);

    // Every line shown: the long values are cut at the frame's edge, nothing is drawn
    // on the sky outside the frame and its outline.
    InfoLineOptions* o = doc->GetInfoLineOptions();
    o->infoInFrame = 1;
    for (int k = 0; k < 8; ++k)
        o->show[k] = 1;
    r->GetCaptureFrame().SetRect({capture.left, capture.top, capture.left + 120, capture.bottom});
    Frame();
    CRect outlined(capture.left, capture.top, capture.left + 120, capture.bottom);
    outlined.InflateRect(1, 1);
    const WindowDifference open = DifferenceFromImage(view, outlined);
    EXPECT_GT(open.inside, 100);  // the outline and the lines are there
    EXPECT_EQ(open.outside, 0);

    // Closed, the sky window shows the sky image again.
    r->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    NXPumpMessages(10);
    ASSERT_EQ(view->GetMovieRecorder(), nullptr);
    const WindowDifference closed = DifferenceFromImage(view, outlined);
    EXPECT_EQ(closed.inside, 0);
    EXPECT_EQ(closed.outside, 0);
}
