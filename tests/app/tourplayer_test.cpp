// The guided-tour player and macro recorder in the running program, with the data tree
// the build wrote: the sample tours play frame by frame to their end, automatic play
// waits for blocks, rewind goes back to the first frame's state, Close ends a running
// frame with its end work, a recorded macro saves with captions and opens again, and each
// sample caption is laid out whole in its box, wrapped at the box's width.
#include "document/cmdtargets.h"
#include "document/history.h"
#include "app/mainfrm.h"
#include "app/mrecorder.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "app/tourbar.h"
#include "framework/fixedproj.h"
#include "sky/sky.h"
#include "platform/doc_filedialog.h"
#include "platform/gui_internal.h"
#include "tests/support/run_blocks.h"
#include "tests/support/tour_player_fixture.h"
#include "view_fixture.h"
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& g_boxes = viewtest::RecordedBoxes();
using viewtest::RecordBox;

uint32_t g_now = 0;
uint32_t FakeClock() { return g_now += 50; }

std::string NoBlanks(std::string s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            out += c;
    return out;
}

class TourPlayer : public viewtest::TourPlayerFixture {
protected:
    void SetUp() override
    {
        StartWithNewDocument("nx_tours_");
        if (HasFatalFailure())
            return;
        NXSetMessageBoxTestHook(RecordBox);
        g_boxes.clear();
        ReplaceClock(FakeClock);
    }
    // Runs the interpreter's idle steps until the running block and motion are over.
    void RunFrame() { viewtest::RunBlocksAndMotion(100000); }
    // A tour file of its own (chosen as in a file dialog) opened in the player.
    CMRecorderWnd* OpenOwnTour(const std::string& text, const char* audio = "0")
    {
        const fs::path file = base / "own.gtr";
        std::ofstream(file, std::ios::binary) << text;
        frame->OpenTour((file.string() + ";NimboluxPlayer;" + audio + ";").c_str(), true);
        return Window();
    }
    int State(int code) { return Bar()->Tab(code)->GetState(); }
    // A sample tour of the data tree opened in the player with the parameter text that links
    // and the Home page send.
    CMRecorderWnd* OpenSample(const char* name)
    {
        const std::string params = std::string("MEDIA:Tours:") + name + ".gtr;" + name + ";0;";
        frame->SendMessage(UM_OPEN_TOUR, 0, LPARAM(params.c_str()));
        return Window();
    }
};

// The caption as the box lays it out: every character on a laid-out line, one line after
// another, none wider than the box; with the scroll bar at its end the last line shows.
void ExpectShownWhole(CEdit& box, const std::string& caption)
{
    NXWindowHandle* w = NXWin(box.m_hWnd);
    auto* pe = w ? dynamic_cast<QPlainTextEdit*>(w->widget) : nullptr;
    ASSERT_NE(pe, nullptr);
    ASSERT_EQ(pe->toPlainText().toStdString(), caption);
    const double room = pe->viewport()->width() - 2 * pe->document()->documentMargin();
    int lines = 0;
    for (QTextBlock b = pe->document()->firstBlock(); b.isValid(); b = b.next()) {
        pe->document()->documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        int next = 0;
        for (int i = 0; i < layout->lineCount(); ++i, ++lines) {
            const QTextLine line = layout->lineAt(i);
            EXPECT_EQ(line.textStart(), next) << "line " << lines;
            next = line.textStart() + line.textLength();
            EXPECT_LE(line.naturalTextWidth(), room)
                << "line " << lines << ": " << b.text().mid(line.textStart(), line.textLength()).toStdString();
        }
        EXPECT_EQ(next, b.length() - 1) << "characters left off the layout";
    }
    EXPECT_EQ(box.GetLineCount(), lines);
    QScrollBar* bar = pe->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTextCursor end(pe->document());
    end.movePosition(QTextCursor::End);
    const QRect last = pe->cursorRect(end);
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), pe->viewport()->height());
    bar->setValue(0);
}

}  // namespace

TEST(TourText, CaptionsParametersAndFrames)
{
    struct CaptionRow {
        const char* frame;
        int found;
        const char* caption;
        const char* rest;
    };
    const CaptionRow captions[] = {
        {"{\n\"Look up\"\nPLAY TIME FORWARD 5;\n}", 1, "Look up", "{\n\nPLAY TIME FORWARD 5;\n}"},
        {"{ \"a\"b\"c\" SET ZOOM STEP 2;}", 1, "abc", "{  SET ZOOM STEP 2;}"},  // first to last quote
        {"\"At the start\" SET ZOOM STEP 2", 0, "", "\"At the start\" SET ZOOM STEP 2"},
        {"SET ZOOM STEP 2 \"only one", -1, "", "SET ZOOM STEP 2 \"only one"},
        {"SET TIME DELAY 1 \"two\r\nlines\"", 1, "twolines", "SET TIME DELAY 1 "},
        // Two quotes together are one quote of the caption.
        {"{\r\n\"Say \"\"when\"\"\"\r\nSET ZOOM STEP 2;}", 1, "Say \"when\"", "{\r\n\r\nSET ZOOM STEP 2;}"},
        {"{ \"\"\"quoted\"\"\" }", 1, "\"quoted\"", "{  }"},
        {"{ \"a\"\"\"b\" }", 1, "a\"b", "{  }"},
        {"SET TIME DELAY 1", 0, "", "SET TIME DELAY 1"},
    };
    for (const CaptionRow& r : captions) {
        std::string frame = r.frame, caption;
        EXPECT_EQ(ExtractCaption(frame, caption), r.found) << r.frame;
        EXPECT_EQ(caption, r.caption) << r.frame;
        EXPECT_EQ(frame, r.rest) << r.frame;
    }

    // Parameters: each field to its ';', tabs as blanks; a missing ';' takes the rest;
    // fields are cut to their limits.
    std::string params = "MEDIA:Tours:Solar.gtr;The\tsolar system;1;9;";
    EXPECT_EQ(SplitTourParams(params, kTourFileMax), "MEDIA:Tours:Solar.gtr");
    EXPECT_EQ(SplitTourParams(params, kTourTitleMax), "The solar system");
    EXPECT_EQ(SplitTourParams(params, kTourAudioMax), "1");
    EXPECT_EQ(params, "9;");
    std::string shortText = "a.gtr";
    EXPECT_EQ(SplitTourParams(shortText, kTourFileMax), "a.gtr");
    EXPECT_EQ(SplitTourParams(shortText, kTourTitleMax), "");
    std::string longTitle = "x;" + std::string(400, 'T') + ";" + std::string(40, '7') + ";";
    SplitTourParams(longTitle, kTourFileMax);
    EXPECT_EQ(SplitTourParams(longTitle, kTourTitleMax).size(), kTourTitleMax);
    EXPECT_EQ(SplitTourParams(longTitle, kTourAudioMax).size(), kTourAudioMax);

    // Frames: blocks keep their braces, statements lose their ';'; a block closed by
    // the file's very last byte is a frame.
    const std::string tour = "{ \"one\" SET ZOOM STEP 2; }\r\n  SET TIME DELAY 1;\n{PLAY TIME FORWARD 2;}";
    const std::vector<std::string> frames = SplitFrames(tour.c_str(), tour.size() + 1);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], "{ \"one\" SET ZOOM STEP 2; }");
    EXPECT_EQ(frames[1], "SET TIME DELAY 1");
    EXPECT_EQ(frames[2], "{PLAY TIME FORWARD 2;}");
    EXPECT_TRUE(SplitFrames("  \r\n ", 6).empty());
}

TEST_F(TourPlayer, EachSampleTourPlaysFrameByFrameToItsEnd)
{
    for (const char* name : {"Solar", "Winter"}) {
        SCOPED_TRACE(name);
        g_boxes.clear();
        CMRecorderWnd* w = OpenSample(name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(frame->IsTourMode());
        EXPECT_EQ(g_TourRunning, 1);
        ASSERT_EQ(w->GetFrameCount(), 6);
        std::vector<std::string> shown = {std::string(w->GetCaptionText())};
        RunFrame();
        EXPECT_NE(g_LoadedPicture.handle, nullptr);  // frame 0 laid its picture over the sky
        while (Bar()->GetCurrentFrame() < w->GetFrameCount()) {
            ASSERT_TRUE(Click(kPlayerNext)) << Bar()->GetCurrentFrame();
            shown.push_back(std::string(w->GetCaptionText()));
            RunFrame();
        }
        ASSERT_EQ(shown.size(), 6u);
        for (const std::string& caption : shown)
            EXPECT_FALSE(caption.empty());
        EXPECT_NE(shown.back().find("Press rewind"), std::string::npos);
        // At the end only rewind can start again.
        EXPECT_EQ(State(kPlayerNext), CBitmapTab::Disabled);
        EXPECT_EQ(State(kPlayerPlay), CBitmapTab::Disabled);
        EXPECT_EQ(State(kPlayerRewind), CBitmapTab::Normal);
        EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
        w->SendMessage(WM_COMMAND, 18);  // Close
        EXPECT_EQ(frame->RecorderWindow(), nullptr);
        EXPECT_FALSE(frame->IsTourMode());
        EXPECT_EQ(g_TourRunning, 0);
        EXPECT_EQ(g_RecorderOpen, 0);
        EXPECT_EQ(g_LoadedPicture.handle, nullptr);
    }
}

TEST_F(TourPlayer, RewindReturnsToTheFirstFramesState)
{
    frame->SendMessage(UM_OPEN_TOUR, 0, LPARAM("MEDIA:Tours:Winter.gtr;Winter;0;"));
    ASSERT_NE(Window(), nullptr);
    RunFrame();
    const int32_t jd = doc->m_jd;
    const double fraction = doc->m_dayFraction;
    const double zoom = doc->m_zoom;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Click(kPlayerNext));
        RunFrame();
    }
    EXPECT_NE(doc->m_dayFraction, fraction);  // the night went on
    ASSERT_TRUE(Click(kPlayerRewind));
    RunFrame();
    EXPECT_EQ(doc->m_jd, jd);
    EXPECT_DOUBLE_EQ(doc->m_dayFraction, fraction);
    EXPECT_DOUBLE_EQ(doc->m_zoom, zoom);
    EXPECT_EQ(Bar()->GetCurrentFrame(), 1);
    EXPECT_EQ(Window()->GetCurrentFrame(), 1);
}

TEST_F(TourPlayer, CounterAndAutomaticPlayThatWaitsForBlocks)
{
    CMRecorderWnd* w = OpenOwnTour("{ \"first\" SET TIME DELAY 1; }\n"
                                   "{ \"second\" SET TIME DELAY 2; }\n"
                                   "SET ZOOM STEP 1.2 \"third\";\n"
                                   "{ \"fourth\" PLAY TIME FORWARD 3; }\n"
                                   "SET ZOOM STEP 1.1 \"fifth\";\n");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::string(w->GetCounterText()), " 1: 5");
    EXPECT_EQ(std::string(w->GetCaptionText()), "first");
    RunFrame();
    ASSERT_TRUE(Click(kPlayerNext));
    EXPECT_EQ(std::string(w->GetCounterText()), " 2 :  5");
    EXPECT_EQ(std::string(w->GetCaptionText()), "second");
    RunFrame();

    // Automatic play: a tick while a block runs does nothing; the next tick after it
    // ended plays the next frame.
    ASSERT_TRUE(Click(kPlayerPlay));
    EXPECT_EQ(g_AutoAdvance, 1);
    Bar()->AutoPlayTick();
    EXPECT_EQ(std::string(w->GetCaptionText()), "third");
    Bar()->AutoPlayTick();
    EXPECT_EQ(std::string(w->GetCaptionText()), "fourth");
    ASSERT_TRUE(IsBlockRunning());
    Bar()->AutoPlayTick();
    Bar()->AutoPlayTick();
    EXPECT_EQ(std::string(w->GetCaptionText()), "fourth");
    RunFrame();
    Bar()->AutoPlayTick();
    EXPECT_EQ(std::string(w->GetCaptionText()), "fifth");
    // The end: automatic play stops and only rewind is offered.
    Bar()->AutoPlayTick();
    EXPECT_EQ(g_AutoAdvance, 0);
    EXPECT_EQ(State(kPlayerNext), CBitmapTab::Disabled);
    EXPECT_EQ(State(kPlayerRewind), CBitmapTab::Normal);
    EXPECT_EQ(State(kPlayerStop), CBitmapTab::Selected);
}

TEST_F(TourPlayer, TheCounterHoldsItsTextWholeBesideTheProgressBar)
{
    // Counters of two digits fit the counter's own box; those of a tour of twelve thousand
    // frames take room from the progress bar.
    struct Case {
        int frames;
        const char* start;   // the counter at the start
        bool wider;          // its box wider than the 38 columns it starts with
    };
    const Case cases[] = {{5, " 1: 5", false}, {12000, " 1:12000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        std::string text;
        for (int i = 0; i < c.frames; ++i)
            text += "SET ZOOM STEP 1;\n";
        CMRecorderWnd* w = OpenOwnTour(text);
        ASSERT_NE(w, nullptr);
        for (int step = 0; step < 2; ++step) {
            SCOPED_TRACE(step ? "after rewind" : "at the start");
            if (step)
                w->SendMessage(UM_POPUP_LIST_RESULT, 0, kPlayerRewind);
            const std::string shown(w->GetCounterText());
            if (!step) {
                EXPECT_EQ(shown, c.start);
            }
            CRect counter, progress;
            w->m_counter.GetWindowRect(&counter);
            w->m_progress.GetWindowRect(&progress);
            w->ScreenToClient(&counter);
            w->ScreenToClient(&progress);
            CClientDC dc(&w->m_counter);
            CFont* old = dc.SelectObject(w->m_counter.GetFont());
            const int width = dc.GetTextExtent(shown.c_str(), int(shown.size())).cx;
            dc.SelectObject(old);
            EXPECT_GE(counter.Width(), width + 2) << "\"" << shown << "\" is " << width << " columns wide";
            EXPECT_EQ(counter.right, 561);
            EXPECT_EQ(counter.Width() > 38, c.wider);
            EXPECT_LE(progress.right, counter.left) << "the progress bar ends before the counter";
            EXPECT_GE(progress.Width(), 20);
        }
        w->DestroyWindow();
        ASSERT_EQ(Window(), nullptr);
    }
}

TEST_F(TourPlayer, CloseEndsARunningFrameWithItsEndWork)
{
    // A frame played backwards reverses the time step while its motion runs; Close in
    // the middle gives the step back, and the block's absolute mode with it.
    CMRecorderWnd* w = OpenOwnTour("SET ZOOM STEP 1.5;\n{ \"back\" PLAY TIME FORWARD 50; }\n");
    ASSERT_NE(w, nullptr);
    RunFrame();
    const double step = doc->m_timeStep;
    SetAbsoluteMode(1);
    SetReplayDirection(-1);
    w->m_curFrame = 1;
    w->PlayFrame();
    for (int i = 0; i < 5; ++i) {
        StepBlock();
        TickMotion();
    }
    ASSERT_TRUE(IsMotionActive());
    ASSERT_DOUBLE_EQ(doc->m_timeStep, -step);
    w->SendMessage(WM_COMMAND, 18);
    EXPECT_DOUBLE_EQ(doc->m_timeStep, step);
    EXPECT_EQ(IsAbsoluteMode(), 0);
    EXPECT_FALSE(IsBlockRunning());
    EXPECT_FALSE(IsMotionActive());
    EXPECT_EQ(frame->RecorderWindow(), nullptr);
    SetReplayDirection(1);
}

TEST_F(TourPlayer, OddToursAndRequests)
{
    // A second window is refused while one is open.
    CMRecorderWnd* w = OpenOwnTour("SET TIME DELAY 1;");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CreateRecorderWindow(frame, doc, view, nullptr, "MEDIA:Tours:Solar.gtr;Solar;0;", false), nullptr);
    w->SendMessage(WM_COMMAND, 18);
    ASSERT_EQ(frame->RecorderWindow(), nullptr);

    // A tour the program's content names (a link, the Home page) that cannot be played is
    // refused with one box that names it and says why; the player's own title does not let
    // content open files outside the data tree.
    const fs::path outside = base / "outside.gtr";
    std::ofstream(outside) << "SET ZOOM STEP 2;";
    const std::string longName = "MEDIA:Tours:" + std::string(300, 'a') + ".gtr";
    struct Case {
        std::string file;
        const char* why;
    } cases[] = {
        {"../../../outside.gtr", "its path leads outside the program's data."},
        {outside.string(), "there is no such file."},   // taken inside the data tree
        {"MEDIA:Tours:NoSuchTour.gtr", "there is no such file."},
        {"MEDIA:Tours", "it is a folder, not a tour."},
        {longName, "its name is 316 characters long, more than the 255 a path of the program's data may have."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        g_boxes.clear();
        frame->SendMessage(UM_OPEN_TOUR, 0, LPARAM((c.file + ";NimboluxPlayer;0;").c_str()));
        EXPECT_EQ(frame->RecorderWindow(), nullptr);
        EXPECT_EQ(g_RecorderOpen, 0);
        EXPECT_FALSE(frame->IsTourMode());
        ASSERT_EQ(g_boxes.size(), 1u);
        const std::string shown = c.file.size() > 120 ? c.file.substr(0, 120) + "..." : c.file;
        EXPECT_EQ(g_boxes[0], "Can't play " + shown + ":\n" + c.why);
    }

    // The audio flag: a check box that switches the commentary off; none for 0.
    w = OpenOwnTour("SET TIME DELAY 1;", "1");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_audioCheck.GetSafeHwnd(), nullptr);
    EXPECT_EQ(w->m_audioCheck.GetCheck(), 1);
    w->m_audioCheck.SetCheck(0);
    w->SendMessage(WM_COMMAND, 16);
    EXPECT_EQ(g_CommentaryOff, 1);
    w->SendMessage(WM_COMMAND, 18);
    w = OpenOwnTour("SET TIME DELAY 1;", "0");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_audioCheck.GetSafeHwnd(), nullptr);
    EXPECT_EQ(g_CommentaryOff, 0);
}

TEST_F(TourPlayer, ARecordedMacroSavesWithCaptionsAndOpensToTheSameStatements)
{
    frame->SendMessage(WM_COMMAND, ID_MACRO_RECORDER);
    CMRecorderWnd* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsRecorder());
    EXPECT_FALSE(frame->IsTourMode());
    CCommandHistory& h = *doc->GetHistory();
    EXPECT_EQ(State(kPlayerRecord), CBitmapTab::Normal);
    EXPECT_EQ(State(kPlayerNext), CBitmapTab::Disabled);

    // Stopping right after starting records nothing, and Save writes nothing.
    ASSERT_TRUE(Click(kPlayerRecord));
    Bar()->Tab(kPlayerStop)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(w->GetFrameCount(), 0);
    EXPECT_TRUE(w->Captions().empty());
    const fs::path macro = base / "macro.gtr";
    EXPECT_FALSE(w->SaveMacroFile(macro.c_str()));
    EXPECT_FALSE(fs::exists(macro));

    // Two changes of the view, each one group.
    Bar()->Tab(kPlayerRecord)->SetNormal();
    ASSERT_TRUE(Click(kPlayerRecord));
    EXPECT_EQ(h.m_recording, 1);
    doc->SetZoomValue(doc->GetZoomValue() * 2);
    doc->Refresh(nullptr, 0, nullptr);
    doc->SetTimeStep(0.5);
    doc->Refresh(nullptr, 0, nullptr);
    ASSERT_EQ(h.GetTop(), 2);
    ASSERT_TRUE(Click(kPlayerStop));
    EXPECT_EQ(w->GetFrameCount(), 2);
    ASSERT_EQ(w->Captions().size(), 2u);

    // A caption typed for the current group, kept whole however long.
    w->CaptionEdit().SetWindowText(std::string(300, 'c').c_str());
    w->CaptionEdit().SetModify(TRUE);
    w->StepFrame(kPlayerPrevious);
    EXPECT_EQ(w->Captions()[1], std::string(300, 'c'));
    w->Captions()[0] = "View";
    w->Captions()[1] = "Step";

    ASSERT_TRUE(w->SaveMacroFile(macro.c_str()));
    EXPECT_FALSE(w->IsRecorder());
    std::ifstream in(macro, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const std::string group0 = h.GetAt(0), group1 = h.GetAt(1);
    EXPECT_EQ(text, "{\r\n\"View\"\r\n" + group0.substr(1) + "{\r\n\"Step\"\r\n" + group1.substr(1));

    ASSERT_TRUE(w->OpenMacroFile(macro.c_str()));
    ASSERT_EQ(w->GetFrameCount(), 2);
    for (int i = 0; i < 2; ++i) {
        std::string frameText = w->GetFrames()[size_t(i)], caption;
        EXPECT_EQ(ExtractCaption(frameText, caption), 1);
        EXPECT_EQ(caption, i == 0 ? "View" : "Step");
        EXPECT_EQ(NoBlanks(frameText), NoBlanks(h.GetAt(i)));
    }
    EXPECT_EQ(std::string(w->GetCaptionText()), "View");
}

TEST_F(TourPlayer, FileOpenMovieTourPlaysTheTourTheUserChose)
{
    static std::string chosen;
    chosen = (fs::path(NX_BUILD_DIR) / "MEDIA" / "Tours" / "Solar.gtr").string();
    const NXFileDialogHook old = NXSetFileDialogHook([](CFileDialog* d) {
        d->m_strPath = chosen.c_str();
        return int(IDOK);
    });
    frame->SendMessage(WM_COMMAND, ID_FILE_OPEN_MOVIE_TOUR);
    NXSetFileDialogHook(old);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->GetFrameCount(), 6);
    EXPECT_TRUE(frame->IsTourMode());
}

TEST_F(TourPlayer, TheBarsTabsCloseUpWithoutThePreviousTab)
{
    // Tour: rewind, then stop, next and play at 23, 46 and 69; the recorder's bar puts
    // record first and is 34 pixels wider.
    frame->SendMessage(UM_OPEN_TOUR, 0, LPARAM("MEDIA:Tours:Winter.gtr;Winter;0;"));
    ASSERT_NE(Bar(), nullptr);
    auto left = [this](int code) {
        CRect r;
        Bar()->Tab(code)->GetWindowRect(&r);
        Bar()->ScreenToClient(&r);
        return r.left;
    };
    EXPECT_EQ(left(kPlayerRewind), 0);
    EXPECT_EQ(left(kPlayerStop), 23);
    EXPECT_EQ(left(kPlayerNext), 46);
    EXPECT_EQ(left(kPlayerPlay), 69);
    EXPECT_EQ(Bar()->Tab(kPlayerPrevious), nullptr);
    CRect bar;
    Bar()->GetClientRect(&bar);
    EXPECT_EQ(bar.Width(), 135);
    Window()->SendMessage(WM_COMMAND, 18);

    frame->SendMessage(WM_COMMAND, ID_MACRO_RECORDER);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(left(kPlayerRecord), 3);
    EXPECT_EQ(left(kPlayerStop), 23);
    EXPECT_EQ(left(kPlayerPlay), 69);
    Bar()->GetClientRect(&bar);
    EXPECT_EQ(bar.Width(), 135 + 34);
}

TEST_F(TourPlayer, TheSkyMakesRoomForTheTourStripAndTakesItBack)
{
    CRect client;
    view->GetClientRect(&client);
    frame->SendMessage(UM_OPEN_TOUR, 0, LPARAM("MEDIA:Tours:Winter.gtr;Winter;0;"));
    ASSERT_NE(Window(), nullptr);
    CRect sky, strip;
    view->GetSkyWnd()->GetWindowRect(&sky);
    Window()->GetWindowRect(&strip);
    EXPECT_EQ(strip.Height(), 62);
    EXPECT_EQ(strip.Width(), client.Width());
    EXPECT_EQ(sky.top, strip.bottom);
    EXPECT_EQ(sky.Height(), client.Height() - 62);
    Window()->SendMessage(WM_COMMAND, 18);
    view->GetSkyWnd()->GetWindowRect(&sky);
    EXPECT_EQ(sky.Height(), client.Height());
}

namespace {

// What the sample tours' captions name, and where it is: a star or cluster by its J2000
// place (degrees), a body by its index.
struct NamedObject {
    const char* word;
    double ra, dec;
    int body;
};
const NamedObject kNamedObjects[] = {
    {"Orion", 84.0534, -1.2019, -1},  // the middle star of the belt
    {"belt", 84.0534, -1.2019, -1},
    {"Betelgeuse", 88.7929, 7.4071, -1},
    {"Rigel", 78.6345, -8.2016, -1},
    {"Sirius", 101.2872, -16.7161, -1},
    {"Aldebaran", 68.9802, 16.5093, -1},
    {"Pleiades", 56.8712, 24.1051, -1},
    {"Sun", 0, 0, 10},
    {"Moon", 0, 0, 9},
    {"Mars", 0, 0, 3},
    {"Jupiter", 0, 0, 4},
    {"four bright moons", 0, 0, 13},  // Io; the other three are checked with it
    {"Saturn", 0, 0, 5},
};

// Words of a caption; a reader takes about three a second.
int Words(const std::string& text)
{
    std::istringstream in(text);
    int n = 0;
    for (std::string w; in >> w;)
        ++n;
    return n;
}

int DelaySeconds(const std::string& frameText)
{
    int seconds = 0;
    for (size_t at = frameText.find("DELAY"); at != std::string::npos; at = frameText.find("DELAY", at + 5))
        seconds += std::atoi(frameText.c_str() + at + 5);
    return seconds;
}

}  // namespace

TEST_F(TourPlayer, EverySampleFrameShowsWhatItsCaptionNamesLongEnoughToReadIt)
{
    for (const char* name : {"Solar", "Winter"}) {
        SCOPED_TRACE(name);
        CMRecorderWnd* w = OpenSample(name);
        ASSERT_NE(w, nullptr);
        for (int k = 0; k < w->GetFrameCount(); ++k) {
            if (k > 0) {
                ASSERT_TRUE(Click(kPlayerNext)) << k;
            }
            const std::string caption(w->GetCaptionText());
            SCOPED_TRACE(caption);
            // As the program's idle passes run it: the block goes on once a motion is over.
            for (int i = 0; i < 100000 && (IsBlockRunning() || IsMotionActive()); ++i)
                if (!TickMotion())
                    StepBlock();
            view->OnUpdate(nullptr, 0, nullptr);  // the frame's picture and its bodies
            EXPECT_GE(DelaySeconds(w->GetFrames()[size_t(k)]), Words(caption) / 3) << "frame " << k;
            const SkyViewState& v = doc->m_view;
            const Matrix3 m = Matrix3FromArray(&v.m_viewMatrix[0][0]);
            const int margin = 10;
            auto inside = [&](double x, double y) {
                return x >= v.m_viewCenter[0] + margin && x < v.m_screenSize[0] - margin &&
                       y >= v.m_viewCenter[1] + margin && y < v.m_screenSize[1] - margin;
            };
            for (const NamedObject& o : kNamedObjects) {
                if (caption.find(o.word) == std::string::npos)
                    continue;
                if (o.body < 0) {
                    const double a = o.ra * M_PI / 180, d = o.dec * M_PI / 180;
                    Vector3 u{std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
                    ProjPointD at{0, 0};
                    EXPECT_TRUE(ProjectDirection(u, m, v, at) && inside(at.x, at.y))
                        << o.word << " in frame " << k << " at " << at.x << ", " << at.y;
                    continue;
                }
                // The moons of Jupiter go with the first of them.
                const int last = o.body == 13 ? 16 : o.body;
                for (int b = o.body; b <= last; ++b) {
                    bool seen = false;
                    for (const SkyItem& item : view->GetHitList())
                        if (item.m_type == OBJ_BODY && item.m_index == b)
                            seen = item.m_visible && inside(item.m_x, item.m_y);
                    EXPECT_TRUE(seen) << o.word << " (body " << b << ") in frame " << k;
                }
            }
        }
        w->SendMessage(WM_COMMAND, 18);  // Close
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
    }
}

// File > Open Movie / Tour with a tour whose name holds a ';' (alone, or in an entity such
// as "&amp;"): the tour's parameter text ends its fields with ';' and cannot carry such a
// name, so the file is refused, named, with that reason. A name without one opens.
TEST_F(TourPlayer, ATourWhoseNameHoldsASemicolonIsRefusedWithTheReason)
{
    static std::string chosen;
    const NXFileDialogHook old = NXSetFileDialogHook([](CFileDialog* d) {
        d->m_strPath = chosen.c_str();
        return int(IDOK);
    });
    for (const char* name : {"Sun;Moon.gtr", "Sun &amp; Moon.gtr"}) {
        SCOPED_TRACE(name);
        const fs::path file = base / name;
        std::ofstream(file, std::ios::binary) << "SET ZOOM STEP 2;\n";
        chosen = file.string();
        g_boxes.clear();
        frame->SendMessage(WM_COMMAND, ID_FILE_OPEN_MOVIE_TOUR);
        EXPECT_EQ(Window(), nullptr);
        EXPECT_EQ(g_boxes.size(), 1u);
        const std::string box = g_boxes.empty() ? std::string() : g_boxes.front();
        EXPECT_NE(box.find(file.string()), std::string::npos) << box;
        EXPECT_NE(box.find("holds a ';'"), std::string::npos) << box;
    }
    const fs::path plain = base / "Sun and Moon.gtr";
    std::ofstream(plain, std::ios::binary) << "SET ZOOM STEP 2;\n";
    chosen = plain.string();
    g_boxes.clear();
    frame->SendMessage(WM_COMMAND, ID_FILE_OPEN_MOVIE_TOUR);
    NXSetFileDialogHook(old);
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->GetFrameCount(), 1);
}

TEST_F(TourPlayer, EachSampleCaptionIsShownWholeInTheBox)
{
    size_t wrapped = 0;
    for (const char* name : {"Solar", "Winter"}) {
        SCOPED_TRACE(name);
        CMRecorderWnd* w = OpenSample(name);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->IsWindowVisible());
        for (int k = 0; k < w->GetFrameCount(); ++k) {
            if (k > 0) {
                RunFrame();
                ASSERT_TRUE(Click(kPlayerNext)) << k;
            }
            NXPumpMessages(2);
            const std::string caption(w->GetCaptionText());
            SCOPED_TRACE(caption);
            ASSERT_FALSE(caption.empty());
            ExpectShownWhole(w->CaptionEdit(), caption);
            wrapped += w->CaptionEdit().GetLineCount() > 1;
        }
        w->SendMessage(WM_COMMAND, 18);  // Close
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
    }
    // The samples' longer captions take more than one line.
    EXPECT_GT(wrapped, 0u);
}

// A frame stops at its first error: one message, the bar given back, and automatic play
// waits for the user instead of going on to the next frame.
TEST_F(TourPlayer, AFrameThatFailsStopsThereWithOneMessage)
{
    std::string unknown = "{ \"Unknown\"\n";
    for (int i = 0; i < 5000; ++i)
        unknown += "BOGUS;\n";
    unknown += "}\n";
    const std::string outOfRange = "{ \"Out of range\"\nSET TIME VALUE 1e308 1e308;\nSET ZOOM VALUE 1e308;\n"
                                   "SET DIRECTION VALUE nan inf;\nPLAY TIME FORWARD 2147483647;\n"
                                   "SET TIME DELAY 2147483647;\n}\n";
    // Steps of a million days past the end of the calendar: the first one out gives the
    // message.
    const std::string pastTheEnd = "{ \"Past the end\"\nPLAY TIME FORWARD 2147483647;\n}\n";
    for (const std::string& failing : {outOfRange, unknown, pastTheEnd}) {
        SCOPED_TRACE(failing.substr(0, 30));
        CMRecorderWnd* w = OpenOwnTour("{ \"Start\" SET ZOOM STEP 1.0;\n}\n" + failing + "{ \"Next\" SET ZOOM STEP 1.0;\n}\n");
        ASSERT_NE(w, nullptr);
        RunFrame();
        const double step = doc->GetZoomStep();
        if (failing == pastTheEnd)
            doc->SetTimeStep(1000000.0);
        g_boxes.clear();
        ASSERT_TRUE(Click(kPlayerPlay));
        Bar()->AutoPlayTick();
        EXPECT_EQ(std::string(w->GetCaptionText()), failing.substr(3, failing.find('"', 3) - 3));
        RunFrame();
        EXPECT_FALSE(IsBlockRunning());
        EXPECT_FALSE(IsMotionActive());
        EXPECT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_AutoAdvance, 0);
        // The timer's later ticks play nothing more.
        for (int i = 0; i < 5; ++i)
            Bar()->AutoPlayTick();
        EXPECT_DOUBLE_EQ(doc->GetZoomStep(), step);
        EXPECT_EQ(State(kPlayerNext), CBitmapTab::Normal);
        EXPECT_EQ(State(kPlayerPlay), CBitmapTab::Normal);
        EXPECT_EQ(State(kPlayerStop), CBitmapTab::Selected);
        // The user goes on by hand.
        ASSERT_TRUE(Click(kPlayerNext));
        RunFrame();
        EXPECT_DOUBLE_EQ(doc->GetZoomStep(), step + 1.0);
        EXPECT_EQ(g_boxes.size(), 1u);
        w->SendMessage(WM_COMMAND, 18);
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
    }
}

namespace {

// Types text into an edit box as the keyboard does: key presses on its widget.
void Type(CEdit& box, const std::string& text)
{
    NXWindowHandle* w = NXWin(box.m_hWnd);
    QWidget* widget = w ? w->widget : nullptr;
    ASSERT_NE(widget, nullptr);
    widget->setFocus();
    for (char c : text) {
        const QString s(QChar::fromLatin1(c));
        const int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : c == ' ' ? Qt::Key_Space : int(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, s);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, s);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

}  // namespace

// A caption typed in the recorder's box reaches the saved file with the group that was
// current while it was typed, though neither next nor previous was pressed.
TEST_F(TourPlayer, ACaptionTypedInTheRecorderIsSavedWithItsGroup)
{
    enum When { BeforeTheFirstChange, AfterTheFirstChange, AfterTheSecondChange, AfterStop };
    struct Case {
        When when;
        int group;   // the group the caption is saved with
    } cases[] = {{BeforeTheFirstChange, 0}, {AfterTheFirstChange, 0}, {AfterTheSecondChange, 1}, {AfterStop, 1}};
    static std::string chosen;
    const NXFileDialogHook old = NXSetFileDialogHook([](CFileDialog* d) {
        d->m_strPath = chosen.c_str();
        return int(IDOK);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        frame->SendMessage(WM_COMMAND, ID_MACRO_RECORDER);
        CMRecorderWnd* w = Window();
        ASSERT_NE(w, nullptr);
        CCommandHistory& h = *doc->GetHistory();
        ASSERT_TRUE(Click(kPlayerRecord));
        if (c.when == BeforeTheFirstChange)
            Type(w->CaptionEdit(), "Jupiter rises");
        doc->SetZoomValue(doc->GetZoomValue() * 2);
        doc->Refresh(nullptr, 0, nullptr);
        if (c.when == AfterTheFirstChange)
            Type(w->CaptionEdit(), "Jupiter rises");
        doc->SetTimeStep(0.5 + int(c.when));
        doc->Refresh(nullptr, 0, nullptr);
        if (c.when == AfterTheSecondChange)
            Type(w->CaptionEdit(), "Jupiter rises");
        ASSERT_EQ(h.GetTop(), 2);
        ASSERT_TRUE(Click(kPlayerStop));
        if (c.when == AfterStop)
            Type(w->CaptionEdit(), "Jupiter rises");
        EXPECT_EQ(std::string(w->GetCaptionText()), "Jupiter rises");

        chosen = (base / ("typed" + std::to_string(int(c.when)) + ".gtr")).string();
        w->SendMessage(WM_COMMAND, 11);   // Save
        std::ifstream in(chosen, std::ios::binary);
        ASSERT_TRUE(in.good()) << "Save wrote no file";
        std::stringstream all;
        all << in.rdbuf();
        const std::string group0 = h.GetAt(0), group1 = h.GetAt(1);
        const std::string captioned = "{\r\n\"Jupiter rises\"\r\n";
        EXPECT_EQ(all.str(), c.group == 0 ? captioned + group0.substr(1) + group1
                                          : group0 + captioned + group1.substr(1));
        w->DestroyWindow();
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
    }
    NXSetFileDialogHook(old);
}
