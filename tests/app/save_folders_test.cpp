// Where a settings file is saved for a user with no home folder: the settings folder goes
// with the run, so a save never starts there, never ends there, and the shipped default is
// not quietly written into it.
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "platform/core_home.h"
#include "platform/doc_filedialog.h"
#include "platform/winkernel.h"
#include "tests/support/no_home.h"
#include "tests/support/test_folder.h"
#include "view_fixture.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using viewtest::RecordBox;
std::vector<std::string>& g_boxes = viewtest::RecordedBoxes();

// The file dialog: where it starts, and the name it gives (empty: the user cancels).
std::vector<std::string> g_asked;
std::string g_answer;

int AnswerDialog(CFileDialog* d)
{
    g_asked.push_back((LPCSTR)d->m_strPath);
    if (g_answer.empty())
        return IDCANCEL;
    d->m_strPath = g_answer.c_str();
    return IDOK;
}

std::vector<uint8_t> SettingsBytes()
{
    DocumentState d;
    d.InitNewDocument();
    return d.SaveSettingsBytes();
}

void Write(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A user with no home (HOME and the folders' variables unset, a user id with no password
// entry), started from a folder of the test's own, with a program folder of its own.
struct NoHomeSave : ::testing::Test {
    fs::path base, prog, cwd, started;
    std::string savedProgram, savedCwd;
    std::optional<UserWithNoHome> noHome;
    NXMessageBoxTestHook savedBoxHook = nullptr;
    NXFileDialogHook savedDialogHook = nullptr;
    void SetUp() override
    {
        base = MakeTestFolder("nx_nohome_");
        ASSERT_FALSE(base.empty());
        prog = base / "prog";
        cwd = base / "cwd";
        started = base / "started";
        fs::create_directories(prog / "MEDIA" / "Tours");
        fs::create_directories(cwd);
        fs::create_directories(started);
        Write(prog / "Default.NX3", SettingsBytes());
        Write(prog / "MEDIA" / "Tours" / "Winter.nx3", SettingsBytes());
        savedProgram = g_ProgramFolder;
        const std::string program = prog.string() + "/";
        SetProgramFolder(program.c_str(), program.size());
        noHome.emplace(std::initializer_list<const char*>{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "PWD"});
        setenv("PWD", started.c_str(), 1);
        savedCwd = fs::current_path().string();
        fs::current_path(cwd);
        g_boxes.clear();
        g_asked.clear();
        g_answer.clear();
        savedBoxHook = NXSetMessageBoxTestHook(RecordBox);
        savedDialogHook = NXSetFileDialogHook(AnswerDialog);
    }
    void TearDown() override
    {
        NXSetFileDialogHook(savedDialogHook);
        NXSetMessageBoxTestHook(savedBoxHook);
        fs::current_path(savedCwd);
        noHome.reset();
        SetProgramFolder(savedProgram.c_str(), savedProgram.size());
        fs::remove_all(base);
    }
};

bool InRunFolder(const std::string& path)
{
    return path.rfind(NXRunFolder() + "/", 0) == 0;
}

}  // namespace

// Save As and a Save that needs a name open the dialog in the current folder (else the one
// the program was started from, else the root), never in the settings folder of the run;
// the name chosen there is saved and outlives the run.
TEST_F(NoHomeSave, TheDialogStartsInAFolderThatOutlivesTheRun)
{
    ASSERT_TRUE(InRunFolder(NXConfigFolder())) << NXConfigFolder();
    const fs::path runSubfolder = fs::path(NXRunFolder()) / "data";
    fs::create_directories(runSubfolder);
    struct Case {
        const char* what;
        fs::path document;   // the document's file, empty: none yet
        fs::path current;    // the current folder
        bool started;        // $PWD names the folder the program was started from
        fs::path start;      // where the dialog opens
    };
    const Case cases[] = {
        {"Save As of a new document", {}, cwd, true, cwd / "Sky.nx3"},
        {"Save of a tour's file", prog / "MEDIA" / "Tours" / "Winter.nx3", cwd, true, cwd / "Winter.nx3"},
        {"Save of the shipped default", prog / "Default.NX3", cwd, true, cwd / "Default.NX3"},
        {"the current folder is the run's", {}, runSubfolder, true, started / "Sky.nx3"},
        {"the current folder is the data tree", {}, prog, true, started / "Sky.nx3"},
        {"no other folder to start in", {}, runSubfolder, false, fs::path("/Sky.nx3")},
    };
    for (const Case& c : cases) {
        fs::current_path(c.current);
        if (c.started)
            setenv("PWD", started.c_str(), 1);
        else
            unsetenv("PWD");
        CNX3Doc doc;
        if (c.document.empty())
            doc.SetTitle("Sky.nx3");
        else
            doc.SetPathName(c.document.string().c_str());
        g_asked.clear();
        g_boxes.clear();
        // The name offered is taken, except at the root, where the user cancels.
        g_answer = c.start == "/Sky.nx3" ? std::string() : c.start.string();
        const BOOL saved = doc.DoSave(c.document.empty() ? nullptr : c.document.string().c_str());
        ASSERT_EQ(g_asked.size(), 1u) << c.what << ": saved without a question";
        EXPECT_FALSE(InRunFolder(g_asked[0])) << c.what << ": " << g_asked[0];
        EXPECT_EQ(fs::path(g_asked[0]), c.start) << c.what;
        EXPECT_TRUE(g_boxes.empty()) << c.what << ": " << g_boxes[0];
        if (!g_answer.empty()) {
            EXPECT_TRUE(saved) << c.what;
            EXPECT_EQ(fs::file_size(c.start), SettingsBytes().size()) << c.what;
            EXPECT_EQ(fs::path((LPCSTR)doc.GetPathName()), c.start) << c.what;
            fs::remove(c.start);
        }
    }
    EXPECT_FALSE(fs::exists(NXConfigFolder() + "/Default.NX3"));
}

// A name in the run's folder, chosen in the dialog or the document's own, is not saved
// there: the user is told why, or asked for a name elsewhere.
TEST_F(NoHomeSave, NothingIsSavedInTheRunsFolder)
{
    const fs::path inRun = fs::path(NXRunFolder()) / "mine.nx3";
    CNX3Doc doc;
    doc.SetTitle("Sky.nx3");
    g_answer = inRun.string();
    EXPECT_FALSE(doc.DoSave(nullptr));
    EXPECT_FALSE(fs::exists(inRun));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("removed when the program ends"), std::string::npos) << g_boxes[0];

    // A file read from there is saved under a name the user gives, in a folder of the user's.
    Write(inRun, SettingsBytes());
    ASSERT_TRUE(doc.OnOpenDocument(inRun.string().c_str()));
    doc.SetPathName(inRun.string().c_str());
    g_asked.clear();
    g_answer = (cwd / "mine.nx3").string();
    EXPECT_TRUE(doc.DoFileSave());
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(fs::path(g_asked[0]), cwd / "mine.nx3");
    EXPECT_TRUE(fs::exists(cwd / "mine.nx3"));
}
