// Closing the main window with a modified document: the keys the frame writes are on disk
// before the save question, and what another copy of the program writes to TOLVAR.INI
// while the question waits is still there after the close.
#include "tests/app/view_fixture.h"
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
