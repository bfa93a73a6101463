// Where the program keeps what is the user's: the settings in the home folder (from the
// password database when HOME is not set), never in a folder other users share; a user with
// no home keeps the settings for the run only; a user with no runtime folder gets one of the
// run's own; a module is loaded only from an absolute path.
#include "platform/core_home.h"
#include "platform/doc_instance.h"
#include "platform/modules.h"
#include "platform/moviecodecs/moviecodecs.h"
#include "platform/winkernel.h"
#include "core_testutil.h"
#include "tests/support/no_home.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <sstream>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Variables set (a value) or unset (nullopt) for the life of the object, then as they were.
class Environment {
public:
    Environment(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            m_old.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
    ~Environment()
    {
        for (auto it = m_old.rbegin(); it != m_old.rend(); ++it) {
            if (it->second)
                ::setenv(it->first, it->second->c_str(), 1);
            else
                ::unsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_old;
};

std::string PasswordHome()
{
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Runs body in a child process that ends as the program does (exit, with its exit
// handlers); what body writes to the pipe comes back. The child's exit code is in *code
// (100 + the signal when a signal ended it).
std::string InChild(const std::function<int(int out)>& body, int* code)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The signals the cases send end the child as they end a program started from a
        // desktop, also when this test program was started with them ignored (under nohup,
        // or as a script's background job), which its children would inherit.
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::signal(signal, SIG_DFL);
        ::close(pipe[0]);
        const int result = body(pipe[1]);
        ::close(pipe[1]);
        std::exit(result);
    }
    ::close(pipe[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = ::read(pipe[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    return text;
}

void Send(int out, const std::string& text) { (void)!::write(out, text.data(), text.size()); }

}  // namespace

TEST(UserFolders, SettingsGoToTheHomeFolderTheUserHasAndNeverToASharedOne)
{
    const std::string passwordHome = PasswordHome();
    ASSERT_FALSE(passwordHome.empty()) << "this user has no password entry";
    const std::string fromPassword = (passwordHome == "/" ? "" : passwordHome) + "/.config/nimbolux";
    struct Case {
        const char* name;
        std::optional<std::string> xdg, home;
        std::string folder;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME set", "/x/config", "/h", "/x/config/nimbolux"},
        {"XDG_CONFIG_HOME empty", "", "/h", "/h/.config/nimbolux"},
        {"XDG_CONFIG_HOME relative", "x/config", "/h", "/h/.config/nimbolux"},
        {"HOME only", std::nullopt, "/h", "/h/.config/nimbolux"},
        {"HOME unset", std::nullopt, std::nullopt, fromPassword},
        {"HOME empty", "", "", fromPassword},
        {"HOME relative", std::nullopt, "h", fromPassword},
        {"XDG_CONFIG_HOME set, HOME unset", "/x/config", std::nullopt, "/x/config/nimbolux"},
    };
    for (const Case& c : cases) {
        Environment env{{"XDG_CONFIG_HOME", c.xdg}, {"HOME", c.home}};
        EXPECT_EQ(NXConfigFolder(), c.folder) << c.name;
        // The data folder follows the same rules, with XDG_DATA_HOME and .local/share.
        Environment data{{"XDG_CONFIG_HOME", std::nullopt}, {"XDG_DATA_HOME", c.xdg}};
        std::string dataFolder = c.folder;
        if (const size_t at = dataFolder.find("/.config/"); at != std::string::npos)
            dataFolder.replace(at, 9, "/.local/share/");
        EXPECT_EQ(NXUserDataFolder(), dataFolder) << c.name;
    }
    Environment env{{"HOME", std::nullopt}};
    EXPECT_EQ(NXHomeFolder(), passwordHome);
}

// A user with no home anywhere keeps the settings for the run: in a folder of the run's own
// that goes when the run ends, so that the next run (any user's) reads nothing of them.
TEST(UserFolders, AUserWithNoHomeKeepsTheSettingsForTheRunOnly)
{
    const long nobody = UserIdWithNoEntry();
    const std::string tmp = std::getenv("TMPDIR");
    auto run = [nobody](int out) {
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
        NXSetHomeUserForTest(nobody);
        char before[64] = "";
        GetPrivateProfileString("Nimbolux 3", "Probe", "none", before, sizeof before, "TOLVAR.INI");
        if (!WritePrivateProfileString("Nimbolux 3", "Probe", "written", "TOLVAR.INI"))
            return 2;
        char after[64] = "";
        GetPrivateProfileString("Nimbolux 3", "Probe", "none", after, sizeof after, "TOLVAR.INI");
        struct stat st {};
        const std::string run = NXRunFolder();
        const bool privateFolder = ::lstat(run.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700;
        if (NXUserDataFolder() != run + "/data/nimbolux")
            return 3;
        Send(out, NXConfigFolder() + "\n" + before + "\n" + after + "\n" + (privateFolder ? "0700" : "open") + "\n");
        return 0;
    };
    for (int round = 0; round < 2; ++round) {
        int code = -1;
        const std::string told = InChild(run, &code);
        ASSERT_EQ(code, 0) << told;
        std::istringstream lines(told);
        std::string folder, before, after, mode;
        std::getline(lines, folder);
        std::getline(lines, before);
        std::getline(lines, after);
        std::getline(lines, mode);
        // In a new folder of the run's own, made where the temporary files go.
        EXPECT_EQ(folder.rfind(tmp + "/nimbolux-run-", 0), 0u) << folder;
        EXPECT_EQ(mode, "0700");
        // Each run starts with nothing; what it writes it reads back; and it is gone after.
        EXPECT_EQ(before, "none") << "round " << round;
        EXPECT_EQ(after, "written");
        EXPECT_FALSE(fs::exists(fs::path(folder).parent_path().parent_path())) << folder;
    }
    EXPECT_FALSE(fs::exists(tmp + "/.config"));
}

// The run's folder goes with the run also when a signal ends it (the session ends, an
// interrupt), with all it holds, and a link in it is removed, not followed.
TEST(UserFolders, TheRunsFolderGoesAlsoWhenASignalEndsTheRun)
{
    NXTempDir outside;
    outside.Write("keep.txt", "the user's");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        auto body = [&outside, signal](int out) {
            const std::string run = NXRunFolder();
            fs::create_directories(run + "/runtime/pulse/deeper");
            std::ofstream(run + "/runtime/pulse/deeper/file") << "x";
            fs::create_directories(run + "/config/nimbolux");
            std::ofstream(run + "/config/nimbolux/TOLVAR.INI") << "[Nimbolux 3]\n";
            fs::create_directory_symlink(outside.path, run + "/config/link");
            Send(out, run);
            ::raise(signal);
            return 0;
        };
        int code = -1;
        const std::string run = InChild(body, &code);
        EXPECT_EQ(code, 100 + signal) << "the run did not end by its signal";
        EXPECT_EQ(run.rfind(std::string(std::getenv("TMPDIR")) + "/nimbolux-run-", 0), 0u) << run;
        EXPECT_FALSE(fs::exists(run)) << "signal " << signal << " left " << run;
        EXPECT_EQ(outside.Read("keep.txt"), "the user's");
    }
}

// Without a runtime folder of the user's, the running copy's socket is in the folder shared
// by the user's runs (/tmp/nimbolux-<uid>). A user with no home has no settings folder to
// tell runs apart by: every such run uses the one socket name, so that the next run finds
// the copy before; and a run that a signal ends takes its socket with it, so that none are
// left behind.
TEST(UserFolders, ARunWithNoHomeAndNoRuntimeFolderUsesOneSocketNameAndTakesItWhenASignalEndsIt)
{
    const long nobody = UserIdWithNoEntry();
    const std::string shared = "/tmp/nimbolux-" + std::to_string(unsigned(::getuid()));
    const bool sharedWasThere = fs::exists(shared);
    std::string name;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        auto body = [nobody, signal](int out) {
            ::unsetenv("HOME");
            ::unsetenv("XDG_CONFIG_HOME");
            ::unsetenv("XDG_RUNTIME_DIR");
            NXSetHomeUserForTest(nobody);
            NXEnsureRuntimeFolder();
            if (!NXListenForInstances("NXSignalledClass", [] {}))
                return 2;
            Send(out, NXInstanceSocketPath("NXSignalledClass"));
            ::raise(signal);
            return 0;
        };
        int code = -1;
        const std::string path = InChild(body, &code);
        EXPECT_EQ(code, 100 + signal) << "the run did not end by its signal";
        EXPECT_EQ(path.rfind(shared + "/NXSignalledClass-", 0), 0u) << path;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "signal " << signal << " left " << path;
        if (name.empty())
            name = path;
        EXPECT_EQ(path, name) << "signal " << signal << ": another name than the run before";
        std::error_code ec;
        if (path.rfind(shared + "/", 0) == 0)
            fs::remove(path, ec);   // a failed case leaves nothing in the shared folder
    }
    // The folder the runs made holds their start lock besides the sockets they took.
    std::error_code ec;
    if (!sharedWasThere)
        fs::remove_all(shared, ec);
}

// On the usual desktop (a home and a runtime folder of the user's, so that the run makes
// no folder of its own), a copy that a signal ends takes its socket with it too; but when a
// later copy has taken the name meanwhile, the later copy's socket stays.
TEST(UserFolders, ACopyEndedByASignalTakesItsOwnSocketAndLeavesALaterCopysOne)
{
    ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    ASSERT_NE(std::getenv("HOME"), nullptr);
    struct Case {
        int signal;
        bool laterCopy;   // a later copy's socket took the name before the signal came
    };
    const Case cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}};
    for (const Case& c : cases) {
        auto body = [&c](int out) {
            if (NXEnsureRuntimeFolder())
                return 2;
            const std::string path = NXInstanceSocketPath("NXDesktopClass");
            if (!NXListenForInstances("NXDesktopClass", [] {}))
                return 3;
            ino_t later = 0;
            if (c.laterCopy) {
                // The later copy's socket, bound where this copy's was.
                ::unlink(path.c_str());
                sockaddr_un addr{};
                int folder = -1;
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (!NXSocketAddress(path, addr, folder) ||
                    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0)
                    return 4;
                struct stat st {};
                ::lstat(path.c_str(), &st);
                later = st.st_ino;
            }
            Send(out, path + "\n" + std::to_string(later) + "\n");
            ::raise(c.signal);
            return 0;
        };
        int code = -1;
        std::istringstream told(InChild(body, &code));
        std::string path, later;
        std::getline(told, path);
        std::getline(told, later);
        const std::string name = std::string(strsignal(c.signal)) + (c.laterCopy ? ", a later copy" : "");
        EXPECT_EQ(code, 100 + c.signal) << name << ": the run did not end by its signal";
        ASSERT_EQ(path.rfind(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/nimbolux/NXDesktopClass-", 0), 0u)
            << name << ": " << path;
        struct stat st {};
        if (c.laterCopy) {
            EXPECT_EQ(::lstat(path.c_str(), &st), 0) << name << ": the later copy's socket went";
            EXPECT_EQ(std::to_string(st.st_ino), later) << name;
        } else {
            EXPECT_NE(::lstat(path.c_str(), &st), 0) << name << ": left " << path;
        }
        ::unlink(path.c_str());
    }
}

// Without a runtime folder of the user's, the program gets one of the run's own before any
// library starts (the sound server's would make its folder at the root, or in /tmp); the
// running copy's socket still goes where the next run finds it.
TEST(UserFolders, AUserWithNoRuntimeFolderGetsOneOfTheRunsOwn)
{
    const std::string tmp = std::getenv("TMPDIR");
    struct Case {
        const char* name;
        std::optional<std::string> value;
        bool replaced;
    };
    const Case cases[] = {
        {"unset", std::nullopt, true},
        {"empty", "", true},
        {"relative", "run", true},
        {"the user's own", std::string(std::getenv("XDG_RUNTIME_DIR")), false},
    };
    for (const Case& c : cases) {
        auto body = [&c](int out) {
            if (c.value)
                ::setenv("XDG_RUNTIME_DIR", c.value->c_str(), 1);
            else
                ::unsetenv("XDG_RUNTIME_DIR");
            const bool replaced = NXEnsureRuntimeFolder();
            const char* now = std::getenv("XDG_RUNTIME_DIR");
            struct stat st {};
            const bool privateFolder = now && ::lstat(now, &st) == 0 && S_ISDIR(st.st_mode) &&
                                       (st.st_mode & 0777) == 0700 && st.st_uid == ::getuid();
            Send(out, std::string(replaced ? "replaced" : "kept") + "\n" + (now ? now : "(unset)") + "\n" +
                          (privateFolder ? "private" : "not private") + "\n" + NXUserRuntimeFolder() + "\n");
            return 0;
        };
        int code = -1;
        const std::string told = InChild(body, &code);
        ASSERT_EQ(code, 0) << c.name;
        std::istringstream lines(told);
        std::string replaced, now, mode, user;
        std::getline(lines, replaced);
        std::getline(lines, now);
        std::getline(lines, mode);
        std::getline(lines, user);
        EXPECT_EQ(replaced, c.replaced ? "replaced" : "kept") << c.name;
        EXPECT_EQ(mode, "private") << c.name << ": " << now;
        if (c.replaced) {
            EXPECT_EQ(now.rfind(tmp + "/nimbolux-run-", 0), 0u) << c.name << ": " << now;
            EXPECT_EQ(user, "") << c.name << ": the socket's folder is not the run's";
            EXPECT_FALSE(fs::exists(fs::path(now).parent_path())) << c.name << ": left behind";
        } else {
            EXPECT_EQ(now, *c.value) << c.name;
            EXPECT_EQ(user, *c.value) << c.name;
        }
    }
}

// A module named by a relative path would be loaded from whatever folder the program was
// started in: the name is refused, and the error output names the variable.
TEST(UserFolders, AModuleIsNeverLoadedFromARelativePath)
{
    const char* built = std::getenv("NX_MOVIE_CODECS");
    ASSERT_NE(built, nullptr);
    NXTempDir dir;
    fs::copy_file(built, dir / "nx_moviecodecs.so");
    const fs::path was = fs::current_path();
    fs::current_path(dir.path);
    for (const char* relative : {"nx_moviecodecs.so", "./nx_moviecodecs.so"}) {
        Environment env{{"NX_MOVIE_CODECS", std::string(relative)}};
        std::string why;
        testing::internal::CaptureStderr();
        const void* table = NXLoadModule(
            "nx_moviecodecs.so", "NX_MOVIE_CODECS", "NXMovieCodecs",
            [](void* symbol) -> const void* { return reinterpret_cast<const NXMovieCodecTable* (*)()>(symbol)(); },
            &why);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(table, nullptr) << relative << ": loaded from the current folder";
        EXPECT_NE(said.find(std::string("NX_MOVIE_CODECS=") + relative + " is ignored: it must be an absolute path"),
                  std::string::npos)
            << said;
        // Looked for beside the program instead, as if the variable were not set.
        EXPECT_NE(why.find("/nx_moviecodecs.so: no such file"), std::string::npos) << why;
        EXPECT_EQ(why.find(dir.path), std::string::npos) << why;
    }
    fs::current_path(was);
}
