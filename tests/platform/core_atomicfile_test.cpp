// Replacing whole files: the settings, the private profile and every other file the
// program writes go through one writer that never leaves a part-written file.
#include "platform/afx.h"
#include "platform/core_atomicfile.h"
#include "platform/doc_document.h"
#include "core_testutil.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The names in a folder, to see that no temporary file is left behind.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A document whose file is the given number of bytes.
struct SizedDocument : CDocument {
    size_t bytes = 0;
    void Serialize(CArchive& ar) override
    {
        std::vector<BYTE> data(bytes, 'x');
        if (ar.IsStoring())
            ar.Write(data.data(), UINT(data.size()));
    }
};

std::vector<std::string> g_boxes;
int RecordBox(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

// Runs body in a child process whose files may grow to 1 KiB; its result is the
// child's exit code (0 when every check in it held).
int UnderOneKiBLimit(int (*body)(const NXTempDir&), const NXTempDir& dir)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body(dir));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

TEST(AtomicFile, ReplacesNewAndOldFilesWholeAndLeavesNothingElse)
{
    NXTempDir dir;
    // A new file.
    ASSERT_EQ(NXReplaceFile(dir / "new.dat", "abc", 3), 0);
    EXPECT_EQ(dir.Read("new.dat"), "abc");
    // An old file keeps its mode.
    dir.Write("old.dat", "old contents");
    ::chmod((dir / "old.dat").c_str(), 0600);
    ASSERT_EQ(NXReplaceFile(dir / "old.dat", "new", 3), 0);
    EXPECT_EQ(dir.Read("old.dat"), "new");
    EXPECT_EQ(ModeOf(dir / "old.dat"), 0600u);
    // A link stays a link; the file it names is replaced.
    dir.Write("target.dat", "before");
    fs::create_symlink(dir / "target.dat", dir / "link.dat");
    ASSERT_EQ(NXReplaceFile(dir / "link.dat", "after", 5), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    EXPECT_EQ(dir.Read("target.dat"), "after");
    // A folder in the way and a missing folder are refused.
    fs::create_directory(dir / "folder");
    EXPECT_NE(NXReplaceFile(dir / "folder", "x", 1), 0);
    EXPECT_EQ(NXReplaceFile(dir / "no/such/x.dat", "x", 1), ENOENT);
    EXPECT_EQ(Names(dir.path),
              (std::vector<std::string>{"folder", "link.dat", "new.dat", "old.dat", "target.dat"}));
}

TEST(AtomicFile, AWriteStoppedByAFileSizeLimitLeavesTheOldFileAndSaysSo)
{
    NXTempDir dir;
    const std::string old(600, 'o');
    dir.Write("file.dat", old);
    dir.Write("doc.nx3", old);
    dir.Write("TOLVAR.INI", "[Nimbolux 3]\r\nShowTooltips=1\r\n");
    const std::vector<std::string> before = Names(dir.path);

    // The writer itself: the write fails with EFBIG and the old bytes stay.
    EXPECT_EQ(UnderOneKiBLimit([](const NXTempDir& d) {
                  const std::string big(2000, 'n');
                  return NXReplaceFile(d / "file.dat", big.data(), big.size()) == EFBIG ? 0 : 1;
              }, dir), 0);
    EXPECT_EQ(dir.Read("file.dat"), old);

    // A document's save: refused with one message that names the file.
    EXPECT_EQ(UnderOneKiBLimit([](const NXTempDir& d) {
                  NXSetMessageBoxTestHook(RecordBox);
                  SizedDocument doc;
                  doc.bytes = 1106;
                  doc.SetModifiedFlag(TRUE);
                  if (doc.OnSaveDocument((d / "doc.nx3").c_str()))
                      return 1;
                  if (g_boxes.size() != 1 || g_boxes[0].find("Cannot save " + (d / "doc.nx3")) != 0 ||
                      g_boxes[0].find("left as it was") == std::string::npos)
                      return 2;
                  // The cause as it is: past a size limit, not a full disk.
                  if (g_boxes[0].find(d / "doc.nx3" + " is too large.") == std::string::npos)
                      return 4;
                  return doc.IsModified() ? 0 : 3;
              }, dir), 0);
    EXPECT_EQ(dir.Read("doc.nx3"), old);

    // The private profile: the write is refused and the file keeps its keys.
    EXPECT_EQ(UnderOneKiBLimit([](const NXTempDir& d) {
                  const std::string ini = d / "TOLVAR.INI";
                  const std::string value(1500, 'v');
                  return WritePrivateProfileString("Nimbolux 3", "Long", value.c_str(), ini.c_str()) ? 1 : 0;
              }, dir), 0);
    EXPECT_EQ(dir.Read("TOLVAR.INI"), "[Nimbolux 3]\r\nShowTooltips=1\r\n");
    EXPECT_EQ(Names(dir.path), before);

    // Without the limit the same save goes through.
    SizedDocument doc;
    doc.bytes = 1106;
    ASSERT_TRUE(doc.OnSaveDocument((dir / "doc.nx3").c_str()));
    EXPECT_EQ(dir.Read("doc.nx3"), std::string(1106, 'x'));
}

// A save ended between its write and its rename (the program killed) leaves its temporary
// file, hidden as ".<name>.XXXXXX", beside the intact file. The next save or open of that file removes
// such files of its own name, and nothing else: not another file's, not one that only looks
// alike, not a link, a folder or another user's, and not the file of a save in progress.
TEST(AtomicFile, ASaveOrOpenRemovesWhatAKilledSaveOfTheSameFileLeft)
{
    struct Entry {
        const char* name;
        enum { File, Link, Folder, Locked, OtherUsers } kind;
        bool removed;
    };
    const Entry entries[] = {
        {".My.NX3.Ab12Cd", Entry::File, true},
        {".My.NX3.zzzzzz", Entry::File, true},
        {"My.NX3.backup", Entry::File, false},       // a file of the user's own
        {"My.NX3.Ab12Cd", Entry::File, false},
        {".My.NX3.Ab12C", Entry::File, false},       // five characters
        {".My.NX3.Ab12Cde", Entry::File, false},     // seven
        {".My.NX3.Ab-2Cd", Entry::File, false},      // not a letter or digit
        {".My.NX3.", Entry::File, false},
        {".my.nx3.Ab12Cd", Entry::File, false},      // another name, case and all
        {".Other.NX3.Ab12Cd", Entry::File, false},
        {".xMy.NX3.Ab12Cd", Entry::File, false},
        {".My.NX3.Lk00Lk", Entry::Link, false},
        {".My.NX3.Fo00Fo", Entry::Folder, false},
        {".My.NX3.Sv00Sv", Entry::Locked, false},    // a save of the file in progress
        {".My.NX3.Ou00Ou", Entry::OtherUsers, false},
    };
    for (const bool byOpen : {false, true}) {
        const char* how = byOpen ? "open" : "save";
        NXTempDir dir;
        dir.Write("My.NX3", "intact");
        dir.Write("elsewhere", "the link's target");
        std::vector<int> held;
        std::vector<std::string> kept;
        for (const Entry& e : entries) {
            const std::string path = dir / e.name;
            bool made = true;
            switch (e.kind) {
            case Entry::File: dir.Write(e.name, "half a sav"); break;
            case Entry::Link: made = ::symlink((dir / "elsewhere").c_str(), path.c_str()) == 0; break;
            case Entry::Folder: made = ::mkdir(path.c_str(), 0700) == 0; break;
            case Entry::Locked: {
                dir.Write(e.name, "being written");
                const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
                made = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
                held.push_back(fd);
                break;
            }
            case Entry::OtherUsers:
                dir.Write(e.name, "someone's");
                if (::chown(path.c_str(), ::getuid() + 1, -1) != 0) {
                    std::printf("skipped: %s (cannot be given to another user by this user)\n", e.name);
                    fs::remove(path);
                    continue;
                }
                break;
            }
            ASSERT_TRUE(made) << e.name;
            if (!e.removed)
                kept.push_back(e.name);
        }
        if (byOpen) {
            SizedDocument doc;
            EXPECT_TRUE(doc.OnOpenDocument((dir / "My.NX3").c_str()));
            EXPECT_EQ(dir.Read("My.NX3"), "intact");
        } else {
            ASSERT_EQ(NXReplaceFile(dir / "My.NX3", "saved", 5), 0);
            EXPECT_EQ(dir.Read("My.NX3"), "saved");
        }
        kept.insert(kept.end(), {"My.NX3", "elsewhere"});
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(Names(dir.path), kept) << how;
        EXPECT_EQ(dir.Read("elsewhere"), "the link's target") << how;
        for (int fd : held)
            ::close(fd);
    }
}
