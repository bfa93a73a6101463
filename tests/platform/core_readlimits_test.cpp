// The checked reader of whole files from outside and the loader of the program's modules:
// a file over the reader's size limit is refused, and a module's table of another version
// is never used.
#include "platform/core_regularfile.h"
#include "platform/modules.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_module.h"
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(RegularFileReader, ReadsUpToItsLimitAndRefusesWhatIsLargerOrNoFile)
{
    const std::string folder = MakeTestFolder("nx_readlimit_");
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "/ten.bin";
    // The unnamed stream closes at the end of this statement, so all ten bytes are written out
    // before the first read.
    std::ofstream(file, std::ios::binary) << "0123456789";
    // No writer ever opens this pipe, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    fs::create_directory(folder + "/sub");
    struct Case {
        const char* what;
        std::string path;
        size_t limit;
        // The two results differ for a file over the limit: it is opened and then refused, while a
        // pipe, a folder and a missing path count as not opened.
        bool read, opened;
    } cases[] = {
        {"a file under the limit", file, 11, true, true},
        {"a file of just the limit", file, 10, true, true},
        {"a file one byte over the limit", file, 9, false, true},
        {"a file over a limit of nothing", file, 0, false, true},
        {"a pipe", folder + "/pipe", 100, false, false},
        {"a folder", folder + "/sub", 100, false, false},
        {"no file", folder + "/none", 100, false, false},
    };
    for (const Case& c : cases) {
        std::string out = "left over";
        // Starting from the opposite of the expected value makes a call that leaves the flag unset
        // fail the check.
        bool opened = !c.opened;
        EXPECT_EQ(NXReadRegularFile(c.path, out, c.limit, &opened), c.read) << c.what;
        EXPECT_EQ(opened, c.opened) << c.what;
        // A refusal must also clear the old text, so a caller can't take "left over" for the
        // contents of the file.
        EXPECT_EQ(out, c.read ? "0123456789" : "") << c.what;
    }
    fs::remove_all(folder);
}

namespace {

// The module's path is taken from the environment variable, so a test sets that before it calls
// this.
const NXTestModuleTable* LoadTestModule(int version, std::string* error)
{
    return NXLoadModuleTable<NXTestModuleTable>("nx_test_module.so", "NX_TEST_MODULE_FILE",
                                                "nx_test_module_table", version, "the test module",
                                                "The test goes on", error);
}

}  // namespace

TEST(ModuleTables, ATableOfItsVersionIsUsedAndOneOfAnotherIsRefusedWithTheReason)
{
    ::setenv("NX_TEST_MODULE_FILE", NX_TEST_MODULE, 1);
    std::string error;
    const NXTestModuleTable* table = LoadTestModule(kNXTestModuleVersion, &error);
    ASSERT_NE(table, nullptr) << error;
    EXPECT_EQ(table->answer(), 42);
    // Asking for one version less and one more shows that the match must be exact: a newer table
    // is refused just like an older one.
    for (int other : {kNXTestModuleVersion - 1, kNXTestModuleVersion + 1}) {
        error.clear();
        EXPECT_EQ(LoadTestModule(other, &error), nullptr) << other;
        EXPECT_NE(error.find("another version"), std::string::npos) << error;
        EXPECT_NE(error.find("the test module"), std::string::npos) << error;
    }
    ::unsetenv("NX_TEST_MODULE_FILE");
}
