// A virtual X server for screenshot tests: starting programs (the server among them),
// finding and capturing top-level windows, closing them as a window manager would, and
// keeping a capture as a picture file.
#pragma once
#include "tests/support/test_folder.h"
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nxshot {
namespace fs = std::filesystem;

// The X server's atom of a name (XCB_ATOM_NONE when it cannot be had).
inline xcb_atom_t InternAtom(xcb_connection_t* conn, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

inline std::string FindOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// A child process that is ended when the guard goes: first politely, then for good.
struct Child {
    pid_t pid = -1;
    int status = 0;
    bool exited = false;

    bool WaitFor(std::chrono::milliseconds limit)
    {
        if (pid < 0 || exited)
            return exited;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno == ECHILD)) {
                exited = true;
                return true;
            }
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void End()
    {
        if (pid < 0 || exited)
            return;
        ::kill(pid, SIGTERM);
        if (!WaitFor(std::chrono::milliseconds(3000))) {
            ::kill(pid, SIGKILL);
            WaitFor(std::chrono::milliseconds(3000));
        }
    }
    ~Child() { End(); }
};

// The program a test starts does not stop at the start screen: its configuration says
// "Introduction=0" unless the test wrote its own choice. (The logo plays and ends by itself.)
inline void SkipStartScreen(const std::string& configHome)
{
    const std::string dir = configHome + "/nimbolux", path = dir + "/TOLVAR.INI";
    ::mkdir(dir.c_str(), 0755);
    std::string ini;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            ini.append(buffer, n);
        std::fclose(f);
    }
    if (ini.find("\nIntroduction=") != std::string::npos)
        return;
    const std::string header = "[Nimbolux 3]\n";
    const size_t at = ini.find(header);
    if (at == std::string::npos)
        ini += (ini.empty() || ini.back() == '\n' ? "" : "\n") + header + "Introduction=0\n";
    else
        ini.insert(at + header.size(), "Introduction=0\n");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(ini.data(), 1, ini.size(), f);
        std::fclose(f);
    }
}

// The moment every program the tests start believes it starts at: 2026-01-18 23:00 UTC, a
// moonless winter night at the built-in home (0°05' W 51°30' N), the Sun 60° below the
// horizon. A program whose settings run with the computer's clock (Default.NX3 always does)
// shows the sky of that night at whatever hour or date the tests run; its clock goes on
// from there at the real pace.
constexpr long kTestNight = 1768777200;

// libfaketime, which sets a program's clock without touching the machine's (Debian package
// libfaketime; the set-up installs it); empty when it is not installed.
inline std::string ClockLibrary()
{
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib/i386-linux-gnu",
                            "/usr/lib/arm-linux-gnueabihf", "/usr/lib64", "/usr/lib"}) {
        const std::string candidate = std::string(dir) + "/faketime/libfaketimeMT.so.1";
        if (::access(candidate.c_str(), R_OK) == 0)
            return candidate;
    }
    return {};
}

// The name of the clock library's shared objects of this test process (ClockObjects): made
// of the path of the process's own folder (tests/support/private_folders.cpp: the parent of
// TMPDIR), '/' turned to '.', so that the test runner can remove them with the folder of a
// case it killed (tests/run_tests.sh) and the check of what a run leaves (tests/leftovers.sh)
// tells its own from another run's; of the process id where there is no such folder.
inline std::string ClockObjectsName()
{
    const char* tmp = std::getenv("TMPDIR");
    const fs::path root = fs::path(tmp ? tmp : "").parent_path();
    std::string name = "nx_clock";
    if (tmp && *tmp == '/' && fs::path(tmp).filename() == "tmp" && root.filename().string().rfind("nx_test_", 0) == 0) {
        for (char c : root.string())
            name += c == '/' ? '.' : c;
    } else {
        name += ".pid" + std::to_string(::getpid());
    }
    return name.substr(0, 200);
}

// The clock library keeps a semaphore and a shared memory object (in /dev/shm) for every
// program it starts in, made at the program's start and removed when the program exits: a
// program ended by a signal, as most that the tests start are, leaves both behind. The
// library Debian 12 ships has no way to run without them, but uses a pair it is given
// (FAKETIME_SHARED, "SEMAPHORE OBJECT") instead of making its own. So each test process has
// one name for such a pair, made afresh for every program it starts (the object holds the
// moment the clock started, which the first program to use it sets: each program's clock
// starts at its own start), and removed when the process ends.
class ClockObjects {
public:
    // A fresh pair's value for FAKETIME_SHARED, or empty when it cannot be made.
    static std::string Fresh() { return Objects().Make(); }

private:
    // The library's state in the object: a count, a file index, then the real, monotonic,
    // raw monotonic and boot times it started at, a nanosecond of -1 meaning not yet.
    struct State {
        uint64_t ticks, fileIndex;
        struct timespec started[4];
    };

    static ClockObjects& Objects()
    {
        static ClockObjects objects;
        return objects;
    }
    ClockObjects() : m_name("/" + ClockObjectsName()), m_maker(::getpid()) {}
    // Only the process that made the pair removes it (a forked child that exits does not).
    ~ClockObjects()
    {
        if (::getpid() == m_maker)
            Remove();
    }
    void Remove()
    {
        sem_unlink(m_name.c_str());
        shm_unlink(m_name.c_str());
    }
    // Programs started before keep the pair they opened: the names only are new.
    std::string Make()
    {
        Remove();
        sem_t* sem = sem_open(m_name.c_str(), O_CREAT | O_EXCL, 0600, 1);
        if (sem == SEM_FAILED) {
            std::fprintf(stderr, "no semaphore %s for the clock library: %s\n", m_name.c_str(), std::strerror(errno));
            return {};
        }
        sem_close(sem);
        const int fd = shm_open(m_name.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        void* map = MAP_FAILED;
        if (fd >= 0 && ::ftruncate(fd, 4096) == 0)
            map = ::mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (fd >= 0)
            ::close(fd);
        if (map == MAP_FAILED) {
            std::fprintf(stderr, "no shared memory %s for the clock library: %s\n", m_name.c_str(), std::strerror(errno));
            Remove();
            return {};
        }
        State* state = static_cast<State*>(map);
        *state = State{};
        for (struct timespec& t : state->started)
            t = {0, -1};
        ::munmap(map, sizeof(State));
        return m_name + " " + m_name;
    }

    std::string m_name;
    pid_t m_maker;
};

// The environment entries that start the program at kTestNight: the clock of the day only,
// neither the steady clock its timers and waits use nor the times of its files. They replace
// a clock the tests themselves may run under (a whole run under faketime). The clock runs
// from the program's start ("@": without it the clock would stand still at that moment).
inline std::vector<std::string> TestNightClock(const std::string& library)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"LD_PRELOAD=" + library,
            "FAKETIME_FMT=%s",
            "FAKETIME=@" + std::to_string(kTestNight),
            "FAKETIME_DONT_FAKE_MONOTONIC=1",
            "NO_FAKE_STAT=1",
            // A build under AddressSanitizer wants its runtime first among the libraries.
            "ASAN_OPTIONS=" + std::string(asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"};
}

// Starts argv with the extra environment entries; the child's output goes to logPath
// (or stays where it is when empty), and keepFd stays open in the child. The program itself
// (started with a configuration folder of its own, XDG_CONFIG_HOME) skips the start screen
// unless its settings ask for it, and starts on the tests' night (kTestNight); -1 when its
// clock cannot be set.
inline pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& given, const std::string& workDir,
            const std::string& logPath, int keepFd = -1)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env(given);
    for (const std::string& e : given)
        if (e.rfind("XDG_CONFIG_HOME=", 0) == 0) {
            SkipStartScreen(e.substr(16));
            const std::string library = ClockLibrary();
            if (library.empty()) {
                std::fprintf(stderr, "libfaketime is not installed (Debian package libfaketime; make test installs "
                                     "it): the program cannot be started on the tests' night.\n");
                return -1;
            }
            // The library's shared objects: a fresh pair of this process's own, not one of
            // the library's that a program ended by a signal would leave in /dev/shm (nor the
            // pair of a clock the tests themselves run under).
            const std::string shared = ClockObjects::Fresh();
            if (shared.empty()) {
                std::fprintf(stderr, "the clock library's shared objects could not be made in /dev/shm: the "
                                     "program is not started.\n");
                return -1;
            }
            env.push_back("FAKETIME_SHARED=" + shared);
            for (const std::string& c : TestNightClock(library)) {
                const size_t name = c.find('=') + 1;
                std::erase_if(env, [&](const std::string& g) { return g.compare(0, name, c, 0, name) == 0; });
                env.push_back(c);
            }
        }
    // The environment: this one with the given entries in place of their names'.
    std::vector<std::string> entries(env);
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& n : env)
            replaced |= entry.compare(0, n.find('=') + 1, n, 0, n.find('=') + 1) == 0;
        if (!replaced)
            entries.push_back(entry);
    }
    std::vector<char*> envp;
    for (const std::string& e : entries)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child: only async-signal-safe calls until exec. It ends with the test program,
    // should that end without ending it (a crash, a kill).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(125);
    if (!workDir.empty() && ::chdir(workDir.c_str()) != 0)
        ::_exit(126);
    if (!logPath.empty()) {
        const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
    }
    if (keepFd >= 0)
        ::fcntl(keepFd, F_SETFD, 0);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB
};

// The X side: finding the program's main window, capturing it and closing it.
class Display {
public:
    explicit Display(const std::string& name) { m_conn = xcb_connect(name.c_str(), nullptr); }
    ~Display()
    {
        if (m_conn)
            xcb_disconnect(m_conn);
    }
    bool Ok() const { return m_conn && !xcb_connection_has_error(m_conn); }

    // The largest mapped top-level window: the maximised main frame once it is up.
    xcb_window_t MainWindow(int* width, int* height)
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, screen->root), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        xcb_window_t best = XCB_WINDOW_NONE;
        long bestArea = 0;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0, n = xcb_query_tree_children_length(tree); i < n; ++i) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, kids[i]), nullptr);
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, kids[i]), nullptr);
            if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect &&
                long(g->width) * g->height > bestArea) {
                best = kids[i];
                bestArea = long(g->width) * g->height;
                *width = g->width;
                *height = g->height;
            }
            std::free(a);
            std::free(g);
        }
        std::free(tree);
        return best;
    }

    // The part of the window on the screen (a maximised frame reaches past the screen's
    // edges by its border); empty when the server cannot give it as 32-bit pixels.
    Picture Capture(xcb_window_t window, int width, int height)
    {
        Picture p;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            m_conn, xcb_translate_coordinates(m_conn, window, screen->root, 0, 0), nullptr);
        if (!at)
            return p;
        const int x0 = std::max(0, -int(at->dst_x)), y0 = std::max(0, -int(at->dst_y));
        const int x1 = std::min(width, int(screen->width_in_pixels) - at->dst_x);
        const int y1 = std::min(height, int(screen->height_in_pixels) - at->dst_y);
        std::free(at);
        if (x1 <= x0 || y1 <= y0)
            return p;
        const int w = x1 - x0, h = y1 - y0;
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            m_conn,
            xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x0), int16_t(y0), uint16_t(w), uint16_t(h), ~0u),
            nullptr);
        if (!img)
            return p;
        const size_t bytes = size_t(xcb_get_image_data_length(img));
        if (bytes == size_t(w) * h * 4 && (img->depth == 24 || img->depth == 32)) {
            p.width = w;
            p.height = h;
            p.pixels.resize(size_t(w) * h);
            std::memcpy(p.pixels.data(), xcb_get_image_data(img), bytes);
            for (uint32_t& v : p.pixels)
                v &= 0xFFFFFFu;
        }
        std::free(img);
        return p;
    }

    // Asks the window to close, as a window manager's close button does.
    void Close(xcb_window_t window)
    {
        const xcb_atom_t protocols = Atom("WM_PROTOCOLS"), remove = Atom("WM_DELETE_WINDOW");
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = protocols;
        ev.data.data32[0] = remove;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(m_conn);
    }

private:
    xcb_atom_t Atom(const char* name) { return nxshot::InternAtom(m_conn, name); }
    xcb_connection_t* m_conn = nullptr;
};

inline void WritePpm(const Picture& p, const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << p.width << ' ' << p.height << "\n255\n";
    for (uint32_t v : p.pixels) {
        const char rgb[3] = {char(v >> 16), char(v >> 8), char(v)};
        out.write(rgb, 3);
    }
}

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder under the temporary folder, named for the test and this process, removed
// with everything in it when the guard goes.
// A folder of the test's own (mkdtemp), removed with everything in it at the end.
struct ScratchDir {
    fs::path path;
    explicit ScratchDir(const std::string& name) : path(MakeTestFolder(name + "-"))
    {
        if (path.empty())
            std::abort();
    }
    ~ScratchDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Starts Xvfb on a free display with one 24-bit screen; its number, or empty (the log says why).
inline std::string StartServer(const std::string& xvfb, Child& server, const fs::path& log, const char* screen = "1280x800x24")
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    server.pid = Start({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-ac",
                        "-noreset"},
                       {}, "", log.string(), fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    char c;
    while (server.pid > 0 && ::poll(&pfd, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    return number;
}

// The X server of this process's own windows, with one 1920x1080 24-bit screen; its number,
// or empty (the error says why). The toolkit connects to a server once, with the process's
// first window, and keeps that connection to the end of the process: a server of a case's
// own would leave the next case's windows on a connection to a server that is gone. So the
// cases that show windows of this process share one server, started by the first of them
// and pointed to by DISPLAY from then on. It ends with the process (the end of its parent
// ends it), after the toolkit's last use of it.
inline std::string ProcessServer(std::string* error = nullptr)
{
    static const std::string xvfb = FindOnPath("Xvfb");
    static std::unique_ptr<ScratchDir> folder;
    static std::string number;
    if (!number.empty() || xvfb.empty()) {
        if (error && xvfb.empty())
            *error = "no Xvfb on this machine";
        return number;
    }
    if (!folder)
        folder = std::make_unique<ScratchDir>("nx-process-server");
    Child* server = new Child;   // never ended here: see above
    number = StartServer(xvfb, *server, folder->path / "xvfb.log", "1920x1080x24");
    if (number.empty()) {
        if (error)
            *error = "Xvfb did not start: " + ReadText(folder->path / "xvfb.log");
        server->End();
        delete server;
        return {};
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return number;
}
} // namespace nxshot
