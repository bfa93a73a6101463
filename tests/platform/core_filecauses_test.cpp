// A file error names its real cause: a folder, pipe or device where a file was asked for is
// "not a regular file", a file past a size limit is "too large", a file system mounted
// read-only is said as such; the other causes keep their wording.
#include "platform/afx.h"
#include "platform/core_regularfile.h"
#include "platform/winkernel.h"
#include "core_testutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A failure as the user is told of it: the cause and its message.
struct Told {
    int cause = -1;   // -1: no failure
    std::string text;
};

Told Tell(int cause, LPCTSTR fileName)
{
    CFileException e(cause, -1, fileName);
    char text[512] = {0};
    e.GetErrorMessage(text, sizeof text);
    return {cause, text};
}

// What CFile's throwing constructor says when it cannot open path with flags.
Told Thrown(const std::string& path, UINT flags)
{
    try {
        CFile f(path.c_str(), flags);
    } catch (CFileException* e) {
        char text[512] = {0};
        e->GetErrorMessage(text, sizeof text);
        const Told told{e->m_cause, text};
        e->Delete();
        return told;
    }
    return {};
}

// The cause a write that passes a 1 KiB file-size limit throws, from a child process.
int CauseOfAWritePastTheSizeLimit(const std::string& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(4000, 'b');
        try {
            CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            f.Write(big.data(), UINT(big.size()));
        } catch (CFileException* e) {
            ::_exit(e->m_cause);
        }
        ::_exit(100);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(CoreFileCauses, WhatIsNoRegularFileOrTooLargeIsSaidSo)
{
    NXTempDir dir;
    dir.Write("big.dat", std::string(5000, 'x'));
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    const std::string pipe = dir / "pipe", folder = dir / "folder", big = dir / "big.dat";

    struct Case {
        const char* name;
        std::function<Told()> fail;
        int cause;
        std::string text;
    };
    const Case cases[] = {
        {"a folder opened for reading", [&] { return Thrown(folder, CFile::modeRead); }, kNXFileNotRegular,
         folder + " is not a regular file."},
        {"a folder opened for writing", [&] { return Thrown(folder, CFile::modeCreate | CFile::modeWrite); },
         kNXFileNotRegular, folder + " is not a regular file."},
        {"a pipe opened for reading", [&] { return Thrown(pipe, CFile::modeRead); }, kNXFileNotRegular,
         pipe + " is not a regular file."},
        {"a pipe with no reader opened for writing", [&] { return Thrown(pipe, CFile::modeWrite); },
         kNXFileNotRegular, pipe + " is not a regular file."},
        {"a device", [&] { return Thrown("/dev/null", CFile::modeRead); }, kNXFileNotRegular,
         "/dev/null is not a regular file."},
        {"a file larger than the reader takes",
         [&] {
             std::string bytes;
             EXPECT_FALSE(NXReadRegularFile(big, bytes, 4096));
             return Tell(CFileException::ErrnoToException(errno), big.c_str());
         },
         kNXFileTooLarge, big + " is too large."},
        {"a write past the file-size limit",
         [&] { return Tell(CauseOfAWritePastTheSizeLimit(dir / "grown.dat"), "grown.dat"); },
         kNXFileTooLarge, "grown.dat is too large."},
        {"a file system mounted read-only",
         [&] { return Tell(CFileException::ErrnoToException(EROFS), "a.dat"); }, kNXFileOnReadOnlySystem,
         "a.dat is on a file system that is mounted read-only."},
        // The causes that were right keep the class library's wording.
        {"access denied", [&] { return Tell(CFileException::ErrnoToException(EACCES), "a.dat"); },
         CFileException::accessDenied, "Access to a.dat was denied."},
        {"a full disk", [&] { return Tell(CFileException::ErrnoToException(ENOSPC), "a.dat"); },
         CFileException::diskFull, "Disk full while accessing a.dat."},
        {"a missing file", [&] { return Thrown(dir / "missing.dat", CFile::modeRead); },
         CFileException::fileNotFound, dir / "missing.dat" + " was not found."},
    };
    for (const Case& c : cases) {
        const Told told = c.fail();
        EXPECT_EQ(told.cause, c.cause) << c.name;
        EXPECT_EQ(told.text, c.text) << c.name;
    }

    // The system's error codes (GetLastError after a failed call) lead to the same causes.
    EXPECT_EQ(_lopen(folder.c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(CFileException::OsErrorToException(LONG(GetLastError())), kNXFileNotRegular);
    EXPECT_EQ(_lopen(pipe.c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(CFileException::OsErrorToException(LONG(GetLastError())), kNXFileNotRegular);
    EXPECT_EQ(CFileException::OsErrorToException(LONG(NXErrnoToWin32(EFBIG))), kNXFileTooLarge);
    EXPECT_EQ(CFileException::OsErrorToException(LONG(NXErrnoToWin32(ENOSPC))), CFileException::diskFull);
    EXPECT_EQ(CFileException::OsErrorToException(LONG(NXErrnoToWin32(EACCES))), CFileException::accessDenied);
}
