#include "platform/windows.h"
#include "core_testutil.h"
#include "platform/core_profile.h"
#include "platform/core_profilebatch.h"
#include "platform/core_atomicfile.h"
#include <filesystem>
#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {
// Points the configuration folder at a fresh temporary folder for one test.
class CoreProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved = old ? old : "";
        hadOld = old != nullptr;
        setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadOld)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    std::string Get(const char* sec, const char* key, const char* def = "dflt", DWORD size = 255,
                    const char* file = "TOLVAR.INI", DWORD* ret = nullptr)
    {
        char buf[300];
        std::memset(buf, '#', sizeof buf);
        DWORD n = GetPrivateProfileString(sec, key, def, buf, size, file);
        if (ret)
            *ret = n;
        return std::string(buf, n);
    }
    NXTempDir dir;
    std::string saved;
    bool hadOld = false;
};

// Runs body in a child process that may not read every file (root without its right to pass
// over a file's mode): its exit code, 1 when a check in it failed, or 77 when this system
// takes that right from no process here.
int AsAUserWhoCannotReadEveryFile(const std::function<void()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2] = {};
        if (::syscall(SYS_capget, &head, caps) != 0)
            ::_exit(77);
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            caps[cap / 32].effective &= ~(1u << (cap % 32));
            caps[cap / 32].permitted &= ~(1u << (cap % 32));
        }
        if (::syscall(SYS_capset, &head, caps) != 0)
            ::_exit(77);
        // Only the checks made here count, not those the test made before.
        const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int before = result->total_part_count();
        body();
        for (int i = before; i < result->total_part_count(); ++i)
            if (result->GetTestPartResult(i).failed())
                ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
} // namespace

TEST_F(CoreProfile, ReadingFollowsTheWin32Rules)
{
    // Missing file: the default.
    EXPECT_EQ(Get("Nimbolux 3", "ShowTooltips", "1"), "1");
    dir.Write("nimbolux/TOLVAR.INI",
              "; comment line\r\n"
              "[Nimbolux 3]\r\n"
              "ShowTooltips = 0 \r\n"
              "Home=10 20 30 1 4\r\n"
              "Quoted=\"  spaced  \"\r\n"
              "Empty=\r\n"
              "[Other]\r\n"
              "Home=elsewhere\r\n");
    struct Case {
        const char* sec;
        const char* key;
        const char* def;
        std::string want;
    } cases[] = {
        {"Nimbolux 3", "ShowTooltips", "1", "0"},      // blanks around the value removed
        {"NIMBOLUX 3", "showtooltips", "1", "0"},      // names match without regard to case
        {"Nimbolux 3", "Home", "", "10 20 30 1 4"},
        {"Other", "Home", "", "elsewhere"},             // the key of the right section
        {"Nimbolux 3", "Quoted", "", "  spaced  "},     // one pair of quotes removed
        {"Nimbolux 3", "Empty", "x", ""},               // present but empty: not the default
        {"Nimbolux 3", "Missing", "def  ", "def"},      // default without trailing blanks
        {"Missing", "Home", NULL, ""},                  // NULL default
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.sec, c.key, c.def), c.want) << c.sec << "/" << c.key;

    // Truncation: nSize-1 characters and the count copied.
    DWORD n;
    EXPECT_EQ(Get("Nimbolux 3", "Home", "", 5, "TOLVAR.INI", &n), "10 2");
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(Get("Nimbolux 3", "Home", "", 1, "TOLVAR.INI", &n), "");
    EXPECT_EQ(n, 0u);

    EXPECT_EQ(GetPrivateProfileInt("Nimbolux 3", "ShowTooltips", 7, "TOLVAR.INI"), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Nimbolux 3", "Home", 7, "TOLVAR.INI"), 10u);
    EXPECT_EQ(GetPrivateProfileInt("Nimbolux 3", "Missing", 7, "tolvar.ini"), 7u);
    EXPECT_EQ(GetPrivateProfileInt("Other", "Home", 7, "TOLVAR.INI"), 0u);  // not a number
    EXPECT_EQ(GetPrivateProfileInt("Nimbolux 3", "Empty", 7, "TOLVAR.INI"), 7u);

    dir.Write("nimbolux/NUM.INI", "\xEF\xBB\xBF[N]\nneg=-5\nhex=0x1F\nbig=4294967297\nlead=12abc\n");
    EXPECT_EQ((int)GetPrivateProfileInt("N", "neg", 0, "NUM.INI"), -5);
    EXPECT_EQ(GetPrivateProfileInt("N", "hex", 0, "NUM.INI"), 31u);
    EXPECT_EQ(GetPrivateProfileInt("N", "big", 0, "NUM.INI"), 1u);
    EXPECT_EQ(GetPrivateProfileInt("N", "lead", 0, "NUM.INI"), 12u);

    // Section and key lists.
    char list[64];
    DWORD len = GetPrivateProfileString(NULL, NULL, "", list, sizeof list, "TOLVAR.INI");
    EXPECT_EQ(std::string(list, len + 1), std::string("Nimbolux 3\0Other\0", 18));
    len = GetPrivateProfileString("Other", NULL, "", list, sizeof list, "TOLVAR.INI");
    EXPECT_EQ(std::string(list, len + 1), std::string("Home\0", 6));
}

TEST_F(CoreProfile, WritingCreatesReplacesAndDeletes)
{
    // Writing creates the folder, the file and the section.
    EXPECT_TRUE(WritePrivateProfileString("Nimbolux 3", "CDPath", "D:\\", "TOLVAR.INI"));
    EXPECT_EQ(Get("Nimbolux 3", "CDPath"), "D:\\");
    EXPECT_TRUE(WritePrivateProfileString("nimbolux 3", "cdpath", "E:\\", "TOLVAR.INI"));
    EXPECT_EQ(Get("Nimbolux 3", "CDPath"), "E:\\");
    EXPECT_TRUE(WritePrivateProfileString("Nimbolux 3", "MOVIE", "1", "TOLVAR.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Second", "A", "b", "TOLVAR.INI"));
    std::string text = dir.Read("nimbolux/TOLVAR.INI");
    EXPECT_EQ(text, "[Nimbolux 3]\r\nCDPath=E:\\\r\nMOVIE=1\r\n\r\n[Second]\r\nA=b\r\n");

    // NULL value deletes the key; NULL key deletes the section.
    EXPECT_TRUE(WritePrivateProfileString("Nimbolux 3", "CDPath", NULL, "TOLVAR.INI"));
    EXPECT_EQ(Get("Nimbolux 3", "CDPath"), "dflt");
    EXPECT_EQ(Get("Nimbolux 3", "MOVIE"), "1");
    EXPECT_TRUE(WritePrivateProfileString("NIMBOLUX 3", NULL, NULL, "TOLVAR.INI"));
    EXPECT_EQ(Get("Nimbolux 3", "MOVIE"), "dflt");
    EXPECT_EQ(Get("Second", "A"), "b");

    // A value cannot break the file into several lines.
    EXPECT_TRUE(WritePrivateProfileString("Second", "B", "x\n[Evil]\ny=1", "TOLVAR.INI"));
    EXPECT_EQ(Get("Evil", "y"), "dflt");

    // A full path is used as given.
    std::string full = dir / "elsewhere/Custom.ini";
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "V", full.c_str()));
    EXPECT_EQ(Get("S", "K", "", 255, full.c_str()), "V");
    EXPECT_FALSE(WritePrivateProfileString(NULL, "K", "V", "TOLVAR.INI"));
}

TEST_F(CoreProfile, WritingOneKeyLeavesADamagedLineAsItWas)
{
    // A line with zero bytes in it (a damaged file) is written back byte for byte when
    // another key changes.
    const std::string damaged("[Nimbolux 3]\r\nHome=1 2\r\0\0\0tail\r\nShowTooltips=0\r\n", 48);
    dir.Write("nimbolux/TOLVAR.INI", damaged);
    const std::string home = Get("Nimbolux 3", "Home");
    EXPECT_TRUE(WritePrivateProfileString("Nimbolux 3", "ShowTooltips", "1", "TOLVAR.INI"));
    EXPECT_EQ(Get("Nimbolux 3", "ShowTooltips"), "1");
    EXPECT_EQ(Get("Nimbolux 3", "Home"), home);
    const std::string text = dir.Read("nimbolux/TOLVAR.INI");
    EXPECT_NE(text.find(std::string("Home=1 2\r\0\0\0tail\r\n", 18)), std::string::npos);
}

// A file whose lines end in CR alone (an editor of old Macintosh systems) is read line by
// line, and a key written into it keeps every other line.
TEST_F(CoreProfile, AFileWhoseLinesEndInCRAloneIsReadAndWrittenLineByLine)
{
    dir.Write("nimbolux/TOLVAR.INI", "[Nimbolux 3]\rHome=1 2\rShowTooltips=0\r[Other]\rKey=kept\r");
    EXPECT_EQ(Get("Nimbolux 3", "Home"), "1 2");
    EXPECT_EQ(Get("Nimbolux 3", "ShowTooltips"), "0");
    EXPECT_TRUE(WritePrivateProfileString("Nimbolux 3", "ShowTooltips", "1", "TOLVAR.INI"));
    EXPECT_EQ(dir.Read("nimbolux/TOLVAR.INI"),
              "[Nimbolux 3]\r\nHome=1 2\r\nShowTooltips=1\r\n[Other]\r\nKey=kept\r\n");
}

TEST_F(CoreProfile, WritingOneKeyKeepsTheFilesByteOrderMark)
{
    // The mark a text editor leaves is written back: without it, a second mark (a damaged
    // file) would become the first, and the section line after it would start to count.
    const std::string text = "\xEF\xBB\xBF\xEF\xBB\xBF[Nimbolux 3]\r\nHome=1 2\r\n";
    for (const std::string& file : {text, text.substr(3)}) {
        dir.Write("nimbolux/TOLVAR.INI", file);
        const std::string home = Get("Nimbolux 3", "Home", "-");
        EXPECT_TRUE(WritePrivateProfileString("Other", "A", "b", "TOLVAR.INI"));
        EXPECT_EQ(Get("Nimbolux 3", "Home", "-"), home);
        EXPECT_EQ(dir.Read("nimbolux/TOLVAR.INI"), file + "\r\n[Other]\r\nA=b\r\n");
    }
}

TEST_F(CoreProfile, WritesOfABatchAreSavedOnceAtItsEndAndChangesOnDiskAreSeen)
{
    dir.Write("nimbolux/TOLVAR.INI", "[Nimbolux 3]\r\nHome=1\r\n");
    const std::string before = dir.Read("nimbolux/TOLVAR.INI");
    {
        NXProfileBatch batch;
        for (int k = 0; k < 50; ++k)
            EXPECT_TRUE(WritePrivateProfileString("Nimbolux 3", ("Key" + std::to_string(k)).c_str(),
                                                  std::to_string(k).c_str(), "TOLVAR.INI"));
        EXPECT_EQ(Get("Nimbolux 3", "Key7"), "7");                     // read back at once
        EXPECT_EQ(dir.Read("nimbolux/TOLVAR.INI"), before);            // the file not yet
    }
    const std::string after = dir.Read("nimbolux/TOLVAR.INI");
    EXPECT_NE(after.find("Home=1\r\nKey0=0\r\n"), std::string::npos) << after;
    EXPECT_NE(after.find("Key49=49\r\n"), std::string::npos) << after;

    // Another program changes the file: the next read sees it, at once and later.
    dir.Write("nimbolux/TOLVAR.INI", "[Nimbolux 3]\r\nHome=2\r\n");
    EXPECT_EQ(Get("Nimbolux 3", "Home"), "2");
    EXPECT_EQ(Get("Nimbolux 3", "Key7"), "dflt");
    dir.Write("nimbolux/TOLVAR.INI", "[Nimbolux 3]\r\nHome=3\r\n");
    EXPECT_EQ(Get("Nimbolux 3", "Home"), "3");
}

// A batch's save that fails is kept, with its reason, for the program to say: no caller
// hears of it otherwise. A write saved at once that fails is told to its caller instead, and
// a save refused for its size says so itself; neither is kept, nor is a save that succeeds.
TEST_F(CoreProfile, ABatchsSaveThatFailsIsKeptForTheProgramToSay)
{
    const std::string folder = dir.path + "/nimbolux", file = folder + "/TOLVAR.INI";
    dir.Write("nimbolux/TOLVAR.INI", "[Nimbolux 3]\r\nHome=1\r\n");
    // What earlier cases of this program left unsaved is not this case's.
    NXTakeUnsavedProfiles();
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const int result = AsAUserWhoCannotReadEveryFile([&] {
        EXPECT_FALSE(WritePrivateProfileString("Nimbolux 3", "Home", "2", "TOLVAR.INI"));
        EXPECT_TRUE(NXTakeUnsavedProfiles().empty());
        for (int i = 0; i < 2; ++i) {
            NXProfileBatch atExit;
            WritePrivateProfileString("Nimbolux 3", "Home", "3", "TOLVAR.INI");
            WritePrivateProfileString("Nimbolux 3", "Panels", "4", "TOLVAR.INI");
        }
        const std::vector<NXProfileUnsaved> unsaved = NXTakeUnsavedProfiles();
        ASSERT_EQ(unsaved.size(), 1u);   // the file once, however often it failed
        EXPECT_EQ(unsaved[0].path, file);
        EXPECT_EQ(unsaved[0].error, EACCES);
        EXPECT_TRUE(NXTakeUnsavedProfiles().empty());   // taken
        EXPECT_EQ(Get("Nimbolux 3", "Home"), "1");
    });
    ::chmod(folder.c_str(), 0755);
    if (result == 77)
        GTEST_SKIP() << "this user writes into every folder";
    ASSERT_EQ(result, 0) << "the checks made as a user who cannot write the folder failed";

    {
        NXProfileBatch atExit;
        WritePrivateProfileString("Nimbolux 3", "Home", "5", "TOLVAR.INI");
    }
    EXPECT_EQ(Get("Nimbolux 3", "Home"), "5");
    EXPECT_TRUE(NXTakeUnsavedProfiles().empty());

    // A file at the limit: the save is refused and said on the error output.
    const std::string text = "[Nimbolux 3]\r\nHome=5\r\n;";
    dir.Write("nimbolux/TOLVAR.INI", text + std::string(kNXProfileMaxBytes - text.size() - 2, 'x') + "\r\n");
    {
        NXProfileBatch atExit;
        WritePrivateProfileString("Nimbolux 3", "Panels", "a value that does not fit", "TOLVAR.INI");
    }
    EXPECT_EQ(::access((folder + "/TOLVAR.INI").c_str(), F_OK), 0);
    EXPECT_EQ(std::filesystem::file_size(folder + "/TOLVAR.INI"), kNXProfileMaxBytes);
    EXPECT_TRUE(NXTakeUnsavedProfiles().empty());
}

TEST_F(CoreProfile, ASettingsFileThatIsNoFileIsNeitherReadNorWritten)
{
    // A pipe in the file's place: no waiting for a writer, the defaults, no write.
    const std::string folder = dir.path + "/nimbolux";
    ::mkdir(folder.c_str(), 0700);
    ASSERT_EQ(::mkfifo((folder + "/TOLVAR.INI").c_str(), 0600), 0);
    EXPECT_EQ(Get("Nimbolux 3", "Home"), "dflt");
    EXPECT_FALSE(WritePrivateProfileString("Nimbolux 3", "Home", "1", "TOLVAR.INI"));
    struct stat st;
    ASSERT_EQ(::stat((folder + "/TOLVAR.INI").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A file larger than a settings file can be (4 MB) is not read, and what was not read is
// never written over from the defaults: neither a key at a time nor in the batch written at
// exit. A file of exactly that size is still a settings file; a write that would take it past
// the limit (a key added, bare line ends written whole) is refused and said, and leaves the
// file as it was, so that the next start still reads it.
TEST_F(CoreProfile, AFileTooLargeToReadIsNeverWrittenOverNorWrittenPastTheLimit)
{
    constexpr size_t k4MB = size_t(4) << 20;
    const std::string added = "ShowTooltips=1\r\n";   // what the batch at exit adds
    struct Case {
        const char* name;
        size_t size;
        const char* lineEnd;
        bool read;
        bool keyWritten;     // Introduction=1 in the place of Introduction=0
        bool batchWritten;   // ShowTooltips=1 added
    };
    const Case cases[] = {
        {"exactly 4 MB", k4MB, "\r\n", true, true, false},
        {"4 MB less the batch's line", k4MB - added.size(), "\r\n", true, true, true},
        {"exactly 4 MB with bare line ends", k4MB, "\n", true, false, false},
        {"4 MB less 4 bytes with bare line ends", k4MB - 4, "\n", true, true, false},
        {"one byte over 4 MB", k4MB + 1, "\r\n", false, false, false},
    };
    for (const Case& c : cases) {
        const std::string end = c.lineEnd;
        const std::string head = "[Nimbolux 3]" + end + "Introduction=0" + end;
        // The rest of the file is a comment line.
        std::string text = head + ";" + std::string(c.size - head.size() - 1 - end.size(), 'x') + end;
        ASSERT_EQ(text.size(), c.size);
        dir.Write("nimbolux/TOLVAR.INI", text);
        EXPECT_EQ(Get("Nimbolux 3", "Introduction", "1"), c.read ? "0" : "1") << c.name;
        testing::internal::CaptureStderr();
        EXPECT_EQ(bool(WritePrivateProfileString("Nimbolux 3", "Introduction", "1", "TOLVAR.INI")), c.keyWritten)
            << c.name;
        {
            NXProfileBatch atExit;
            EXPECT_EQ(bool(WritePrivateProfileString("Nimbolux 3", "ShowTooltips", "1", "TOLVAR.INI")), c.read)
                << c.name;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string after = dir.Read("nimbolux/TOLVAR.INI");
        std::string want = text;
        if (c.keyWritten) {
            want = "[Nimbolux 3]\r\nIntroduction=1\r\n;" + text.substr(head.size() + 1);
            for (size_t at = 0; (at = want.find("x\n", at)) != std::string::npos; at += 3)
                want.replace(at, 2, "x\r\n");
        }
        if (c.batchWritten)
            want += added;
        EXPECT_LE(after.size(), std::max(k4MB, text.size())) << c.name << ": written past the limit";
        EXPECT_TRUE(after == want) << c.name << ": " << after.size() << " bytes, " << want.size() << " wanted";
        // Said once, however many writes were refused.
        const bool refused = c.read && !(c.keyWritten && c.batchWritten);
        const size_t first = said.find("TOLVAR.INI was not saved");
        EXPECT_EQ(first != std::string::npos, refused) << c.name << ": " << said;
        if (refused) {
            EXPECT_EQ(said.find("TOLVAR.INI was not saved", first + 1), std::string::npos) << c.name << ": " << said;
        }
        if (refused) {
            EXPECT_NE(said.find("the file is left as it was"), std::string::npos) << said;
        }
        // The next start reads what is on the disk.
        EXPECT_EQ(Get("Nimbolux 3", "Introduction", "-"), c.read ? (c.keyWritten ? "1" : "0") : "-") << c.name;
    }
}

// What keeps a settings file from being read or saved is told apart for the start to say:
// a pipe, a folder, a link to a device, UTF-16 or UTF-32 text, a file too large, one that
// cannot be read and a settings folder that is a file; a file whose text leaves no room for a
// run's settings under the limit is read and said to be at it. Checking never waits on the
// pipe. A file that is not read is never written over by a key.
TEST_F(CoreProfile, WhatKeepsASettingsFileFromBeingReadOrSavedIsToldApart)
{
    constexpr size_t k4MB = size_t(4) << 20;
    const std::string settings = "[Nimbolux 3]\r\nIntroduction=0\r\n";
    auto utf16 = [&](bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : settings)
            out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    std::string utf32 = std::string("\0\0\xFE\xFF", 4);
    for (const char c : settings)
        utf32 += std::string{'\0', '\0', '\0', c};
    // The settings and a work folder named mostly in Cyrillic (and one character past the
    // first 65536), without a byte-order mark: few of its bytes are zeros.
    std::u32string cyrillic = U"[Nimbolux 3]\r\nIntroduction=0\r\nWorkDir=/home/\u0410\u043d\u043d\u0430";
    for (int i = 0; i < 8; ++i)
        cyrillic += U"/\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b\u0410\u0441\u0442\u0440\u043e"
                    U"\u043d\u043e\u043c\u0438\u044f\u041d\u0430\u0431\u043b\u044e\u0434\u0435\u043d\u0438"
                    U"\u044f\u0417\u0432\u0451\u0437\u0434\u044b\u0438\u043f\u043b\u0430\u043d\u0435\u0442"
                    U"\u044b\u0432\u0435\u0441\u043d\u043e\u0439";
    cyrillic += U"\U0001D538\r\n";
    auto wide = [&](size_t unit, bool bigEndian) {
        std::u32string units;
        for (const char32_t c : cyrillic) {
            if (unit == 2 && c > 0xFFFF)
                units += {char32_t(0xD800 + ((c - 0x10000) >> 10)), char32_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
            else
                units += c;
        }
        std::string out;
        for (const char32_t u : units)
            for (size_t b = 0; b < unit; ++b)
                out += char(u >> (8 * (bigEndian ? unit - 1 - b : b)));
        return out;
    };
    // The same mostly Cyrillic text with one fault a damaged file or a careless tool leaves:
    // a NUL character in the folder's name, a first half of a surrogate pair alone, a second
    // half alone, and CR alone at each line end.
    auto damaged = [&](size_t unit, bool bigEndian, const std::u32string& fault) {
        std::u32string saved = cyrillic;
        std::u32string::size_type at = saved.find(U"/home/") + 6;
        saved.insert(at, fault);
        std::swap(cyrillic, saved);
        std::string out = wide(unit, bigEndian);
        std::swap(cyrillic, saved);
        return out;
    };
    auto crOnly = [&](size_t unit, bool bigEndian) {
        std::u32string saved = cyrillic, text;
        for (const char32_t c : cyrillic)
            if (c != U'\n')
                text += c;
        cyrillic = text;
        std::string out = wide(unit, bigEndian);
        cyrillic = saved;
        return out;
    };
    std::string utf8;
    for (const char32_t c : cyrillic) {
        if (c < 0x80) {
            utf8 += char(c);
        } else if (c < 0x800) {
            utf8 += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        } else {
            utf8 += {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
                     char(0x80 | (c & 0x3F))};
        }
    }
    // The same text in 8-bit Latin-1: each character that is no Latin-1 one as a byte of its own.
    std::string latin1;
    for (const char32_t c : cyrillic)
        latin1 += c < 0x80 ? char(c) : char(0xC0 + (c & 0x3F));
    std::string crOnlyLatin1;
    for (const char c : latin1)
        if (c != '\n')
            crOnlyLatin1 += c;
    // Settings and then a comment line, size bytes in all, with the line end given.
    auto sized = [&](size_t size, const std::string& end) {
        std::string text = "[Nimbolux 3]" + end + "Introduction=0" + end;
        return text + ";" + std::string(size - text.size() - 1 - end.size(), 'x') + end;
    };
    const std::string folder = dir.path + "/nimbolux", file = folder + "/TOLVAR.INI";
    using S = NXProfileState;
    struct Case {
        const char* name;
        std::string bytes;             // a regular file of these bytes, unless made
        void (*make)(const std::string& file);
        S state;
        int error;
        bool read;
    };
    const Case cases[] = {
        {"no file", "", [](const std::string&) {}, S::Usable, 0, false},
        {"a settings file", settings, nullptr, S::Usable, 0, true},
        {"UTF-8 text with its mark", "\xEF\xBB\xBF" + settings, nullptr, S::Usable, 0, true},
        {"a pipe", "", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, S::NotAFile, 0, false},
        {"a folder", "", [](const std::string& f) { ASSERT_EQ(::mkdir(f.c_str(), 0700), 0); }, S::NotAFile, 0, false},
        {"a link to /dev/zero", "", [](const std::string& f) { ASSERT_EQ(::symlink("/dev/zero", f.c_str()), 0); },
         S::NotAFile, 0, false},
        {"UTF-16 text", utf16(false), nullptr, S::NotText, 0, false},
        {"UTF-16 big-endian text", utf16(true), nullptr, S::NotText, 0, false},
        {"UTF-32 big-endian text", utf32, nullptr, S::NotText, 0, false},
        {"UTF-16 text without its mark", utf16(false).substr(2), nullptr, S::NotText, 0, false},
        {"UTF-16 big-endian text without its mark", utf16(true).substr(2), nullptr, S::NotText, 0, false},
        {"UTF-32 big-endian text without its mark", utf32.substr(4), nullptr, S::NotText, 0, false},
        {"UTF-16 text without its mark, cut in a character", utf16(false).substr(2, 41), nullptr, S::NotText, 0,
         false},
        {"UTF-16 text without its mark, mostly Cyrillic", wide(2, false), nullptr, S::NotText, 0, false},
        {"UTF-16 big-endian text without its mark, mostly Cyrillic", wide(2, true), nullptr, S::NotText, 0, false},
        {"UTF-32 text without its mark, mostly Cyrillic", wide(4, false), nullptr, S::NotText, 0, false},
        {"UTF-32 big-endian text without its mark, mostly Cyrillic", wide(4, true), nullptr, S::NotText, 0, false},
        {"UTF-16 text without its mark, mostly Cyrillic, cut in a character",
         wide(2, false).substr(0, wide(2, false).size() - 5), nullptr, S::NotText, 0, false},
        {"UTF-16 text without its mark, mostly Cyrillic, zeros after it", wide(2, false) + std::string(64, '\0'),
         nullptr, S::NotText, 0, false},
        {"UTF-16 text without its mark, mostly Cyrillic, one NUL", damaged(2, false, std::u32string(1, U'\0')),
         nullptr, S::NotText, 0, false},
        {"UTF-16 big-endian text without its mark, mostly Cyrillic, one NUL",
         damaged(2, true, std::u32string(1, U'\0')), nullptr, S::NotText, 0, false},
        {"UTF-16 text without its mark, mostly Cyrillic, a first half of a pair alone",
         damaged(2, false, std::u32string(1, char32_t(0xD801))), nullptr, S::NotText, 0, false},
        {"UTF-16 big-endian text without its mark, mostly Cyrillic, a second half of a pair alone",
         damaged(2, true, std::u32string(1, char32_t(0xDC01))), nullptr, S::NotText, 0, false},
        {"UTF-16 text without its mark, mostly Cyrillic, CR alone ends its lines", crOnly(2, false), nullptr,
         S::NotText, 0, false},
        {"UTF-16 big-endian text without its mark, mostly Cyrillic, CR alone ends its lines", crOnly(2, true),
         nullptr, S::NotText, 0, false},
        {"UTF-32 text without its mark, mostly Cyrillic, one NUL", damaged(4, false, std::u32string(1, U'\0')),
         nullptr, S::NotText, 0, false},
        // 8-bit text whose lines end in CR alone (an editor of old Macintosh systems): read line by line.
        {"ASCII text, CR alone ends its lines", "[Nimbolux 3]\rIntroduction=0\r", nullptr, S::Usable, 0, true},
        {"Latin-1 text, mostly not ASCII, CR alone ends its lines", crOnlyLatin1, nullptr, S::Usable, 0, true},
        // Zero bytes in 8-bit text beside a line end and an '=': no wide text.
        {"8-bit text with single zeros beside its line ends and '='",
         std::string("[Nimbolux 3]\r\nIntroduction=0\r\n;a=\0\r\n\n\0\r\n", 40) + latin1, nullptr, S::Usable, 0, true},
        {"UTF-8 text, mostly Cyrillic", utf8, nullptr, S::Usable, 0, true},
        {"Latin-1 text, mostly not ASCII", latin1, nullptr, S::Usable, 0, true},
        // A damaged 8-bit file: a block of zeros where a write was lost is no wide text.
        {"8-bit text with a run of zeros", settings + std::string(200, '\0') + "\r\n", nullptr, S::Usable, 0, true},
        {"8-bit text, mostly not ASCII, with a run of zeros", latin1 + std::string(7, '\0') + "\r\n", nullptr,
         S::Usable, 0, true},
        {"one byte over 4 MB", sized(k4MB + 1, "\r\n"), nullptr, S::TooLarge, 0, false},
        {"exactly 4 MB", sized(k4MB, "\r\n"), nullptr, S::AtTheLimit, 0, true},
        {"under 4 MB, over it with whole line ends", sized(k4MB - 4, "\n"), nullptr, S::AtTheLimit, 0, true},
        {"3 MB", sized(k4MB - (k4MB >> 2), "\r\n"), nullptr, S::Usable, 0, true},
        {"a settings folder that is a file", "", [](const std::string& f) {
             ::rmdir(f.substr(0, f.rfind('/')).c_str());
             std::ofstream(f.substr(0, f.rfind('/'))) << "a file";
         },
         S::Unreadable, ENOTDIR, false},
        {"a file no one may read", "", [](const std::string& f) {
             std::ofstream(f) << "[Nimbolux 3]\r\nIntroduction=0\r\n";
             ::chmod(f.c_str(), 0);
         },
         S::Unreadable, EACCES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::mkdir(folder.c_str(), 0700);
        if (c.make)
            c.make(file);
        else
            dir.Write("nimbolux/TOLVAR.INI", c.bytes);
        auto checks = [&] {
            const NXProfileCheck check = NXCheckProfileFile("TOLVAR.INI");
            EXPECT_EQ(int(check.state), int(c.state));
            EXPECT_EQ(check.path, file);
            EXPECT_EQ(check.error, c.error);
            EXPECT_EQ(Get("Nimbolux 3", "Introduction", "-"), c.read ? "0" : "-");
            if (c.state != S::Usable && c.state != S::AtTheLimit) {
                struct stat before {}, after {};
                ::lstat(file.c_str(), &before);
                EXPECT_FALSE(WritePrivateProfileString("Nimbolux 3", "Introduction", "1", "TOLVAR.INI"));
                { NXProfileBatch atExit; WritePrivateProfileString("Nimbolux 3", "ShowTooltips", "1", "TOLVAR.INI"); }
                ::lstat(file.c_str(), &after);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_size, before.st_size);
                if (!c.make) {
                    EXPECT_TRUE(dir.Read("nimbolux/TOLVAR.INI") == c.bytes) << "written over";
                }
            }
        };
        // A user who reads every file (root) checks a file it may not read as one who cannot.
        if (c.error == EACCES && ::access(file.c_str(), R_OK) == 0) {
            const int result = AsAUserWhoCannotReadEveryFile(checks);
            if (result == 77) {
                std::printf("skipped: %s (this user reads every file)\n", c.name);
            } else {
                EXPECT_EQ(result, 0) << "the checks made as a user who cannot read the file failed";
            }
        } else {
            checks();
        }
        std::filesystem::remove_all(folder);
    }
}

// A save keeps what was written into the file after the program read it: by another program
// between the read and the rename (here: just before the rename), a key at a time and in the
// batch written at exit alike, and by another copy saving the same file at the same time.
TEST_F(CoreProfile, ASaveKeepsWhatWasWrittenIntoTheFileMeanwhile)
{
    static std::string s_file;
    static int s_appends;
    s_file = dir.path + "/nimbolux/TOLVAR.INI";
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "in a batch" : "a key at a time");
        dir.Write("nimbolux/TOLVAR.INI", "[Nimbolux 3]\r\nA=1\r\n");
        EXPECT_EQ(Get("Nimbolux 3", "A"), "1");
        s_appends = 0;
        NXSetReplaceTestHook([](const std::string&) {
            if (s_appends++ == 0)
                std::ofstream(s_file, std::ios::app | std::ios::binary) << "Other=appended\r\n";
        });
        {
            std::unique_ptr<NXProfileBatch> atExit(batch ? new NXProfileBatch : nullptr);
            EXPECT_TRUE(WritePrivateProfileString("Nimbolux 3", "B", "2", "TOLVAR.INI"));
            EXPECT_TRUE(WritePrivateProfileString("Nimbolux 3", "A", "3", "TOLVAR.INI"));
        }
        NXSetReplaceTestHook(nullptr);
        EXPECT_EQ(dir.Read("nimbolux/TOLVAR.INI"), "[Nimbolux 3]\r\nA=3\r\nOther=appended\r\nB=2\r\n");
        EXPECT_EQ(Get("Nimbolux 3", "Other"), "appended");
    }

    // Two copies, each saving keys of its own one at a time.
    constexpr int kKeys = 40;
    dir.Write("nimbolux/TOLVAR.INI", "[Nimbolux 3]\r\n");
    pid_t copies[2];
    for (int copy = 0; copy < 2; ++copy) {
        copies[copy] = ::fork();
        if (copies[copy] == 0) {
            bool all = true;
            for (int i = 0; i < kKeys; ++i) {
                const std::string key = "Copy" + std::to_string(copy) + "Key" + std::to_string(i);
                all = WritePrivateProfileString("Nimbolux 3", key.c_str(), "1", "TOLVAR.INI") && all;
            }
            ::_exit(all ? 0 : 1);
        }
    }
    for (const pid_t pid : copies) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int lost = 0;
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < kKeys; ++i)
            lost += Get("Nimbolux 3", ("Copy" + std::to_string(copy) + "Key" + std::to_string(i)).c_str()) != "1";
    EXPECT_EQ(lost, 0) << dir.Read("nimbolux/TOLVAR.INI");
}
