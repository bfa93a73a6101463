// The instance tests' look at the running copy's socket: its file, and the queue of a
// listener that takes no requests; later starts asked from another thread; and this test
// program started again as another copy.
#pragma once
#include "platform/doc_instance.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// The socket file's inode; 0 when there is no socket.
inline ino_t SocketInode(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? st.st_ino : 0;
}

// Connections left in a listener's queue until it refuses more (the asks of starts that gave
// up on it); their descriptors, for the caller to close.
inline std::vector<int> FillQueue(const std::string& path)
{
    std::vector<int> fds;
    sockaddr_un addr{};
    int folder = -1;
    if (!NXSocketAddress(path, addr, folder))
        return fds;
    for (int i = 0; i < 4096; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            break;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            break;
        }
        fds.push_back(fd);
    }
    if (folder >= 0)
        ::close(folder);
    return fds;
}

// Asks from another thread, as a later start would, while this thread runs this copy's
// messages (its listener answers on the user-interface thread), for up to `limit`.
inline BOOL AskWhilePumping(LPCSTR windowClass, std::string* why, std::chrono::seconds limit)
{
    std::atomic<bool> done{false};
    BOOL answer = FALSE;
    std::thread later([&] {
        answer = NXSignalRunningInstance(windowClass, why);
        done = true;
    });
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done && std::chrono::steady_clock::now() < end)
        NXPumpMessages(10);
    later.join();
    return answer;
}

// When this test program was started again with `variable` set: runs as that copy with the
// variable's value and ends with what `run` gives.
class StartedAgainAs : public testing::Environment {
public:
    StartedAgainAs(const char* variable, int (*run)(const char*)) : m_variable(variable), m_run(run) {}
    void SetUp() override
    {
        if (const char* value = std::getenv(m_variable))
            std::exit(m_run(value));
    }

private:
    const char* m_variable;
    int (*m_run)(const char*);
};

// What this test program is started again with: the environment without the variables
// whose names begin with `prefix`, then `added`; the arguments run only `testCase`. All of
// it made before a fork, for the child to pass to execve.
class StartAgain {
public:
    StartAgain(const char* prefix, std::vector<std::string> added, const char* testCase)
        : m_filter(std::string("--gtest_filter=") + testCase)
    {
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, prefix, std::strlen(prefix)) != 0)
                m_env.emplace_back(*e);
        for (std::string& a : added)
            m_env.push_back(std::move(a));
        for (std::string& e : m_env)
            m_envp.push_back(e.data());
        m_envp.push_back(nullptr);
        m_argv = {m_program, m_filter.data(), nullptr};
    }
    StartAgain(const StartAgain&) = delete;
    StartAgain& operator=(const StartAgain&) = delete;

    // In the child: becomes the test program again; 127 when it cannot.
    [[noreturn]] void Exec()
    {
        ::execve(m_program, m_argv.data(), m_envp.data());
        ::_exit(127);
    }

private:
    char m_program[15] = "/proc/self/exe";
    std::string m_filter;
    std::vector<std::string> m_env;
    std::vector<char*> m_envp, m_argv;
};
