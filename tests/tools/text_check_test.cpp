// The program's texts in its character set: the resource compiler's conversion of every
// kind of text resource, the marks the build's text check looks for, the check program on
// small trees with one fault each, and the check on the texts the build made.
#include "support/run_command.h"
#include "support/test_folder.h"
#include "tools/lib/text_check.h"

#include "platform/afx.h"
#include "platform/core_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kResgen = std::string(NX_BUILD_DIR) + "/res/nx_resgen";
const std::string kCheck = std::string(NX_BUILD_DIR) + "/tools/nx_check_texts";

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of the test's own, removed at the end.
struct Folder {
    fs::path path = MakeTestFolder("nx_text_check_");
    ~Folder()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};

// Runs a tool; its status and what it wrote on its error output.
int RunTool(const std::string& command, std::string* errors = nullptr)
{
    const std::string out = RunCommand("(" + command + ") 2>&1; echo \"status $?\"");
    const size_t at = out.rfind("status ");
    if (errors)
        *errors = out.substr(0, at);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 7);
}

std::string Put32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += char(v >> (8 * i));
    return s;
}
std::string Put16(uint32_t v) { return std::string{char(v), char(v >> 8)}; }

// A bundle of one resource of that type and name, written as nx_resgen --bundle does.
std::string OneResourceBundle(const std::string& type, const std::string& name, const std::string& data)
{
    return "NXRESBN1" + Put32(1) + std::string(1, '\1') + Put16(uint32_t(type.size())) + type +
           Put16(uint32_t(name.size())) + name + Put32(uint32_t(data.size())) + data;
}

}  // namespace

TEST(TextCheck, FindsTheMarksOfATextGoneWrong)
{
    const struct {
        const char* text;
        size_t faults;
        const char* what;  // of the first fault
    } cases[] = {
        {"90\xB0", 0, ""},                                       // the degree sign in the program's set
        {"15\xB0  (1h  R.A.)", 0, ""},
        {"D\xE0 Nang, L\xF3" "dz, \x8A" "ibenik", 0, ""},
        {"Is it near?  Yes? No.", 0, ""},                        // a question mark after a word
        {"90\xC2\xB0", 1, "UTF-8 read as Windows-1252"},         // "90Â°"
        {"Cital\xC3\xA1 and Tup\xC3\xA3", 2, "UTF-8 read as Windows-1252"},
        {"It\xE2\x80\x99s", 1, "UTF-8 read as Windows-1252"},    // a typographic apostrophe
        {"\xF0\x9F\x8C\x99 Moon", 1, "UTF-8 read as Windows-1252"},
        {"Mo\xEF\xBF\xBDn", 1, "the replacement character U+FFFD (as UTF-8)"},
        {"Hunting?Dogs", 1, "a question mark standing for a letter"},
        {"Gy?r and ?", 1, "a question mark standing for a letter"},
        {"\xC3\x28 \xE2\x82 \xC2", 0, ""},                       // bytes that are no whole UTF-8 sequence
    };
    for (const auto& c : cases) {
        const std::vector<TextFault> faults = FindTextFaults(c.text);
        EXPECT_EQ(faults.size(), c.faults) << c.text;
        if (!faults.empty() && c.faults) {
            EXPECT_EQ(faults[0].what, c.what) << c.text;
        }
    }
    const std::vector<TextFault> one = FindTextFaults("Step 90\xC2\xB0 here");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].offset, 7u);
    EXPECT_EQ(one[0].excerpt, "Step 90\\xC2\\xB0 here");
}

// Menus, accelerator tables, dialog templates, strings and RCDATA texts written in UTF-8
// are stored in the program's character set; other files byte for byte.
TEST(TextCheck, ResourceCompilerStoresEveryKindOfTextInTheProgramsCharacterSet)
{
    if (!fs::exists(kResgen))
        GTEST_SKIP() << "nx_resgen has not been built";
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    WriteFile(dir.path / "menus/781.txt", "POPUP Step\n    ITEM 39061 90\xC2\xB0\n    ITEM 39063 2\xC2\xB0" "30' (10m R.A.)\nEND\n");
    WriteFile(dir.path / "accelerators/128.txt", "# keys \xE2\x80\x93 shown nowhere\n32914 Ctrl+F\n");
    WriteFile(dir.path / "dialogs/300.txt",
              "DIALOG 0 0 100 50\nCAPTION \"Step 15\xC2\xB0\"\nCONTROL Static 1000 2 2 60 8 \"R\xC3\xA9sum\xC3\xA9\"\n");
    WriteFile(dir.path / "strings/a.txt", "100\t10\xC2\xB0 north\n");
    WriteFile(dir.path / "rcdata/7.txt", "Cape\xC2\xA0Town \xE2\x82\xAC\n");
    WriteFile(dir.path / "rcdata/8.bin", std::string("\xC2\xB0\x00\xFF", 4));
    const std::string bundle = (dir.path / "out.nxr").string();
    std::string files;
    for (const char* f : {"menus/781.txt", "accelerators/128.txt", "dialogs/300.txt", "strings/a.txt", "rcdata/7.txt",
                          "rcdata/8.bin"})
        files += " " + (dir.path / f).string();
    std::string errors;
    ASSERT_EQ(RunTool(kResgen + " --bundle " + bundle + files, &errors), 0) << errors;

    std::vector<ShownText> texts;
    std::string why;
    ASSERT_TRUE(BundleTexts(bundle, texts, &why)) << why;
    for (const ShownText& t : texts)
        EXPECT_TRUE(FindTextFaults(t.text).empty()) << t.where << ": " << t.text;
    std::unique_ptr<NXModule> m(NXModule::LoadBundle(bundle.c_str(), &why));
    ASSERT_NE(m, nullptr) << why;
    auto resource = [&](LPCSTR name, LPCSTR type) {
        HRSRC r = FindResource(m.get(), name, type);
        if (!r)
            return std::string("(none)");
        return std::string((const char*)LockResource(LoadResource(m.get(), r)), SizeofResource(m.get(), r));
    };
    EXPECT_EQ(resource(MAKEINTRESOURCE(781), RT_MENU),
              "POPUP Step\n    ITEM 39061 90\xB0\n    ITEM 39063 2\xB0" "30' (10m R.A.)\nEND\n");
    EXPECT_EQ(resource(MAKEINTRESOURCE(128), RT_ACCELERATOR), "# keys \x96 shown nowhere\n32914 Ctrl+F\n");
    EXPECT_EQ(resource(MAKEINTRESOURCE(7), RT_RCDATA), "Cape\xA0Town \x80\n");
    EXPECT_EQ(resource(MAKEINTRESOURCE(8), RT_RCDATA), std::string("\xC2\xB0\x00\xFF", 4));
    char text[64];
    LoadString(m.get(), 100, text, sizeof text);
    EXPECT_STREQ(text, "10\xB0 north");
    bool dialogSeen = false;
    for (const ShownText& t : texts)
        if (t.where == "dialog #300 control 1000") {
            dialogSeen = true;
            EXPECT_EQ(t.text, "R\xE9sum\xE9");
        }
    EXPECT_TRUE(dialogSeen);

    // A menu or an RCDATA text with a character the set cannot show stops the build.
    for (const char* bad : {"menus/782.txt", "rcdata/9.txt"}) {
        WriteFile(dir.path / bad, "POPUP X\n    ITEM 1 \xE4\xB8\xAD\nEND\n");
        EXPECT_NE(RunTool(kResgen + " --bundle " + bundle + " " + (dir.path / bad).string(), &errors), 0) << bad;
        EXPECT_NE(errors.find(bad), std::string::npos) << errors;
    }
}

// The tooltip table, authored in UTF-8 under data/, goes into the data tree in the program's
// character set; a table that is not UTF-8 or holds a character the set lacks stops the build.
TEST(TextCheck, TooltipTableIsWrittenInTheProgramsCharacterSet)
{
    const std::string tool = std::string(NX_BUILD_DIR) + "/tools/nx_text_to_1252";
    if (!fs::exists(tool))
        GTEST_SKIP() << "nx_text_to_1252 has not been built";
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path in = dir.path / "ToolTips.txt", out = dir.path / "out.txt";
    const struct {
        std::string utf8;
        bool good;
        std::string stored;
    } cases[] = {
        {"# id, text\n1001\tTurn by 90\xC2\xB0\t0\t\n", true, "# id, text\n1001\tTurn by 90\xB0\t0\t\n"},
        {"1002\tThe Moon\xE2\x80\x99s phase \xE2\x80\x93 now\t0\t\n", true, "1002\tThe Moon\x92s phase \x96 now\t0\t\n"},
        {"1003\tTurn by 90\xB0\t0\t\n", false, ""},          // already Windows-1252: not UTF-8
        {"1004\t\xE4\xB8\xAD\t0\t\n", false, ""},            // no form in the set
    };
    for (const auto& c : cases) {
        WriteFile(in, c.utf8);
        fs::remove(out);
        std::string errors;
        EXPECT_EQ(RunTool(tool + " " + in.string() + " " + out.string(), &errors) == 0, c.good) << errors;
        if (!c.good) {
            EXPECT_NE(errors.find("ToolTips.txt:1"), std::string::npos) << errors;
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        std::ifstream f(out, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()), c.stored);
    }
}

// The check program passes a clean tree, and stops on a fault in each kind of text it
// reads, naming the place.
TEST(TextCheck, BuildCheckStopsOnAFaultInEachKindOfTextAndNamesItsPlace)
{
    const fs::path builtIndex = fs::path(NX_BUILD_DIR) / "INDEX/find_planets.kwd";
    if (!fs::exists(kCheck) || !fs::exists(kResgen) || !fs::exists(builtIndex))
        GTEST_SKIP() << "the check program or the keyword indexes have not been built";
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    const fs::path tree = dir.path / "tree";
    WriteFile(dir.path / "res/menus/781.txt", "POPUP Step\n    ITEM 39061 90\xC2\xB0\nEND\n");
    WriteFile(dir.path / "res/strings/a.txt", "100\tHunting Dogs\n");
    const std::string bundle = (dir.path / "res.nxr").string();
    ASSERT_EQ(RunTool(kResgen + " --bundle " + bundle + " " + (dir.path / "res/menus/781.txt").string() + " " +
                  (dir.path / "res/strings/a.txt").string()),
              0);
    const std::string tips = "# control, text, variant, page\n1001\tType the beginning of a name\t0\t\n";
    const std::string page = "<html><body>The step of 90\xB0.</body></html>\n";
    auto makeTree = [&] {
        fs::remove_all(tree);
        WriteFile(tree / "MEDIA/ToolTips.txt", tips);
        WriteFile(tree / "MEDIA/BOOK/A/PAGE.HTM", page);
        fs::create_directories(tree / "INDEX");
        fs::copy_file(builtIndex, tree / "INDEX/find_planets.kwd");
        WriteFile(tree / "INDEX/FCOMNAM.IDX", "1P/Halley" + std::string(39, '\0') + std::string(4, '\1'));
        WriteFile(tree / "INDEX/fastrds.idx", std::string(2, '\0') + "Ceres" + std::string(13, '\0'));
    };
    makeTree();
    std::string errors;
    EXPECT_EQ(RunTool(kCheck + " " + bundle + " " + tree.string(), &errors), 0) << errors;

    const struct {
        const char* name;
        std::string bundle;  // empty: the clean one
        const char* file;    // under the tree, written with bytes
        std::string bytes;
        const char* place;   // what the message names
    } cases[] = {
        {"a menu in UTF-8", OneResourceBundle("#4", "#781", "POPUP Step\n    ITEM 39061 90\xC2\xB0\nEND\n"), "", "",
         "menu #781"},
        {"a string with a question mark for a letter", "NXRESBN1" + Put32(1) + std::string(1, '\0') + Put32(61) +
                                                           Put32(12) + "Hunting?Dogs",
         "", "", "string 61"},
        {"a tooltip with the replacement character", "", "MEDIA/ToolTips.txt",
         tips + "1002\tThe Mo\xEF\xBF\xBDn\t0\t\n", "ToolTips.txt:3"},
        {"a book page in UTF-8", "", "MEDIA/BOOK/A/PAGE.HTM", "<p>90\xC2\xB0</p>", "PAGE.HTM"},
        {"a keyword index that is no index", "", "INDEX/find_stars.kwd", "not an index", "find_stars.kwd"},
        {"an asteroid name in UTF-8", "", "INDEX/fastrds.idx",
         std::string(2, '\0') + "Ceres" + std::string(13, '\0') + std::string(2, '\0') + "Pal\xC3\xA1" +
             std::string(13, '\0'),
         "fastrds.idx record 1"},
        {"a comet name index cut short", "", "INDEX/FCOMNAM.IDX", "1P/Halley", "FCOMNAM.IDX"},
        {"an accelerator table in UTF-8", OneResourceBundle("#9", "#128", "# keys \xE2\x80\x93 here\n32914 Ctrl+F\n"), "",
         "", "accelerator table #128"},
        {"a catalogue's .ctl table in UTF-8", "", "CATALOGS/stars.ctl", "Alpha\tCital\xC3\xA1\n", "stars.ctl"},
        {"a media .txt table with a question mark for a letter", "", "MEDIA/PLAYERS/intro.txt", "Hunting?Dogs\n",
         "intro.txt"},
    };
    for (const auto& c : cases) {
        makeTree();
        std::string useBundle = bundle;
        if (!c.bundle.empty()) {
            useBundle = (dir.path / "bad.nxr").string();
            WriteFile(useBundle, c.bundle);
        }
        if (*c.file)
            WriteFile(tree / c.file, c.bytes);
        EXPECT_EQ(RunTool(kCheck + " " + useBundle + " " + tree.string(), &errors), 1) << c.name;
        EXPECT_NE(errors.find(c.place), std::string::npos) << c.name << ": " << errors;
    }
}

// Every text the program shows from res/ and from the data tree the build made.
TEST(TextCheck, EveryTextTheBuiltProgramShowsIsInItsCharacterSet)
{
    const std::string bundle = std::string(NX_BUILD_DIR) + "/res/nx_res_texts.nxr";
    if (!fs::exists(kCheck) || !fs::exists(bundle) || !fs::exists(fs::path(NX_BUILD_DIR) / "INDEX/find_all.kwd"))
        GTEST_SKIP() << "the check program, the resource bundle or the keyword indexes have not been built";
    std::string errors;
    EXPECT_EQ(RunTool(kCheck + " " + bundle + " " + NX_BUILD_DIR, &errors), 0) << errors;
}
