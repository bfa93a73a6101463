// A test program's captured standard output and error are written to a file in its own
// temporary folder, which the capture's end removes, never to the shared /tmp
// (tests/support/own_captures.cpp), where a check of what other tests leave behind would
// see it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(TestRun, ACapturedStreamIsWrittenInTheTestProgramsOwnTemporaryFolder)
{
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_TRUE(tmp && *tmp == '/');
    const std::string own = fs::canonical(tmp).string() + "/gtest_captured_stream.";
    for (const int fd : {1, 2}) {
        SCOPED_TRACE(fd == 1 ? "standard output" : "standard error");
        if (fd == 1)
            testing::internal::CaptureStdout();
        else
            testing::internal::CaptureStderr();
        // Where the stream goes while it is captured.
        char where[PATH_MAX] = {};
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), where, sizeof where - 1);
        std::fputs("captured\n", fd == 1 ? stdout : stderr);
        const std::string text =
            fd == 1 ? testing::internal::GetCapturedStdout() : testing::internal::GetCapturedStderr();
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(where).rfind(own, 0), 0u) << where;
        EXPECT_EQ(text, "captured\n");
        EXPECT_FALSE(fs::exists(where)) << where << " is left behind";
    }
}
