// Replacing whole files: the settings, the private profile and every other file the
// program writes go through one writer that never leaves a part-written file.
#include "platform/afx.h"
#include "platform/core_atomicfile.h"
#include "platform/doc_document.h"
#include "core_testutil.h"
#include <algorithm>
#include <iterator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

// Where a save is killed: as soon as its temporary file has a name in the folder, or
// between its write and its rename.
enum class Killed { Named, Written };

// What a save of dir/name killed at that moment leaves beside the file: the name of the one
// new entry of the folder ("" when there is none, or the save never came to that moment).
std::string LeftoverOfAKilledSave(const std::string& folder, const std::string& name, Killed when = Killed::Written)
{
    const std::vector<std::string> before = Names(folder);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (when == Killed::Named)
            NXSetReplaceNamedTestHook([](const std::string&) { ::raise(SIGKILL); });
        else
            NXSetReplaceTestHook([](const std::string&) { ::raise(SIGKILL); });
        NXReplaceFile(folder + "/" + name, "half a save", 11);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return "";
    std::vector<std::string> added;
    const std::vector<std::string> after = Names(folder);
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    return added.size() == 1 ? added[0] : "";
}

bool IsUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// Runs body in a child process that sees the folder as a file system of its own, mounted
// read-only after prepare ran: the child's exit code, or 77 when this system lets the test
// mount nothing (no mount namespace for this user).
int OnAReadOnlyFileSystem(void (*prepare)(const NXTempDir&), int (*body)(const NXTempDir&), const NXTempDir& dir)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            // A user without the right to mount: a user namespace of its own, where it keeps
            // its ids.
            const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                ::_exit(77);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << uid + " " + uid + " 1";
            std::ofstream("/proc/self/gid_map") << gid + " " + gid + " 1";
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("nx_readonly", dir.path.c_str(), "tmpfs", 0, "mode=0777") != 0)
            ::_exit(77);
        prepare(dir);
        if (::mount(nullptr, dir.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            ::_exit(77);
        ::_exit(body(dir));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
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
    // So does a link to a file not made yet (named from the link's folder, through a second
    // link): the file is made where it names.
    fs::create_directory(dir / "folder");
    fs::create_symlink("folder/made.dat", dir / "second.dat");
    fs::create_symlink("second.dat", dir / "dangling.dat");
    ASSERT_EQ(NXReplaceFile(dir / "dangling.dat", "made", 4), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.dat"));
    EXPECT_TRUE(fs::is_symlink(dir / "second.dat"));
    EXPECT_EQ(dir.Read("folder/made.dat"), "made");
    // Links that never end in a name are refused and stay.
    fs::create_symlink("loop.dat", dir / "loop.dat");
    EXPECT_EQ(NXReplaceFile(dir / "loop.dat", "x", 1), ELOOP);
    EXPECT_TRUE(fs::is_symlink(dir / "loop.dat"));
    // A folder in the way and a missing folder are refused.
    EXPECT_NE(NXReplaceFile(dir / "folder", "x", 1), 0);
    EXPECT_EQ(NXReplaceFile(dir / "no/such/x.dat", "x", 1), ENOENT);
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"dangling.dat", "folder", "link.dat", "loop.dat",
                                                         "new.dat", "old.dat", "second.dat", "target.dat"}));
    EXPECT_EQ(Names(dir / "folder"), std::vector<std::string>{"made.dat"});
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

// A save ended between its write and its rename (the program killed, here just before the
// rename) leaves its temporary file beside the intact file. The next save or open of that file removes such files, and
// nothing else: only a file named as that file's temporary file AND marked by an unfinished
// save is the program's own. A user's file stays whatever its name (hidden or visible, the
// temporary file's very form, open for writing, mode 000), and so does a marked file under
// another name, a link, a folder, another user's, the file of a save in progress and a file
// the program saved under such a name. The same through a link to the file from another
// folder: the files beside the file it names are swept, by that file's name.
TEST(AtomicFile, ASaveOrOpenRemovesOnlyWhatAKilledSaveOfTheSameFileLeft)
{
    struct Entry {
        const char* name;   // null: where the killed save left it
        enum { Leftover, UserFile, OpenForWriting, ModeZero, Link, Folder, Locked, OtherUsers, Saved } kind;
        bool removed;
    };
    const Entry entries[] = {
        {nullptr, Entry::Leftover, true},
        {".My.NX3.zzzzzz.nxpart", Entry::Leftover, true},        // any six letters or digits
        // Left by a killed save, under a name that is not this file's temporary name.
        {"xMy.NX3.Ab12Cd.nxpart", Entry::Leftover, false},
        {"My.NX3.Ab12Cd.nxpart", Entry::Leftover, false},
        {".xMy.NX3.Ab12Cd.nxpart", Entry::Leftover, false},
        {".Other.NX3.Ab12Cd.nxpart", Entry::Leftover, false},
        {".my.nx3.Ab12Cd.nxpart", Entry::Leftover, false},       // another name, case and all
        {".My.NX3.Ab12C.nxpart", Entry::Leftover, false},        // five
        {".My.NX3.Ab12Cde.nxpart", Entry::Leftover, false},      // seven
        {".My.NX3.Ab-2Cd.nxpart", Entry::Leftover, false},       // not a letter or digit
        {".My.NX3.Ab12Cd", Entry::Leftover, false},
        {".My.NX3.Ab12Cd.nxpar", Entry::Leftover, false},
        {".My.NX3.Ab12Cd.nxpartx", Entry::Leftover, false},
        {".My.NX3.Ab12Cd.xxpart", Entry::Leftover, false},
        // The user's own files.
        {".My.NX3.backup", Entry::UserFile, false},
        {".My.NX3.before", Entry::UserFile, false},
        {".My.NX3.old001", Entry::OpenForWriting, false},       // another program writes it
        {".My.NX3.Zero00", Entry::ModeZero, false},
        {".My.NX3.Us12Er", Entry::UserFile, false},
        {"xMy.NX3.Ab12Cd", Entry::UserFile, false},
        {"My.NX3.Ab12Cd", Entry::UserFile, false},
        {".My.NX3.Us12Er.nxpart", Entry::UserFile, false},      // the temporary file's very name
        {".My.NX3.Wr00Wr.nxpart", Entry::OpenForWriting, false},
        {".My.NX3.Mo00Mo.nxpart", Entry::ModeZero, false},
        // Named as a leftover, and not one to remove.
        {".My.NX3.Lk00Lk.nxpart", Entry::Link, false},
        {".My.NX3.Fo00Fo.nxpart", Entry::Folder, false},
        {".My.NX3.Sv00Sv.nxpart", Entry::Locked, false},        // a save of the file in progress
        {".My.NX3.Ou00Ou.nxpart", Entry::OtherUsers, false},
        {".My.NX3.Sa00Sa.nxpart", Entry::Saved, false},         // saved under that name
    };
    enum How { Save, Open, SaveThroughALink };
    for (const How how : {Save, Open, SaveThroughALink}) {
        SCOPED_TRACE(how == Save ? "save" : how == Open ? "open" : "save through a link");
        NXTempDir dir;
        dir.Write("My.NX3", "intact");
        const std::string links = dir / "links";
        ASSERT_EQ(::mkdir(links.c_str(), 0700), 0);
        ASSERT_EQ(::symlink((dir / "My.NX3").c_str(), (links + "/My.NX3").c_str()), 0);
        // A marked file elsewhere, for the link to name.
        const std::string elsewhere = LeftoverOfAKilledSave(links, "Elsewhere.NX3");
        ASSERT_FALSE(elsewhere.empty());
        // Where the file system keeps no extended attributes nothing is proved the
        // program's own, and nothing is removed. (Asked of the file system, not of what the
        // killed save left: a save that left its file unmarked is a fault, not a file system
        // without attributes.)
        dir.Write("probe", "");
        const bool marked = ::setxattr((dir / "probe").c_str(), "user.nimbolux.probe", "1", 1, 0) == 0;
        fs::remove(dir / "probe");
        if (!marked)
            std::printf("skipped: the removal of leftovers (this file system keeps no extended attributes)\n");
        std::vector<int> held;
        std::vector<std::string> kept;
        for (const Entry& e : entries) {
            std::string name = e.name ? e.name : "";
            const std::string path = dir / name;
            bool made = true;
            switch (e.kind) {
            case Entry::Leftover:
            case Entry::Locked:
            case Entry::OtherUsers: {
                const std::string left = LeftoverOfAKilledSave(dir.path, "My.NX3");
                made = !left.empty();
                if (made && !e.name)
                    name = left;
                else if (made)
                    made = ::rename((dir / left).c_str(), path.c_str()) == 0;
                if (made && e.kind == Entry::Locked) {
                    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                    made = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
                    held.push_back(fd);
                }
                if (made && e.kind == Entry::OtherUsers && ::chown(path.c_str(), ::getuid() + 1, -1) != 0) {
                    std::printf("skipped: %s (cannot be given to another user by this user)\n", e.name);
                    fs::remove(path);
                    continue;
                }
                break;
            }
            case Entry::UserFile: dir.Write(name, "the user's own"); break;
            case Entry::OpenForWriting: {
                dir.Write(name, "the user's own");
                const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                made = fd >= 0 && ::write(fd, " and more", 9) == 9;
                held.push_back(fd);
                break;
            }
            case Entry::ModeZero:
                dir.Write(name, "the user's own");
                made = ::chmod(path.c_str(), 0) == 0;
                break;
            case Entry::Link: made = ::symlink((links + "/" + elsewhere).c_str(), path.c_str()) == 0; break;
            case Entry::Folder: made = ::mkdir(path.c_str(), 0700) == 0; break;
            case Entry::Saved: made = NXReplaceFile(path, "saved settings", 14) == 0; break;
            }
            ASSERT_TRUE(made) << name;
            if (!e.removed || !marked)
                kept.push_back(name);
        }
        // A save ended after its rename leaves the mark on the file itself: nothing acts on
        // it there, and the next save puts a file without it in its place.
        if (marked) {
            ASSERT_EQ(::setxattr((dir / "My.NX3").c_str(), "user.nimbolux.unfinished-replace", "1", 1, 0), 0);
        }
        if (how == Open) {
            SizedDocument doc;
            EXPECT_TRUE(doc.OnOpenDocument((dir / "My.NX3").c_str()));
            EXPECT_EQ(dir.Read("My.NX3"), "intact");
        } else {
            ASSERT_EQ(NXReplaceFile(how == Save ? dir / "My.NX3" : links + "/My.NX3", "saved", 5), 0);
            EXPECT_EQ(dir.Read("My.NX3"), "saved");
            EXPECT_LT(::getxattr((dir / "My.NX3").c_str(), "user.nimbolux.unfinished-replace", nullptr, 0), 0);
        }
        kept.insert(kept.end(), {"My.NX3", "links"});
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(Names(dir.path), kept);
        std::vector<std::string> inLinks = {"My.NX3", elsewhere};
        std::sort(inLinks.begin(), inLinks.end());
        EXPECT_EQ(Names(links), inLinks);
        EXPECT_TRUE(fs::is_symlink(links + "/My.NX3"));
        EXPECT_EQ(dir.Read(".My.NX3.Sa00Sa.nxpart"), "saved settings");
        EXPECT_EQ(dir.Read(".My.NX3.old001"), "the user's own and more");
        for (int fd : held)
            ::close(fd);
    }
}

// A file of any name the folder takes (up to 255 bytes, in characters of any width) is saved,
// as a file and as a document: the temporary file's name is cut to fit and told apart by a
// hash of the whole name, never in the middle of a character. What a killed save of that
// file leaves, the next save removes; what a killed save of another long file alike in all
// but its last character leaves, stays.
TEST(AtomicFile, AFileOfTheLongestNameTheFolderTakesIsSavedAndOnlyItsOwnLeftoverRemoved)
{
    std::string accented;   // 127 two-byte characters and one of one byte: 255 bytes
    for (int i = 0; i < 127; ++i)
        accented += "\xC3\xA9";
    accented += "x";
    const std::string names[] = {std::string(240, 'a'), std::string(247, 'b'), std::string(248, 'c'),
                                 std::string(250, 'd'), std::string(255, 'e'), accented};
    for (const std::string& name : names) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes: " + name.substr(0, 4));
        NXTempDir dir;
        std::string twin = name;
        twin.back() = twin.back() == 'x' ? 'y' : 'x';
        const std::string own = LeftoverOfAKilledSave(dir.path, name);
        ASSERT_FALSE(own.empty());
        EXPECT_LE(own.size(), 255u);
        EXPECT_TRUE(IsUtf8(own)) << own;
        dir.Write(twin, "the twin");
        const std::string twins = LeftoverOfAKilledSave(dir.path, twin);
        ASSERT_FALSE(twins.empty());

        ASSERT_EQ(NXReplaceFile(dir / name, "saved", 5), 0);
        EXPECT_EQ(dir.Read(name), "saved");
        std::vector<std::string> expected = {name, twin, twins};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(dir.path), expected);

        // The same file saved as a document: no box, the bytes there.
        g_boxes.clear();
        NXSetMessageBoxTestHook(RecordBox);
        SizedDocument doc;
        doc.bytes = 3;
        EXPECT_TRUE(doc.OnSaveDocument((dir / name).c_str()));
        NXSetMessageBoxTestHook(nullptr);
        EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
        EXPECT_EQ(dir.Read(name), "xxx");
    }
}

// A save killed at any moment leaves nothing a later save keeps: killed as soon as its
// temporary file has a name (before a byte is written), the file it leaves already carries
// the mark of an unfinished save, and the next save removes it as it removes the file of a
// save killed just before its rename. The file saved is never touched by either.
TEST(AtomicFile, ASaveKilledAtAnyMomentLeavesOnlyWhatTheNextSaveRemoves)
{
    for (const Killed when : {Killed::Named, Killed::Written}) {
        SCOPED_TRACE(when == Killed::Named ? "killed as its file was named" : "killed before its rename");
        NXTempDir dir;
        dir.Write("probe", "");
        const bool marks = ::setxattr((dir / "probe").c_str(), "user.nimbolux.probe", "1", 1, 0) == 0;
        fs::remove(dir / "probe");
        if (!marks)
            GTEST_SKIP() << "this file system keeps no extended attributes: nothing is proved a leftover";
        dir.Write("My.NX3", "intact");
        const std::string left = LeftoverOfAKilledSave(dir.path, "My.NX3", when);
        ASSERT_FALSE(left.empty()) << "the killed save left no file, or was not killed where it should be";
        EXPECT_EQ(dir.Read("My.NX3"), "intact");
        EXPECT_EQ(dir.Read(left), when == Killed::Named ? "" : "half a save");
        char mark[8] = {};
        EXPECT_EQ(::getxattr((dir / left).c_str(), "user.nimbolux.unfinished-replace", mark, sizeof mark), 1)
            << left << " carries no mark of an unfinished save";
        EXPECT_EQ(mark[0], '1');
        ASSERT_EQ(NXReplaceFile(dir / "My.NX3", "saved", 5), 0);
        EXPECT_EQ(dir.Read("My.NX3"), "saved");
        EXPECT_EQ(Names(dir.path), std::vector<std::string>{"My.NX3"});
    }
}

// Where the file system makes no file without a name, a save names its temporary file as it
// makes it and marks it just after: a save ends with nothing beside the file, a replace that
// is refused leaves nothing, a new file follows the umask, and a save killed before its
// rename leaves a marked file, which the next save removes.
TEST(AtomicFile, WithoutFilesWithoutANameASaveLeavesNothingTheNextSaveKeeps)
{
    struct Unnamed {
        Unnamed() { NXSetUnnamedFilesTestSwitch(true); }
        ~Unnamed() { NXSetUnnamedFilesTestSwitch(false); }
    } unavailable;
    NXTempDir dir;
    dir.Write("probe", "");
    const bool marks = ::setxattr((dir / "probe").c_str(), "user.nimbolux.probe", "1", 1, 0) == 0;
    fs::remove(dir / "probe");
    const mode_t mask = ::umask(027);
    ASSERT_EQ(NXReplaceFile(dir / "My.NX3", "first", 5), 0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(dir / "My.NX3"), 0640u);
    EXPECT_EQ(dir.Read("My.NX3"), "first");
    EXPECT_EQ(NXReplaceFileIf(dir / "My.NX3", "refused", 7, [] { return false; }), EAGAIN);
    EXPECT_EQ(dir.Read("My.NX3"), "first");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"My.NX3"});
    if (!marks)
        GTEST_SKIP() << "this file system keeps no extended attributes: nothing is proved a leftover";
    const std::string left = LeftoverOfAKilledSave(dir.path, "My.NX3", Killed::Written);
    ASSERT_FALSE(left.empty()) << "the killed save left no file, or was not killed where it should be";
    char mark[8] = {};
    EXPECT_EQ(::getxattr((dir / left).c_str(), "user.nimbolux.unfinished-replace", mark, sizeof mark), 1)
        << left << " carries no mark of an unfinished save";
    ASSERT_EQ(NXReplaceFile(dir / "My.NX3", "saved", 5), 0);
    EXPECT_EQ(dir.Read("My.NX3"), "saved");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"My.NX3"});
}

// Another copy of the program sweeping the folder while a save writes (as soon as the save's
// file has its name, and between its write and its rename) leaves the save's file, which
// the save holds: the save ends with the new bytes in place.
TEST(AtomicFile, ASweepByAnotherCopyWhileASaveWritesLeavesTheSavesFile)
{
    static std::string s_path;
    static int s_removed;
    static bool s_there;
    const NXReplaceTestHook sweep = [](const std::string& temporary) {
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(NXRemoveReplaceLeftovers(s_path));
        int status = 0;
        ::waitpid(pid, &status, 0);
        s_removed = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        s_there = ::access(temporary.c_str(), F_OK) == 0;
    };
    for (const Killed when : {Killed::Named, Killed::Written}) {
        SCOPED_TRACE(when == Killed::Named ? "swept as the save's file was named" : "swept before its rename");
        NXTempDir dir;
        dir.Write("My.NX3", "old");
        s_path = dir / "My.NX3";
        s_removed = -1;
        s_there = false;
        if (when == Killed::Named)
            NXSetReplaceNamedTestHook(sweep);
        else
            NXSetReplaceTestHook(sweep);
        const int error = NXReplaceFile(dir / "My.NX3", "new", 3);
        NXSetReplaceNamedTestHook(nullptr);
        NXSetReplaceTestHook(nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(s_removed, 0);
        EXPECT_TRUE(s_there);
        EXPECT_EQ(dir.Read("My.NX3"), "new");
        EXPECT_EQ(Names(dir.path), std::vector<std::string>{"My.NX3"});
    }
}

// A save on a file system mounted read-only says so, for a new file and over an old one,
// which stays as it was: the cause is neither "access denied" nor any other.
TEST(AtomicFile, ASaveOnAReadOnlyFileSystemSaysSo)
{
    NXTempDir dir;
    const int result = OnAReadOnlyFileSystem(
        [](const NXTempDir& d) { d.Write("old.nx3", "old"); },
        [](const NXTempDir& d) {
            NXSetMessageBoxTestHook(RecordBox);
            int failed = 0;
            for (const char* name : {"new.nx3", "old.nx3"}) {
                g_boxes.clear();
                SizedDocument doc;
                doc.bytes = 10;
                const std::string path = d / name;
                if (doc.OnSaveDocument(path.c_str()) || g_boxes.size() != 1 ||
                    g_boxes[0].rfind("Cannot save " + path + ":\n" + path +
                                         " is on a file system that is mounted read-only.", 0) != 0) {
                    std::printf("%s\n", g_boxes.empty() ? "no box" : g_boxes[0].c_str());
                    failed = 1;
                }
            }
            return failed || d.Read("old.nx3") != "old" ? 1 : 0;
        },
        dir);
    if (result == 77)
        GTEST_SKIP() << "this system lets the test mount no file system";
    EXPECT_EQ(result, 0);
}
