// The document's settings-file handling through the class library's document.
#include "document/nx3doc.h"
#include "document/mediapaths.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_boxes;
int g_answer = IDOK;

// Stands in for the message box: it records the text and returns the button the test chose. A null
// text is stored as empty because a std::string cannot be built from a null pointer.
int Answer(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return g_answer;
}

struct DocFiles : ::testing::Test {
    fs::path base;
    NXMessageBoxTestHook savedBoxHook = nullptr;
    void SetUp() override
    {
        base = MakeTestFolder("nx_doc_");
        ASSERT_FALSE(base.empty());
        g_boxes.clear();
        g_answer = IDOK;
        savedBoxHook = NXSetMessageBoxTestHook(Answer);
    }
    void TearDown() override
    {
        NXSetMessageBoxTestHook(savedBoxHook);
        fs::remove_all(base);
    }
    // Writes a previous-version settings file of 6 header bytes and 1162 body bytes. Header bytes
    // 2 and 3 are 00 02, which read as a little-endian 16-bit value give 0x200, the value the open
    // test expects in m_fileHeader[1].
    fs::path OldFile(const char* name)
    {
        std::vector<char> old(6 + 1162, 0);
        old[0] = 'N';
        old[1] = 'X';
        old[3] = 0x02;
        old[6 + 1148] = 1;
        old[6 + 1150] = 3;
        const fs::path p = base / name;
        std::ofstream(p, std::ios::binary).write(old.data(), std::streamsize(old.size()));
        return p;
    }
};

// Loads a message by its resource number, so the tests compare against the program's own text
// without repeating the wording.
std::string String(UINT id)
{
    CString s;
    s.LoadString(id);
    return (LPCSTR)s;
}

}  // namespace

TEST_F(DocFiles, PreviousVersionIsOfferedInTheCurrentFormat)
{
    // The result tells the caller whether it may go on: No returns TRUE without writing a file,
    // and only Cancel returns FALSE.
    struct Case {
        int answer;
        BOOL result;
        bool saved;
    } cases[] = {{IDYES, TRUE, true}, {IDNO, TRUE, false}, {IDCANCEL, FALSE, false}};
    for (const Case& c : cases) {
        const fs::path old = OldFile("sky.nxs");
        const fs::path converted = base / "sky.NX3";
        // Removes what the Yes pass wrote; otherwise the No and Cancel passes would find that file
        // and fail.
        fs::remove(converted);
        CNX3Doc doc;
        ASSERT_TRUE(doc.OnOpenDocument(old.string().c_str()));
        // OnOpenDocument is called directly here, so the test sets the path itself; the document
        // then stands at sky.nxs when SaveModified runs.
        doc.SetPathName(old.string().c_str());
        EXPECT_EQ(uint16_t(doc.m_fileHeader[1]), 0x200);
        doc.SetModifiedFlag(TRUE);
        // Cleared after the open, so the single box counted below belongs to SaveModified.
        g_boxes.clear();
        g_answer = c.answer;
        EXPECT_EQ(doc.SaveModified(), c.result);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], String(3373));
        EXPECT_EQ(fs::exists(converted), c.saved);
        if (c.saved) {
            // The new file has the full current size rather than the 1168 bytes of the old one,
            // and the document's path moves to it.
            EXPECT_EQ(fs::file_size(converted), kSettingsFileSize);
            EXPECT_EQ(std::string((LPCSTR)doc.GetPathName()), converted.string());
        }
    }
}

TEST_F(DocFiles, TheDefaultFileIsNeverOfferedForSaving)
{
    CNX3Doc doc;
    // Only the title identifies the default file here, since no path is set. SaveModified agrees
    // without asking and also clears the modified flag.
    doc.SetTitle("default.nx3");
    doc.SetModifiedFlag(TRUE);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocFiles, ABadHeaderFailsTheOpenAndKeepsTheDocument)
{
    DocumentState s;
    s.InitNewDocument();
    auto bytes = s.SaveSettingsBytes();
    // The bytes come from a valid new document with just the first one changed, so the header is
    // the one reason for the open to fail.
    bytes[0] = 'Q';
    const fs::path bad = base / "bad.nx3";
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    CNX3Doc doc;
    // A marker value: if the failed open had already overwritten part of the document, the
    // comparisons below would show it.
    doc.m_jd = 2440000;
    const int16_t header = doc.m_fileHeader[1];
    EXPECT_FALSE(doc.OnOpenDocument(bad.string().c_str()));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], String(3279));
    EXPECT_EQ(doc.m_jd, 2440000);
    EXPECT_EQ(doc.m_fileHeader[1], header);
    EXPECT_EQ(doc.m_loaded, 0);
}

// The folders a save never writes into: the program's own and the installed data folder
// (the second base of the data), each with everything below it, through links too.
TEST(DataTree, TheProgramFolderAndTheInstalledDataFolderAreNeverSaveTargets)
{
    const fs::path base = MakeTestFolder("nx_datatree_");
    ASSERT_FALSE(base.empty());
    fs::create_directories(base / "prog" / "MEDIA");
    fs::create_directories(base / "share" / "MEDIA" / "Tours");
    fs::create_directories(base / "home");
    fs::create_directory_symlink(base / "share" / "MEDIA", base / "home" / "linked");
    // This test has no fixture, so it saves the two globals itself and puts them back at the end;
    // the checks in between are EXPECTs, which let it get that far.
    const std::string savedProgram = g_ProgramFolder, savedCD = g_CDFolder;
    const std::string program = (base / "prog").string() + "/", installed = (base / "share").string() + "/";
    SetProgramFolder(program.c_str(), program.size());
    SetCDFolder(installed.c_str(), installed.size());
    // The less obvious rows: x/../y.nx3 stays inside although x does not exist, share2 merely
    // begins with the same letters as share, share/../home has left the folder again, and the
    // folder itself does not count as inside.
    const struct {
        fs::path path;
        bool inside;
    } cases[] = {
        {base / "prog" / "Default.NX3", true},
        {base / "prog" / "MEDIA" / "new.nx3", true},
        {base / "share" / "Default.NX3", true},
        {base / "share" / "MEDIA" / "Tours" / "Winter.nx3", true},
        {base / "share" / "MEDIA" / "x" / ".." / "y.nx3", true},
        {base / "home" / "linked" / "Tours" / "Winter.nx3", true},
        {base / "home" / "mine.nx3", false},
        {base / "share2" / "mine.nx3", false},
        {base / "share" / ".." / "home" / "mine.nx3", false},
        {base / "share", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInsideDataTree(c.path.string().c_str()), c.inside) << c.path;
    SetProgramFolder(savedProgram.c_str(), savedProgram.size());
    SetCDFolder(savedCD.c_str(), savedCD.size());
    fs::remove_all(base);
}
