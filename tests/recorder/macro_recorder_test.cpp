// The macro recorder and the tour player in the running program, with the data tree the
// build wrote: captions typed in the recorder's box reach the saved file after their own
// group's brace however the typing and the recording interleave, a Save that cannot write
// says why and keeps the recording, Stop in a tour ends the running frame and gives the bar
// back, a tour statement that names a path outside the program's data is refused with one
// box that names it, and a tour window that cannot be made says so.
#include "app/mainfrm.h"
#include "app/mrecorder.h"
#include "app/tourbar.h"
#include "document/cmdtargets.h"
#include "document/command.h"
#include "document/history.h"
#include "document/nx3doc.h"
#include "platform/core_atomicfile.h"
#include "platform/doc_filedialog.h"
#include "res/resids.h"
#include "tests/support/run_blocks.h"
#include "tests/support/tour_player_fixture.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

uint32_t g_now = 0;
uint32_t FakeClock() { return g_now += 50; }

bool NoBlanksLeft(const std::string& s)
{
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The name the Save button's file dialog answers with.
std::string& Chosen()
{
    static std::string chosen;
    return chosen;
}

class MacroRecorder : public viewtest::TourPlayerFixture {
protected:
    void SetUp() override
    {
        StartWithNewDocument("nx_macros_");
        if (HasFatalFailure())
            return;
        NXSetMessageBoxTestHook(viewtest::RecordBox);
        Boxes().clear();
        ReplaceClock(FakeClock);
        oldDialogHook = NXSetFileDialogHook([](CFileDialog* dialog) {
            dialog->m_strPath = Chosen().c_str();
            return int(IDOK);
        });
    }
    void TearDown() override
    {
        NXSetFileDialogHook(oldDialogHook);
        g_MacroFileWriter = NXReplaceFile;
        TourPlayerFixture::TearDown();
    }
    static std::vector<std::string>& Boxes() { return viewtest::RecordedBoxes(); }
    CMRecorderWnd* OpenRecorder()
    {
        frame->SendMessage(WM_COMMAND, ID_MACRO_RECORDER);
        return Window();
    }
    // One change of the view, recorded as one group.
    void Change()
    {
        doc->SetZoomValue(doc->GetZoomValue() * 1.5);
        doc->Refresh(nullptr, 0, nullptr);
    }
    // Lets the program's own timers run for a while (the recorder looks at the history on
    // its timer), and on until `until` holds, however slowly the machine lets them run (a
    // minute at most).
    static void LetTimersRun(const std::function<bool()>& until = [] { return true; })
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 250 || (!until() && t.elapsed() < 60000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Save through the recorder's button, the file dialog answering with `file`.
    void PressSave(CMRecorderWnd* w, const fs::path& file)
    {
        Chosen() = file.string();
        w->SendMessage(WM_COMMAND, 11);
    }
    int State(int code) { return Bar()->Tab(code)->GetState(); }

    NXFileDialogHook oldDialogHook = nullptr;
};

}  // namespace

// Every caption typed in the recorder's box is saved after the brace of the group it was
// typed for, and shown with that group's frame when the file is played: the group current
// when the typing began, the first group for text typed before Record or before the first
// change, and the next group for text typed after a group whose caption was typed before
// it was made. A caption corrected after the bar stepped back to its group stays with that
// group. No caption takes another's place. Steps: 'c' a change of the view (one group); 'R'
// and 'S' the bar's Record and Stop; 'P' and 'N' a step back and forth; 'w' the program's
// timers run; a letter A-D the caption "A1 ...", "B2 ...", "C3 ..." or "D4 ..." typed over
// the box's text (Ctrl+A, then the text).
TEST_F(MacroRecorder, EachTypedCaptionIsSavedAfterItsOwnGroupsBraceAndPlaysBackWithIt)
{
    struct Case {
        const char* what;
        const char* steps;
        std::vector<std::string> captions;   // per group; empty: none
    } cases[] = {
        {"typed during two groups, none between", "RcAcBS", {"A", "B"}},
        {"the timers run between", "RcAwcwBwS", {"A", "B"}},
        {"three groups, one after Stop", "RcAwcwBcwSC", {"A", "B", "C"}},
        {"three groups, the last typed for before its change", "RcAcwBwcSC", {"A", "B", "C"}},
        {"typed before Record, after earlier changes", "cccARccS", {"A", ""}},
        {"typed before Record, the timers running", "ccAwRcwcwS", {"A", ""}},
        {"typed before Record and during the second group", "cARcwcBwS", {"A", "B"}},
        // Record, then the caption of what is about to be done, then the changes.
        {"typed right after Record, before any change", "RwAccS", {"A", ""}},
        {"typed right after Record, the timers running", "RAwcwcwS", {"A", ""}},
        // Until it is saved the recording goes on taking changes after Stop.
        {"a change after Stop, its caption typed then", "RcAcBScC", {"A", "B", "C"}},
        {"typed after Stop, then a change and its caption", "RcAcSBcC", {"A", "B", "C"}},
        {"typed after Stop, then a change with no caption", "RcAcSBcw", {"A", "B", ""}},
        // Each caption typed before the change it describes.
        {"typed before the first change, then between changes", "RAcBcS", {"A", "B"}},
        {"typed before the first change, then between changes, the timers running", "RAwcwBwcwS", {"A", "B"}},
        {"each of three typed before its change", "RAcBcCcS", {"A", "B", "C"}},
        {"typed before Record, then between changes", "cARcBcS", {"A", "B"}},
        {"typed before the first change and after the last", "RAccBS", {"A", "B"}},
        {"typed before the first change, and before Stop for a change made after it", "RAcBSc", {"A", "B"}},
        {"typed before the first change, and after Stop for a change made then", "RAcSBc", {"A", "B"}},
        {"typed before any change, the change made after Stop", "RASc", {"A"}},
        // After Stop the bar steps through the groups; a caption typed then is its group's.
        {"the first corrected after stepping back to it, then Next", "RcAcBcCSPPDN", {"D", "B", "C"}},
        {"the second corrected after stepping back to it, then Next", "RcAcBcCSPDN", {"A", "D", "C"}},
        {"the first corrected after stepping back to it, then saved", "RcAcBcCSPPD", {"D", "B", "C"}},
        {"each typed before its change, the first corrected, then Next", "RAcBcCcSPPDN", {"D", "B", "C"}},
        {"the second corrected, then back and forth", "RcAcBcCSPDPNN", {"A", "D", "C"}},
        {"each typed before its change, the last corrected after a step back and forth", "RAcBcCcSPND",
         {"A", "B", "D"}},
    };
    const std::string text[] = {"A1 caption of group one", "B2 caption of group two", "C3 caption of group three",
                                "D4 corrected caption"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMRecorderWnd* w = OpenRecorder();
        ASSERT_NE(w, nullptr);
        CCommandHistory& h = *doc->GetHistory();
        int groups = 0;
        bool recording = false;
        for (const char* s = c.steps; *s; ++s) {
            switch (*s) {
            case 'c':
                Change();
                groups += recording ? 1 : 0;
                break;
            case 'R':
                ASSERT_TRUE(Click(kPlayerRecord));
                recording = true;
                break;
            case 'S':
                ASSERT_TRUE(Click(kPlayerStop));
                recording = false;
                break;
            // The steps as the bar sends them (the recorder's bar shows no Previous tab).
            case 'P':
                w->SendMessage(UM_POPUP_LIST_RESULT, 0, LPARAM(kPlayerPrevious));
                viewtest::RunBlocksAndMotion(100000);
                break;
            case 'N':
                w->SendMessage(UM_POPUP_LIST_RESULT, 0, LPARAM(kPlayerNext));
                viewtest::RunBlocksAndMotion(100000);
                break;
            case 'w': {
                // During a recording the counter shows the group being recorded: the
                // first one before anything is recorded.
                char counter[32];
                std::snprintf(counter, sizeof counter, "%2d : %2d", std::max(groups, 1), std::max(groups, 1));
                LetTimersRun([&] { return !recording || std::string(w->GetCounterText()) == counter; });
                if (recording) {
                    EXPECT_EQ(std::string(w->GetCounterText()), counter) << "at step " << s - c.steps;
                }
                break;
            }
            default:
                TypeInto(w->CaptionEdit(), text[*s - 'A'], true);
                break;
            }
        }
        ASSERT_EQ(h.GetTop(), int(c.captions.size()));
        const fs::path file = base / "captions.gtr";
        fs::remove(file);
        PressSave(w, file);
        std::string expected;
        for (size_t i = 0; i < c.captions.size(); ++i) {
            const std::string group = h.GetAt(int(i));
            expected += c.captions[i].empty() ? group
                                              : "{\r\n\"" + text[c.captions[i][0] - 'A'] + "\"\r\n" + group.substr(1);
        }
        EXPECT_EQ(ReadAll(file), expected);
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();

        // The file played: each frame shows its own caption, in the order typed.
        ASSERT_TRUE(w->OpenMacroFile(file.c_str()));
        for (size_t i = 0; i < c.captions.size(); ++i) {
            if (i > 0) {
                ASSERT_TRUE(Click(kPlayerNext)) << "frame " << i + 1;
            }
            viewtest::RunBlocksAndMotion(100000);
            EXPECT_EQ(std::string(w->GetCaptionText()), c.captions[i].empty() ? "" : text[c.captions[i][0] - 'A'])
                << "frame " << i + 1;
        }
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
        w->DestroyWindow();
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
    }
}

// A caption with braces in it keeps its frame whole: the file reads back as one frame a
// group, the statements after the caption, and the braces are written as round brackets.
TEST_F(MacroRecorder, ACaptionWithBracesKeepsItsFrameWhole)
{
    CMRecorderWnd* w = OpenRecorder();
    ASSERT_NE(w, nullptr);
    CCommandHistory& h = *doc->GetHistory();
    ASSERT_TRUE(Click(kPlayerRecord));
    Change();
    TypeInto(w->CaptionEdit(), "a } closing and an { opening brace", true);
    Change();
    ASSERT_TRUE(Click(kPlayerStop));
    ASSERT_EQ(h.GetTop(), 2);
    const fs::path file = base / "braces.gtr";
    fs::remove(file);
    PressSave(w, file);
    const std::string saved = ReadAll(file);
    std::vector<std::string> frames = SplitFrames(saved.data(), saved.size() + 1);
    ASSERT_EQ(frames.size(), 2u) << saved;
    std::string caption;
    EXPECT_EQ(ExtractCaption(frames[0], caption), 1);
    EXPECT_EQ(caption, "a ) closing and an ( opening brace");
    // The frame keeps the group's statements after its caption.
    EXPECT_NE(frames[0].find(';'), std::string::npos) << frames[0];
    // The user was told before the file was written (and answered OK).
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("caption of change 1 is saved with its braces as round brackets"), std::string::npos)
        << Boxes()[0];
    w->DestroyWindow();
}

namespace {

// The answer the next message boxes get; their texts are recorded.
int& BoxAnswer()
{
    static int answer = IDOK;
    return answer;
}
int AnswerBox(LPCSTR text, LPCSTR, UINT)
{
    viewtest::RecordedBoxes().push_back(text ? text : "");
    return BoxAnswer();
}

// Return pressed in the box: a line break where the cursor is.
void PressReturn(CEdit& box)
{
    NXWindowHandle* w = NXWin(box.m_hWnd);
    QWidget* widget = w ? w->widget : nullptr;
    ASSERT_NE(widget, nullptr);
    widget->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString("\r"));
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// The captions of a macro file, frame by frame, as the player reads them.
std::vector<std::string> SavedCaptions(const std::string& saved)
{
    std::vector<std::string> captions;
    for (std::string frame : SplitFrames(saved.data(), saved.size() + 1)) {
        std::string caption;
        ExtractCaption(frame, caption);
        captions.push_back(caption);
    }
    return captions;
}

}  // namespace

// A caption is saved as it was typed, double quotes and all, however long a tour may hold it
// (4096 characters), and shown so when the file is played.
TEST_F(MacroRecorder, ACaptionIsSavedAsTypedQuotesAndAllAndPlaysBackSo)
{
    const std::vector<std::string> typed = {
        "He said \"look up\" and \"see\"",
        "\"quoted at both ends\"",
        std::string(300, 'l') + " past the old 255",
        "\"\"\"",
        std::string(4096, 'x'),
    };
    CMRecorderWnd* w = OpenRecorder();
    ASSERT_NE(w, nullptr);
    CCommandHistory& h = *doc->GetHistory();
    ASSERT_TRUE(Click(kPlayerRecord));
    for (const std::string& caption : typed) {
        Change();
        TypeInto(w->CaptionEdit(), caption, true);
    }
    ASSERT_TRUE(Click(kPlayerStop));
    ASSERT_EQ(h.GetTop(), int(typed.size()));
    const fs::path file = base / "quoted.gtr";
    PressSave(w, file);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(SavedCaptions(ReadAll(file)), typed);

    ASSERT_TRUE(w->OpenMacroFile(file.c_str()));
    for (size_t i = 0; i < typed.size(); ++i) {
        if (i > 0) {
            ASSERT_TRUE(Click(kPlayerNext)) << "frame " << i + 1;
        }
        viewtest::RunBlocksAndMotion(100000);
        EXPECT_EQ(std::string(w->GetCaptionText()), typed[i]) << "frame " << i + 1;
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    w->DestroyWindow();
}

// What a macro file cannot keep of a caption is said before anything is saved: a caption
// longer than 4096 characters, line breaks, braces, and a caption typed for a change that
// was then not made (typed after the last change when the first caption was typed before its
// change). Cancel saves nothing and keeps the recording, whose next change takes the waiting
// caption; OK saves what the message said.
TEST_F(MacroRecorder, WhatAFileCannotKeepOfACaptionIsSaidBeforeItIsSaved)
{
    NXSetMessageBoxTestHook(AnswerBox);
    struct Reset {
        ~Reset() { BoxAnswer() = IDOK; }
    } reset;
    CMRecorderWnd* w = OpenRecorder();
    ASSERT_NE(w, nullptr);
    CCommandHistory& h = *doc->GetHistory();
    // Each caption typed before its change; the last one after the last change.
    ASSERT_TRUE(Click(kPlayerRecord));
    TypeInto(w->CaptionEdit(), "first", true);
    Change();
    LetTimersRun();
    TypeInto(w->CaptionEdit(), "two", true);
    PressReturn(w->CaptionEdit());
    TypeInto(w->CaptionEdit(), "lines");
    Change();
    TypeInto(w->CaptionEdit(), std::string(4100, 'y'), true);
    Change();
    LetTimersRun();
    TypeInto(w->CaptionEdit(), "typed after the last change", true);
    ASSERT_TRUE(Click(kPlayerStop));
    ASSERT_EQ(h.GetTop(), 3);
    const fs::path file = base / "said.gtr";

    // Cancel: nothing saved, the recording kept whole.
    BoxAnswer() = IDCANCEL;
    PressSave(w, file);
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string said = Boxes()[0];
    for (const char* part : {"caption of change 2 is saved with its line breaks as blanks",
                             "caption of change 3 has 4100 characters, more than the 4096",
                             "\"typed after the last change\" was typed for a change that was not made"})
        EXPECT_NE(said.find(part), std::string::npos) << part << "\nnot in: " << said;
    EXPECT_EQ(said.find("change 1 "), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(w->IsRecorder());
    EXPECT_EQ(h.m_recording, 1);

    // A change made now takes the waiting caption; the rest is said again, and OK saves.
    Boxes().clear();
    Change();
    ASSERT_EQ(h.GetTop(), 4);
    BoxAnswer() = IDOK;
    PressSave(w, file);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].find("was not made"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(SavedCaptions(ReadAll(file)), (std::vector<std::string>{"first", "two lines", std::string(4096, 'y'),
                                                                       "typed after the last change"}));
    w->DestroyWindow();
}

// A caption typed after the last change, when the first was typed before its change, waits
// for a change that was not made: Save says so and, answered OK, saves the rest.
TEST_F(MacroRecorder, ACaptionTypedAfterTheLastChangeIsNotLostWithoutAWord)
{
    for (const bool timers : {false, true}) {
        SCOPED_TRACE(timers ? "the timers running" : "no timer between");
        CMRecorderWnd* w = OpenRecorder();
        ASSERT_NE(w, nullptr);
        Boxes().clear();
        ASSERT_TRUE(Click(kPlayerRecord));
        TypeInto(w->CaptionEdit(), "before the first change", true);
        Change();
        if (timers)
            LetTimersRun();
        TypeInto(w->CaptionEdit(), "after the last change", true);
        if (timers)
            LetTimersRun();
        ASSERT_TRUE(Click(kPlayerStop));
        const fs::path file = base / "last.gtr";
        fs::remove(file);
        PressSave(w, file);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find("\"after the last change\" was typed for a change that was not made"),
                  std::string::npos)
            << Boxes()[0];
        EXPECT_EQ(SavedCaptions(ReadAll(file)), std::vector<std::string>{"before the first change"});
        w->DestroyWindow();
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
    }
}

namespace {

// A reader that holds to the command language's format, as another program reading a saved
// macro would: every statement must be of a known form, an integer argument plain digits,
// and a real argument digits with a decimal point (an exponent may follow). The captions
// are left out. Returns what does not hold, one line each.
std::string StrictReaderFaults(const std::string& text)
{
    static const std::map<std::string, std::string> forms = {
        {"SET ZOOM VALUE", "r"},         {"SET ZOOM STEP", "r"},          {"SET TIME VALUE", "ir"},
        {"SET TIME STEP", "r"},          {"SET TIME UNIT", "i"},          {"SET DIRECTION VALUE", "rr"},
        {"SET DIRECTION RA_DEC", "rr"},  {"SET DIRECTION AZM_ALT", "rr"}, {"SET DIRECTION STEP", "r"},
        {"SET DIRECTION COORDSYS", "i"}, {"SET DIRECTION TYPE", "i"},     {"SET DIRECTION ACTIVITY", "i"},
        {"SET DIRECTION CENTERON", "ii"}, {"SET POSITION VALUE", "rrr"},  {"SET POSITION STEP", "r"},
        {"SET POSITION COORDSYS", "i"},  {"SET POSITION TYPE", "i"},      {"SET POSITION OWNER", "ii"},
        {"SET DISTANCE STEP", "r"},      {"SET ROLLANGLE VALUE", "i"},    {"SET ROLLANGLE STEP", "r"},
        {"SET ROLLANGLE LOCK", "i"},     {"SET ROLLANGLE REFPLANE", "i"}, {"MOVE DIRECTION LEFT", ""},
        {"MOVE DIRECTION RIGHT", ""},    {"MOVE DIRECTION UP", ""},       {"MOVE DIRECTION DOWN", ""},
    };
    static const std::regex real("-?[0-9]+\\.[0-9]+([eE][-+]?[0-9]+)?"), integer("-?[0-9]+");
    std::string faults, statement;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (quoted || c == '"' || c == '{' || c == '}')
            continue;
        if (c != ';') {
            statement += c;
            continue;
        }
        std::istringstream in(statement);
        statement.clear();
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        const std::string key = words.size() >= 3 ? words[0] + " " + words[1] + " " + words[2] : std::string();
        const auto form = forms.find(key);
        if (form == forms.end() || words.size() != 3 + form->second.size()) {
            faults += "unknown form: " + key + "\n";
            continue;
        }
        for (size_t i = 0; i < form->second.size(); ++i)
            if (!std::regex_match(words[3 + i], form->second[i] == 'r' ? real : integer))
                faults += key + ": argument " + std::to_string(i + 1) + " is '" + words[3 + i] + "'\n";
    }
    if (!NoBlanksLeft(statement))
        faults += "text after the last ';'\n";
    return faults;
}

}  // namespace

// A saved macro writes every real with its decimal point, also a whole difference such as a
// zoom 39 larger or a direction that did not change, so that a reader holding to the format
// takes it for a real; and the file played back from the same start ends exactly where the
// recording ended (seventeen significant digits).
TEST_F(MacroRecorder, ASavedMacroWritesEveryRealWithItsPointAndPlaysBackExactly)
{
    struct Change {
        const char* what;
        void (*make)(CNX3Doc&);
    } changes[] = {
        {"a zoom 39 larger", [](CNX3Doc& d) { d.SetZoomValue(d.GetZoomValue() + 39); }},
        {"a zoom by a third", [](CNX3Doc& d) { d.SetZoomValue(d.GetZoomValue() / 3); }},
        {"a time step forward (the direction unchanged)", [](CNX3Doc& d) { d.MoveTimeForward(); }},
        {"a distance step of 10 m", [](CNX3Doc& d) { d.SetDistanceStep(10 / 149597870691.0); }},
        {"a distance step of 2 au", [](CNX3Doc& d) { d.SetDistanceStep(2); }},
    };
    struct State {
        double zoom, time, distanceStep;
    };
    const auto take = [](CNX3Doc& d) {
        return State{d.GetZoomValue(), d.m_jd + d.m_dayFraction, d.GetDistanceStep()};
    };
    CMRecorderWnd* w = OpenRecorder();
    ASSERT_NE(w, nullptr);
    CCommandHistory& h = *doc->GetHistory();
    const State start = take(*doc);
    const int32_t startDay = doc->m_jd;
    const double startFraction = doc->m_dayFraction;
    ASSERT_TRUE(Click(kPlayerRecord));
    for (const Change& c : changes) {
        c.make(*doc);
        doc->Refresh(nullptr, 0, nullptr);
    }
    const State end = take(*doc);
    ASSERT_TRUE(Click(kPlayerStop));
    ASSERT_EQ(h.GetTop(), int(std::size(changes)));
    const fs::path file = base / "reals.gtr";
    PressSave(w, file);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front();
    const std::string text = ReadAll(file);
    EXPECT_EQ(StrictReaderFaults(text), "") << text;
    EXPECT_NE(text.find("SET ZOOM VALUE\t39.0;"), std::string::npos) << text;

    // Back at the start (not recorded), the file played frame by frame.
    h.m_suspended = 1;
    doc->SetZoomValue(start.zoom);
    doc->SetTimeValue(startDay, startFraction, 0);
    doc->SetDistanceStep(start.distanceStep);
    doc->Refresh(nullptr, 0, nullptr);
    h.m_suspended = 0;
    ASSERT_TRUE(w->OpenMacroFile(file.c_str()));
    viewtest::RunBlocksAndMotion(100000);
    for (size_t i = 1; i < std::size(changes); ++i) {
        ASSERT_TRUE(Click(kPlayerNext)) << changes[i].what;
        viewtest::RunBlocksAndMotion(100000);
    }
    const State played = take(*doc);
    EXPECT_DOUBLE_EQ(played.zoom, end.zoom);
    EXPECT_DOUBLE_EQ(played.time, end.time);
    EXPECT_DOUBLE_EQ(played.distanceStep, end.distanceStep);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// A Save that cannot write its file says why, as a settings file's Save does ("Disk full"
// for a full disk), writes nothing, and keeps the recording whole, so that a second Save
// to a place that can be written holds every group and caption.
TEST_F(MacroRecorder, ASaveThatCannotWriteSaysWhyAndKeepsTheRecording)
{
    static int injected = 0;
    struct Case {
        const char* what;
        int error;             // injected into the writer; 0: the real writer
        const char* folder;    // the file's folder under the test's base
        bool oldFile;          // a file of that name is there already
        const char* cause;     // %1: the file
        bool readOnly = false; // the old file is read-only
    } cases[] = {
        {"a full disk", ENOSPC, "full", false, "Disk full while accessing %1."},
        {"a full disk over an old file", ENOSPC, "full", true, "Disk full while accessing %1."},
        {"a read-only file system", EROFS, "readonly", false, "%1 is on a file system that is mounted read-only."},
        {"a folder that is not there", 0, "no/such/folder", false, "%1 was not found."},
        // Refused as the settings' Save refuses one, although the folder would let the
        // file be replaced.
        {"a read-only file", 0, "readonly-file", true, "the file is read-only.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMRecorderWnd* w = OpenRecorder();
        ASSERT_NE(w, nullptr);
        CCommandHistory& h = *doc->GetHistory();
        ASSERT_TRUE(Click(kPlayerRecord));
        Change();
        TypeInto(w->CaptionEdit(), "first", true);
        Change();
        ASSERT_TRUE(Click(kPlayerStop));
        const std::vector<std::string> groups = {h.GetAt(0), h.GetAt(1)};

        const fs::path file = base / c.folder / "macro.gtr";
        if (c.error || c.oldFile)
            fs::create_directories(file.parent_path());
        if (c.oldFile)
            std::ofstream(file, std::ios::binary) << "old";
        if (c.readOnly)
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        injected = c.error;
        if (c.error)
            g_MacroFileWriter = [](const std::string&, const void*, size_t) { return injected; };
        Boxes().clear();
        PressSave(w, file);
        g_MacroFileWriter = NXReplaceFile;

        ASSERT_EQ(Boxes().size(), 1u);
        std::string cause = c.cause;
        if (const size_t at = cause.find("%1"); at != std::string::npos)
            cause.replace(at, 2, file.string());
        EXPECT_EQ(Boxes()[0].rfind("Cannot save " + file.string(), 0), 0u) << Boxes()[0];
        EXPECT_NE(Boxes()[0].find(cause), std::string::npos) << Boxes()[0];
        if (c.oldFile) {
            EXPECT_NE(Boxes()[0].find("left as it was"), std::string::npos) << Boxes()[0];
            EXPECT_EQ(ReadAll(file), "old");
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        // The recording is kept: still recording (no group dropped, no undo), its groups
        // and captions as they were.
        EXPECT_TRUE(w->IsRecorder());
        EXPECT_EQ(h.m_recording, 1);
        EXPECT_EQ(h.GetTop(), 2);

        // Saved again where it can be written: every group with its caption.
        const fs::path good = base / "saved.gtr";
        Boxes().clear();
        PressSave(w, good);
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
        EXPECT_EQ(ReadAll(good), "{\r\n\"first\"\r\n" + groups[0].substr(1) + groups[1]);
        w->DestroyWindow();
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
        fs::remove(good);
    }
}

namespace {

class TourStop : public MacroRecorder {
protected:
    // A tour file of its own, opened as the File menu opens a chosen one.
    CMRecorderWnd* OpenOwnTour(const std::string& text)
    {
        const fs::path file = base / "own.gtr";
        std::ofstream(file, std::ios::binary) << text;
        frame->OpenTour((file.string() + ";NimboluxPlayer;0;").c_str(), true);
        return Window();
    }
    // The interpreter's idle steps, as the program's idle loop runs them.
    static void Idle(int passes)
    {
        for (int i = 0; i < passes; ++i)
            if (!TickMotion())
                StepBlock();
    }
    static void RunFrame() { Idle(100000); }
};

}  // namespace

// Stop while a frame's motion or wait runs ends that frame as a finished one ends: what is
// left of it does not run, the motion's end work is done, and Next, Play and Rewind answer.
TEST_F(TourStop, StopInARunningFrameEndsItAndTheBarAnswers)
{
    const char* const play = "{ \"Onwards\"\nPLAY TIME FORWARD 1000000;\nSET ZOOM STEP 100.0;\n}";
    struct Case {
        const char* what;
        const char* frame;
        bool autoPlay;     // the frame was started by automatic play, not by Next
        bool commentary;   // the frame waits for a commentary sound to end
    } cases[] = {
        {"a PLAY", play, false, false},
        {"a PLAY in automatic play", play, true, false},
        {"a delay", "{ \"Wait\"\nSET TIME DELAY 300;\nSET ZOOM STEP 100.0;\n}", false, false},
        {"a wait for the commentary",
         "{ \"Talk\"\nLOAD WAVE MEDIA:Tours:Solar1.wav;\nLOAD WAVE MEDIA:Tours:Solar2.wav;\nSET ZOOM STEP 100.0;\n}",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A commentary of the test's own, which plays until it is stopped.
        CommentarySound sound;
        CommentarySound* const programs = g_CommentaryWave;
        g_CommentaryWave = &sound;
        CMRecorderWnd* w = OpenOwnTour(std::string("SET ZOOM STEP 0.5;\n") + c.frame + "\nSET ZOOM STEP 2.0;\n");
        ASSERT_NE(w, nullptr);
        RunFrame();
        const double zoomStep = doc->GetZoomStep();
        if (c.autoPlay) {
            ASSERT_TRUE(Click(kPlayerPlay));
            Bar()->AutoPlayTick();
        } else {
            ASSERT_TRUE(Click(kPlayerNext));
        }
        Idle(40);
        ASSERT_TRUE(IsMotionActive()) << "the frame runs";
        // Next can do nothing while the frame runs (Stop ends it): it is grey, not a
        // button that takes a click and does nothing.
        EXPECT_EQ(State(kPlayerNext), CBitmapTab::Disabled);
        EXPECT_EQ(State(kPlayerStop), CBitmapTab::Normal);
        if (c.commentary) {
            ASSERT_TRUE(sound.IsPlaying());
        }

        ASSERT_TRUE(Click(kPlayerStop));
        EXPECT_FALSE(IsMotionActive());
        EXPECT_FALSE(IsBlockRunning());
        EXPECT_EQ(State(kPlayerNext), CBitmapTab::Normal);
        EXPECT_EQ(State(kPlayerPlay), CBitmapTab::Normal);
        EXPECT_EQ(State(kPlayerRewind), CBitmapTab::Normal);
        EXPECT_EQ(State(kPlayerStop), CBitmapTab::Selected);
        EXPECT_EQ(g_AutoAdvance, 0);
        // Nothing more of the frame runs: the clock stands, the statements after the
        // motion are not run.
        const double jd = doc->m_jd + doc->m_dayFraction;
        Idle(1000);
        EXPECT_EQ(doc->m_jd + doc->m_dayFraction, jd);
        EXPECT_DOUBLE_EQ(doc->GetZoomStep(), zoomStep);
        // The commentary that waited does not start.
        EXPECT_FALSE(sound.IsPlaying());
        EXPECT_EQ(sound.m_path.find("Solar2"), std::string::npos) << sound.m_path;
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();

        // Next plays the next frame, the last: then Next and Play have nothing left to
        // play. Rewind goes back to the first.
        ASSERT_TRUE(Click(kPlayerNext));
        RunFrame();
        EXPECT_DOUBLE_EQ(doc->GetZoomStep(), zoomStep + 2.0);
        EXPECT_EQ(State(kPlayerNext), CBitmapTab::Disabled);
        EXPECT_EQ(State(kPlayerPlay), CBitmapTab::Disabled);
        ASSERT_TRUE(Click(kPlayerRewind));
        RunFrame();
        EXPECT_EQ(Bar()->GetCurrentFrame(), 1);
        EXPECT_EQ(State(kPlayerPlay), CBitmapTab::Normal);
        w->SendMessage(WM_COMMAND, 18);
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
        g_CommentaryWave = programs;
    }
}

// A tour statement whose path climbs out of the program's data is refused with one box that
// names the path, and the frame stops there; a missing commentary, picture or settings file
// inside the data gets its box too. The frames are the tour fuzzer's hostile seed, each
// followed by a statement that would give a second box if the frame went on.
TEST_F(TourStop, APathOutsideTheDataOrAMissingFileGetsOneBoxPerFrame)
{
    const fs::path seed = fs::path(NX_TEST_DATA) / ".." / "fuzz" / "seeds" / "fuzz_tourfile" / "hostile_paths.gtr";
    const std::string hostile = ReadAll(seed);
    ASSERT_FALSE(hostile.empty()) << seed;
    // Two frames of the test's own after the seed's: a commentary that is a folder, and a
    // picture's name longer than the program takes (not cut into a shorter name).
    const std::string longName = "MEDIA:Tours:" + std::string(298, 'a');
    const std::string tour = hostile + "{ \"Commentary a folder\" LOAD WAVE MEDIA:Tours;\nLOAD PICT MEDIA:Tours:NoSuchPicture.pic;\n}\n" +
                             "{ \"Picture too long\" LOAD PICT " + longName + " 8 8;\nLOAD WAVE MEDIA:Tours:NoSuchCommentary.wav;\n}\n";
    struct Expected {
        const char* box;   // the start of the frame's one box
        const char* path;  // named in it
    } expected[] = {
        {"Refused a path outside the program's data:", "MEDIA:..:..:etc:passwd"},
        {"Refused a path outside the program's data:", "../../etc/shadow"},
        {"Refused a path outside the program's data:", "../../etc/passwd"},
        {"Refused a path outside the program's data:", "..\\..\\..\\etc\\passwd"},
        {"Refused a path outside the program's data:", "MEDIA:Tours:..:..:..:..:etc:hostname"},
        {"Refused a path longer than 255 characters:", "MEDIA:Tours:aaaa"},
        {"Can't open file", "MEDIA:Tours:NoSuchCommentary.wav"},
        {"Can't open PictImage file", ""},
        {"Cannot open ", "etc/passwd"},
        {"Can't open file", "MEDIA:Tours"},
        {"Refused a path longer than 255 characters:", "MEDIA:Tours:aaaa"},
    };
    CMRecorderWnd* w = OpenOwnTour(tour);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetFrameCount(), int(std::size(expected)));
    const CString settings = doc->GetPathName();
    const PicImage picture = g_LoadedPicture;
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            Boxes().clear();
            ASSERT_TRUE(Click(kPlayerNext));
        }
        RunFrame();
        ASSERT_EQ(Boxes().size(), 1u) << (Boxes().empty() ? std::string() : Boxes()[1]);
        EXPECT_EQ(Boxes()[0].rfind(expected[i].box, 0), 0u) << Boxes()[0];
        EXPECT_NE(Boxes()[0].find(expected[i].path), std::string::npos) << Boxes()[0];
        // Nothing was loaded: the settings, the picture and the commentary are as they were.
        EXPECT_EQ(doc->GetPathName(), settings);
        EXPECT_EQ(g_LoadedPicture.handle, picture.handle);
        EXPECT_FALSE(g_CommentaryWave && g_CommentaryWave->IsPlaying());
        EXPECT_EQ(State(kPlayerStop), CBitmapTab::Selected);
    }
}

// A tour or macro file that cannot be played as it stands is refused with one box that
// names the file and says why: one holding a zero byte (not played as the text before it,
// a tour of no frames or of the first frames only, without a word), one with no frame at
// all, one with a caption too long to show, and one larger than a tour may be (so that no
// file keeps the program reading and laying out text for long). A tour window does not
// open; the recorder's Open keeps the recording as it was. A caption of the greatest length
// opens and is shown whole.
TEST_F(TourStop, AnUnplayableTourIsRefusedWithTheReason)
{
    const std::string zeroFirst("\0SET ZOOM STEP 2.0;\n", 20);
    const std::string zeroLater("SET ZOOM STEP 2.0;\n{ \"Two\"\nSET ZOOM STEP 3.0;\n}\n\0{ \"Three\" SET ZOOM STEP 4.0; }\n",
                                80);
    ASSERT_EQ(zeroLater.find('\0'), 48u);
    ASSERT_EQ(zeroLater.size(), 80u);
    const std::string blanks = "  \r\n\t \r\n";
    const std::string none;
    const auto captioned = [](size_t length) {
        return "SET ZOOM STEP 2.0;\n{ \"" + std::string(length, 'c') + "\"\nSET ZOOM STEP 3.0;\n}\n";
    };
    const std::string longestCaption = captioned(kTourCaptionMax);
    const std::string longCaption = captioned(kTourCaptionMax + 1);
    // Frames of a legible tour, one after another, one byte beyond the limit; and 30 MB with
    // a caption of nearly all of it.
    std::string large;
    while (large.size() < kTourMaxBytes)
        large += "{ \"A frame\"\nSET ZOOM STEP 2.0;\n}\n";
    large.resize(kTourMaxBytes + 1, '\n');
    const std::string huge = "{ \"" + std::string(size_t(30) << 20, 'c') + "\"\nSET ZOOM STEP 3.0;\n}\n";
    struct Case {
        const char* what;
        const std::string* text;
        std::string why;   // what the box says after the file's name; empty: the tour opens
    } cases[] = {
        {"a zero byte first", &zeroFirst, "it holds a zero byte (byte 1 of 20), and a tour is text."},
        {"a zero byte after two frames", &zeroLater, "it holds a zero byte (byte 49 of 80), and a tour is text."},
        {"blanks and line ends only", &blanks, "it holds no frame: the tour is empty."},
        {"an empty file", &none, "it holds no frame: the tour is empty."},
        {"a caption one character too long", &longCaption,
         "the caption of frame 2 is 4097 characters long, more than the 4096 a caption may have."},
        {"one byte more than a tour may have", &large,
         "it is 1048577 bytes long, more than the 1048576 bytes a tour may have."},
        {"a caption of 30 MB", &huge,
         "it is " + std::to_string(huge.size()) + " bytes long, more than the 1048576 bytes a tour may have."},
        {"a caption of the greatest length", &longestCaption, ""},
    };
    const fs::path file = base / "own.gtr";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double zoomStep = doc->GetZoomStep();
        Boxes().clear();
        CMRecorderWnd* tour = OpenOwnTour(*c.text);
        if (c.why.empty()) {
            ASSERT_NE(tour, nullptr);
            EXPECT_TRUE(Boxes().empty()) << Boxes().front();
            ASSERT_TRUE(Click(kPlayerNext));
            RunFrame();
            EXPECT_EQ(std::string(tour->GetCaptionText()), std::string(kTourCaptionMax, 'c'));
            tour->SendMessage(WM_COMMAND, 18);
            ASSERT_EQ(frame->RecorderWindow(), nullptr);
            continue;
        }
        if (tour) {
            ADD_FAILURE() << "the tour opened";
            tour->SendMessage(WM_COMMAND, 18);
            ASSERT_EQ(frame->RecorderWindow(), nullptr);
            continue;
        }
        EXPECT_EQ(frame->RecorderWindow(), nullptr);
        EXPECT_EQ(g_RecorderOpen, 0);
        EXPECT_FALSE(frame->IsTourMode());
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't play " + file.string() + ":\n" + c.why});
        EXPECT_DOUBLE_EQ(doc->GetZoomStep(), zoomStep) << "a statement of the file ran";

        // The recorder's Open of the same file: refused alike, the recording kept.
        CMRecorderWnd* w = OpenRecorder();
        ASSERT_NE(w, nullptr);
        CCommandHistory& h = *doc->GetHistory();
        ASSERT_TRUE(Click(kPlayerRecord));
        Change();
        Boxes().clear();
        EXPECT_FALSE(w->OpenMacroFile(file.string().c_str()));
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't play " + file.string() + ":\n" + c.why});
        EXPECT_TRUE(w->IsRecorder());
        EXPECT_EQ(h.m_recording, 1);
        EXPECT_EQ(h.GetTop(), 1);
        w->DestroyWindow();
        ASSERT_EQ(frame->RecorderWindow(), nullptr);
    }
}

// A tour window that cannot be made says so with its own box, also when an earlier tour was
// refused with a box that named the reason: that refusal keeps no later failure silent.
TEST_F(TourStop, AWindowThatCannotBeMadeSaysSoAlsoAfterARefusedTour)
{
    const fs::path good = base / "good.gtr";
    std::ofstream(good, std::ios::binary) << "{ \"One\"\nSET ZOOM STEP 2.0;\n}\n";
    const std::string parameters = good.string() + ";NimboluxPlayer;0;";
    // The tour's strip is a child of the view: with a view whose handle names no window it
    // cannot be made, and nothing of the tour has said why.
    const auto makeWithoutView = [&] {
        const HWND real = view->m_hWnd;
        view->m_hWnd = reinterpret_cast<HWND>(uintptr_t(8));
        CMRecorderWnd* made = CreateRecorderWindow(nullptr, doc, view, nullptr, parameters.c_str(), true);
        view->m_hWnd = real;
        return made;
    };
    const std::vector<std::string> cannot = {"Cannot initialize MRecorder window"};
    struct Step {
        const char* what;
        bool refuse;   // a tour refused with its reason first
    } steps[] = {{"on its own", false}, {"after a refused tour", true}, {"again, nothing refused between", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.refuse) {
            Boxes().clear();
            EXPECT_EQ(OpenOwnTour(""), nullptr);
            EXPECT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(g_RecorderOpen, 0);
        }
        Boxes().clear();
        EXPECT_EQ(makeWithoutView(), nullptr);
        EXPECT_EQ(Boxes(), cannot);
        EXPECT_EQ(g_RecorderOpen, 0);
        EXPECT_EQ(g_TourRunning, 0);
    }
    // The view given back its window, the same tour opens.
    Boxes().clear();
    CMRecorderWnd* w = CreateRecorderWindow(nullptr, doc, view, nullptr, parameters.c_str(), true);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    w->CloseTour();
    EXPECT_EQ(g_RecorderOpen, 0);
}
