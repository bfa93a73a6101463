// Frame Work system services: ticks, random numbers, launching programs and
// documents, path resolvers.
#include "framework/fw.h"
#include "platform/windows.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Wraps the platform's ticks and key state, draws random numbers, starts programs without a shell
// and keeps the hooks through which the application resolves names and paths. Opening a document
// is a chain: the resolver turns its name into a path, the path is made native, checked to be a
// regular file under a data root, and launched with the opener. Resolvers, roots and opener are
// shared variables without locking, to be set before the calls that use them; without a resolver
// or a root no document opens.
extern char** environ;

namespace {

FWResolver g_resolver = nullptr;
FWMediaResolver g_mediaResolver = nullptr;
// Canonical absolute paths from realpath, so that FW_IsUnderDataRoot can compare plain prefixes.
std::vector<std::string> g_dataRoots;
std::string g_opener = "xdg-open";

// Splits an argument text at blanks and tabs; double quotes group words.
std::vector<std::string> SplitArguments(const char* text)
{
    std::vector<std::string> out;
    if (!text)
        return out;
    const char* p = text;
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string word;
        bool quoted = false;
        // A quote switches grouping and is itself dropped: a "b c"d gives the two words a and b
        // cd. An empty pair of quotes gives an empty argument, and an unclosed quote runs to the
        // end of the text.
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '"')
                quoted = !quoted;
            else
                word += *p;
            ++p;
        }
        out.push_back(word);
    }
    return out;
}

// The executable file the program name stands for, searched along PATH when
// the name has no '/'.
std::string FindExecutable(const std::string& name)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t i = 0;
    // An empty PATH entry means the current directory, so "/bin::/usr/bin" tries /bin, then .,
    // then /usr/bin. The <= lets a trailing colon count as such an entry too.
    while (i <= dirs.size()) {
        size_t j = dirs.find(':', i);
        if (j == std::string::npos)
            j = dirs.size();
        std::string d = j > i ? dirs.substr(i, j - i) : std::string(1, '.');
        std::string cand = d + "/" + name;
        struct stat st;
        if (::stat(cand.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(cand.c_str(), X_OK) == 0)
            return cand;
        i = j + 1;
    }
    return {};
}

// Starts the program detached (no shell, no zombie left behind) and reports
// whether it could be executed.
bool Launch(const std::vector<std::string>& argv, const char* workDir)
{
    if (argv.empty())
        return false;
    std::string exe = FindExecutable(argv[0]);
    if (exe.empty())
        return false;
    // The pointers borrow the strings of argv. The array is complete before the fork, because a
    // child of a multithreaded process should not allocate memory before exec.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The pipe carries the errno of a failed chdir or exec back to the caller. Both ends close on
    // exec, so the new program does not inherit them.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        // The second fork lets the child exit at once and be reaped below. The grandchild is then
        // adopted by the system, and this process never has to wait for it.
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            if (workDir && *workDir && ::chdir(workDir) != 0) {
                int e = errno;
                (void)!::write(fds[1], &e, sizeof e);
                ::_exit(127);
            }
            ::execve(exe.c_str(), args.data(), environ);
            int e = errno;
            (void)!::write(fds[1], &e, sizeof e);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    // Waits until the grandchild has either executed the program or failed. The parent's own write
    // end had to be closed first, or this read would never see the end of the pipe.
    do {
        n = ::read(fds[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    // A successful exec closes the pipe without writing to it.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

std::string RealPath(const char* p)
{
    char buf[PATH_MAX];
    if (!p || !::realpath(p, buf))
        return {};
    return buf;
}

} // namespace

DWORD FW_Ticks()
{
    return ::GetTickCount();
}

DWORD FW_WaitTicks(DWORD milliseconds)
{
    DWORD target = FW_Ticks() + milliseconds;
    DWORD now;
    // The signed difference survives a wrap of the tick counter: with target 0x10 and now
    // 0xFFFFFFF0 it is -32, so the wait goes on. Waits must stay below 2^31 milliseconds.
    while ((int32_t)((now = FW_Ticks()) - target) < 0) {
    }
    return now;
}

int FW_RandomRange(int lo, int hi)
{
    // Both ends are included, and 64 bits hold the span even for the full int range. A reversed
    // range returns lo.
    long long span = (long long)hi - lo + 1;
    if (span <= 0)
        return lo;
    // One draw covers RAND_MAX + 1 values; a wider range takes a second draw, so
    // that its upper part is reached too.
    long long r = std::rand();
    if (span > (long long)RAND_MAX + 1)
        r = r * ((long long)RAND_MAX + 1) + std::rand();
    // For 1 to 6 the span is 6, and a draw of 8 gives 1 + 2 = 3.
    return (int)(lo + r % span);
}

short FW_KeyDown(int virtualKey)
{
    return ::GetAsyncKeyState(virtualKey);
}

int FW_RunProgram(const char* program, const char* arguments)
{
    if (!program || !*program)
        return 0;
    // The program name is one argument as it stands; blanks in it do not split it.
    std::vector<std::string> argv{program};
    for (std::string& a : SplitArguments(arguments))
        argv.push_back(std::move(a));
    return Launch(argv, nullptr) ? 1 : 0;
}

void FW_SetResolver(FWResolver resolver)
{
    g_resolver = resolver;
}

int FW_CallResolver(const char* name, char* buffer)
{
    if (!g_resolver)
        return 0;
    return g_resolver(name, buffer);
}

void FW_SetDataRoots(const char* const* roots, int count)
{
    g_dataRoots.clear();
    for (int i = 0; roots && i < count; ++i) {
        // A root that cannot be resolved is left out, so folders must exist when the list is set.
        std::string r = RealPath(roots[i]);
        if (!r.empty())
            g_dataRoots.push_back(r);
    }
}

int FW_IsUnderDataRoot(const char* path)
{
    std::string p = RealPath(path);
    if (p.empty())
        return 0;
    for (const std::string& r : g_dataRoots) {
        // The '/' after the prefix is required: root /data accepts /data/a but neither /database/a
        // nor /data itself. Links are already resolved on both sides, so a link leading out of the
        // root is refused.
        if (r == "/" || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/'))
            return 1;
    }
    return 0;
}

void FW_SetOpener(const char* program)
{
    g_opener = program && *program ? program : "xdg-open";
}

int FW_OpenWithApp(const char* documentName)
{
    if (!g_resolver || !documentName)
        return 0;
    char buffer[4096] = {0};
    if (!g_resolver(documentName, buffer))
        return 0;
    // Ends the text even if the resolver filled the buffer to its last byte.
    buffer[sizeof buffer - 1] = 0;
    char native[4096];
    FW_NativePath(buffer, native, sizeof native);
    struct stat st;
    if (::stat(native, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    // Only data files are handed to the desktop, never anything outside the data roots.
    if (!FW_IsUnderDataRoot(native))
        return 0;
    std::string file = RealPath(native);
    // The opener starts in the document's folder: /data/a.txt gives /data. A file directly under /
    // gives an empty folder, for which Launch keeps the current directory.
    std::string folder = file.substr(0, file.rfind('/'));
    return Launch({g_opener, file}, folder.c_str()) ? 1 : 0;
}

void FW_SetMediaResolver(FWMediaResolver resolver)
{
    g_mediaResolver = resolver;
}

FWMediaResolver FW_GetMediaResolver() { return g_mediaResolver; }

const char* FW_ResolveMediaPath(const char* virtualPath)
{
    if (g_mediaResolver && virtualPath) {
        // A null answer falls back to the path as given. The result is the resolver's pointer or
        // the caller's own; nothing is copied here.
        const char* r = g_mediaResolver(virtualPath);
        if (r)
            return r;
    }
    return virtualPath;
}
