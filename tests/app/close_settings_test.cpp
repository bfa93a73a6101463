// Closing the main window with a modified document: the keys the frame writes are on disk
// before the save question, and what another copy of the program writes to TOLVAR.INI
// while the question waits is still there after the close. A close whose settings cannot be
// saved says so.
#include "tests/app/view_fixture.h"
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The settings file, and what the save question found in it; the question is answered No.
fs::path g_ini;
std::string g_atQuestion;
int g_questions = 0;

std::string IniText()
{
    std::ifstream in(g_ini, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int AnotherCopyWritesWhileAsked(LPCSTR, LPCSTR, UINT type)
{
    if ((type & 0xF) != MB_YESNOCANCEL)
        return IDOK;
    ++g_questions;
    g_atQuestion = IniText();
    std::ofstream(g_ini, std::ios::binary | std::ios::app) << "\r\n[Other copy]\r\nWritten=while asked\r\n";
    return IDNO;
}

class CloseSettings : public viewtest::DataTreeFixture {};

}  // namespace

TEST_F(CloseSettings, KeysAnotherCopyWritesWhileTheSaveQuestionWaitsAreKept)
{
    DocumentState d;
    d.InitNewDocument();
    StartInDataTree("nx_close_keys_", d);
    g_ini = base / "config" / "nimbolux" / "TOLVAR.INI";
    g_atQuestion.clear();
    g_questions = 0;
    // A document of another name than the default settings, changed: closing asks.
    doc->SetPathName((base / "prog" / "Mine.NX3").string().c_str());
    doc->SetModifiedFlag(TRUE);
    NXSetMessageBoxTestHook(AnotherCopyWritesWhileAsked);
    frame->SendMessage(WM_CLOSE);
    NXPumpMessages(10);
    ASSERT_EQ(g_questions, 1) << "the close did not ask to save";
    EXPECT_NE(g_atQuestion.find("Home="), std::string::npos) << "the Home key was not on disk when asked:\n"
                                                             << g_atQuestion;
    const std::string after = IniText();
    EXPECT_NE(after.find("[Other copy]\r\nWritten=while asked"), std::string::npos) << after;
    EXPECT_NE(after.find("Home="), std::string::npos) << after;
}

namespace {

// While it lives, this thread may not pass over a file's mode (the right root has to is
// left out of what it uses now, and given back after): a folder without write permission is
// then one it cannot write into.
class WithoutPassingFileModes {
public:
    WithoutPassingFileModes()
    {
        if (::syscall(SYS_capget, &m_head, m_saved) != 0)
            return;
        __user_cap_data_struct caps[2] = {m_saved[0], m_saved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            caps[cap / 32].effective &= ~(1u << (cap % 32));
        m_dropped = ::syscall(SYS_capset, &m_head, caps) == 0;
    }
    ~WithoutPassingFileModes()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_head, m_saved);
    }
    WithoutPassingFileModes(const WithoutPassingFileModes&) = delete;
    WithoutPassingFileModes& operator=(const WithoutPassingFileModes&) = delete;

private:
    __user_cap_header_struct m_head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};

}  // namespace

// The settings folder cannot be written into when the program closes: the keys the windows
// and the panels save as they go are lost, and the close says so in one box, naming the file
// and the reason, after the main window has gone; the file is left as it was.
TEST_F(CloseSettings, SettingsThatCannotBeSavedAsTheProgramClosesAreSaid)
{
    DocumentState d;
    d.InitNewDocument();
    StartInDataTree("nx_close_unsaved_", d);
    const fs::path folder = base / "config" / "nimbolux";
    g_ini = folder / "TOLVAR.INI";
    ASSERT_TRUE(WritePrivateProfileString("Nimbolux 3", "ShowTooltips", "0", "TOLVAR.INI"));
    const std::string before = IniText();
    NXSetMessageBoxTestHook(viewtest::RecordBox);
    viewtest::RecordedBoxes().clear();
    {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        WithoutPassingFileModes readOnlyFolder;
        const fs::path probe = folder / "probe";
        if (const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            ::chmod(folder.c_str(), 0755);
            GTEST_SKIP() << "this user writes into every folder";
        }
        frame->SendMessage(WM_CLOSE);
        NXPumpMessages(10);
        EXPECT_FALSE(::IsWindow(frame->m_hWnd)) << "the close did not end the main window";
        // The run ends as the program's does.
        started = false;
        CloseProgram();
    }
    ::chmod(folder.c_str(), 0755);
    std::filesystem::current_path(savedCwd);
    const std::vector<std::string> boxes = viewtest::RecordedBoxes();
    EXPECT_EQ(IniText(), before);
    RemoveFolders();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& said = boxes[0];
    EXPECT_EQ(said.rfind("Cannot save the settings file " + g_ini.string() + ":\nPermission denied.\n", 0), 0u)
        << said;
    EXPECT_NE(said.find("The file there was left as it was."), std::string::npos) << said;
    EXPECT_NE(said.find("were not saved and are not there for the next run."), std::string::npos) << said;
}
