// The start says, in one box naming the file, when the installation's settings file
// (TOLVAR.INI) is not read or this run's settings will not be saved to it; the file is left
// as it was through the run and its end.
#include "app/nx3app.h"
#include "document/nx3doc.h"
#include "document/docstate.h"
#include "document/preferences.h"
#include "document/startupservices.h"
#include "platform/doc_instance.h"
#include "tests/app/view_fixture.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using viewtest::RecordBox;
using viewtest::TestApp;

std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// UTF-16 text of ASCII text, with its byte-order mark.
std::string Utf16(const std::string& text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text)
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

// A program folder whose data are the build's, and settings and runtime folders of the
// test's own.
struct SettingsFileAtStart : ::testing::Test {
    fs::path base, prog, ini;
    std::string savedConfig, savedRuntime, savedCwd;
    NXMessageBoxTestHook savedBoxHook = nullptr;
    void SetUp() override
    {
        base = MakeTestFolder("nx_inibox_");
        ASSERT_FALSE(base.empty());
        prog = base / "prog";
        fs::create_directories(prog / "MEDIA" / "Start");
        fs::copy_file(fs::path(NX_BUILD_DIR) / "MEDIA" / "Start" / "Loading.pic", prog / "MEDIA" / "Start" / "Loading.pic");
        fs::create_directories(prog / "MEDIA" / "SKYOBJCT");
        fs::create_directory_symlink(fs::path(NX_BUILD_DIR) / "MEDIA" / "SKYOBJCT" / "ICONS",
                                     prog / "MEDIA" / "SKYOBJCT" / "ICONS");
        fs::create_directory_symlink(fs::path(NX_BUILD_DIR) / "MEDIA" / "panels", prog / "MEDIA" / "panels");
        for (const char* root : {"CATALOGS", "PLANDATA"})
            fs::create_directory_symlink(fs::path(NX_BUILD_DIR) / root, prog / root);
        fs::copy_file(fs::path(NX_BUILD_DIR) / "Default.NX3", prog / "Default.NX3");
        ini = base / "config" / "nimbolux" / "TOLVAR.INI";
        fs::create_directories(ini.parent_path());
        fs::create_directories(base / "run");
        fs::create_directories(base / "cwd");
        savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        savedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (base / "run").c_str(), 1);
        savedCwd = fs::current_path().string();
        fs::current_path(base / "cwd");
        CDocWinApp::s_arguments.clear();
        viewtest::RecordedBoxes().clear();
        savedBoxHook = NXSetMessageBoxTestHook(RecordBox);
    }
    void TearDown() override
    {
        NXSetMessageBoxTestHook(savedBoxHook);
        fs::current_path(savedCwd);
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        if (savedRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        std::error_code ec;
        fs::permissions(ini, fs::perms::owner_all, ec);
        fs::remove_all(base, ec);
    }
};

}  // namespace

// A pipe, a folder, a link to a device, UTF-16 text and a file at the 4 MB limit in the
// settings file's place: the start goes on (never waiting on the pipe) and shows one box
// that names the file and says what becomes of the run's settings; the file is as it was
// after the run has ended. A usable file says nothing.
TEST_F(SettingsFileAtStart, AFileThatIsNotReadOrNotSavedIsSaidInOneBox)
{
    const std::string settings = "[Nimbolux 3]\r\nIntroduction=0\r\n";
    std::string atTheLimit = settings;
    while (atTheLimit.size() < (size_t(4) << 20))
        atTheLimit += ";" + std::string(std::min<size_t>(1021, (size_t(4) << 20) - atTheLimit.size() - 3), 'x') + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;        // a regular file with these bytes, unless made
        void (*make)(const fs::path&);
        const char* said;         // a part of the box; null: no box
        bool read;                // the preferences come from the file
    };
    const Case cases[] = {
        {"a pipe", "", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is not a regular file (a folder, pipe or device) and was not read", false},
        {"a folder", "", [](const fs::path& p) { fs::create_directory(p); },
         "is not a regular file (a folder, pipe or device) and was not read", false},
        {"a link to /dev/zero", "", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "is not a regular file (a folder, pipe or device) and was not read", false},
        {"UTF-16 text", Utf16(settings, false), nullptr, "is UTF-16 or UTF-32 text", false},
        {"UTF-16 big-endian text", Utf16(settings, true), nullptr, "is UTF-16 or UTF-32 text", false},
        {"a file at the 4 MB limit", atTheLimit, nullptr,
         "it was read, but settings changed in this run that would take it past 4 MB are not saved", true},
        {"a usable file", settings, nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.make)
            c.make(ini);
        else
            std::ofstream(ini, std::ios::binary) << c.bytes;
        struct stat before {};
        ASSERT_EQ(::lstat(ini.c_str(), &before), 0);
        // The preferences are read before the start, as the program reads them.
        const PreferencesRecord saved = g_Preferences;
        g_Preferences.Load();
        EXPECT_EQ(g_Preferences.m_introduction, c.read ? 0 : 1);
        {
            TestApp app;
            app.module = (prog / "nimbolux").string();
            ASSERT_TRUE(app.InitInstance());
            // The boxes about the settings file. This program folder holds only what the
            // start needs: a picture or catalogue it lacks is said too, once in the process,
            // by whichever start first meets it, and is not this case's concern.
            std::vector<std::string> said, all;
            for (const std::string& box : viewtest::RecordedBoxes()) {
                all.push_back(box);
                if (box.find(ini.string()) != std::string::npos)
                    said.push_back(box);
            }
            std::string boxes;
            for (const std::string& box : all)
                boxes += "\n  " + box;
            EXPECT_EQ(said.size(), c.said ? 1u : 0u) << boxes;
            if (c.said && said.size() == 1) {
                EXPECT_EQ(said[0].rfind("The settings file " + ini.string() + " ", 0), 0u) << said[0];
                EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
                EXPECT_NE(said[0].find("not saved"), std::string::npos) << said[0];
            }
            app.Shutdown();
        }
        g_Preferences = saved;
        struct stat after {};
        ASSERT_EQ(::lstat(ini.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (c.said && !c.make) {
            EXPECT_TRUE(ReadBytes(ini) == c.bytes) << "the file was written: " << ReadBytes(ini).size() << " bytes";
        }
        TearDown();
        SetUp();
    }
}

namespace {
struct HomeDoc : DocumentState {
    HomeDoc() { InitNewDocument(); }
};
}  // namespace

// A home in the settings file that is no place (past a pole, past the antimeridian, numbers
// out of range) is not taken: the built-in home stands for it, and the first return home
// says which text was refused and where a home is set; a file without the key says nothing.
TEST(SettingsFileHome, ReturnHomeSaysWhenTheFilesHomeIsNoPlace)
{
    static std::vector<std::string> boxes;
    const NXMessageBoxTestHook savedHook = NXSetMessageBoxTestHook([](LPCSTR text, LPCSTR, UINT) {
        boxes.push_back(text ? text : "");
        return IDOK;
    });
    const PreferencesRecord saved = g_Preferences;
    const std::string folder = MakeTestFolder("return_home_");
    ASSERT_FALSE(folder.empty());
    const std::string ini = folder + "/TOLVAR.INI";
    static int s_run = 0;   // each run of the test its own texts: the program says one once
    const std::string height = std::to_string(++s_run);
    const std::string texts[] = {"0 5 0 90 30 0 " + height, "180 1 1 10 0 0 " + height, "10 0 1 91 0 0 " + height,
                                 ""};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::filesystem::remove(ini);
        if (!text.empty()) {
            ASSERT_TRUE(WritePrivateProfileString("Nimbolux 3", "Preferences Location", text.c_str(), ini.c_str()));
        }
        g_Preferences.Load(ini.c_str());
        EXPECT_EQ(g_Preferences.m_refusedHome, text);
        boxes.clear();
        HomeDoc doc;
        doc.SetPositionType(3);
        doc.ReturnHome();
        doc.ReturnHome();
        EXPECT_EQ(doc.m_positionType, 0);
        EXPECT_NEAR(doc.m_positionValue[1], 51.5 * M_PI / 180, 1e-12);
        if (text.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("\"" + text + "\", is no place on the Earth"), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find("File > Preferences"), std::string::npos) << boxes[0];
        }
    }
    g_Preferences = saved;
    NXSetMessageBoxTestHook(savedHook);
    std::filesystem::remove_all(folder);
}
