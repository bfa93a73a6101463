#include "platform/doc_instance.h"
#include "platform/gui_internal.h"
#include "platform/winkernel.h"
#include <QSocketNotifier>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int g_listenFd = -1;
QSocketNotifier* g_notifier = nullptr;
void (*g_onActivate)() = nullptr;

// An abstract-namespace address: private to this machine, gone with the process.
socklen_t MakeAddress(LPCSTR windowClass, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // One copy per user and settings folder (TOLVAR.INI's): tests and other profiles
    // with their own folder run beside the user's copy.
    const std::string folder = NXConfigFolder();
    unsigned hash = 2166136261u;
    for (unsigned char c : folder)
        hash = (hash ^ c) * 16777619u;
    char name[100];
    std::snprintf(name, sizeof name, "%s-%u-%08x", windowClass, unsigned(getuid()), hash);
    const size_t n = std::strlen(name);
    std::memcpy(addr.sun_path + 1, name, n);
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
}

}  // namespace

BOOL NXSignalRunningInstance(LPCSTR windowClass)
{
    sockaddr_un addr;
    const socklen_t len = MakeAddress(windowClass, addr);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FALSE;
    BOOL found = FALSE;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
        const char msg[] = "raise";
        found = write(fd, msg, sizeof msg - 1) == ssize_t(sizeof msg - 1);
    }
    close(fd);
    return found;
}

BOOL NXListenForInstances(LPCSTR windowClass, void (*onActivate)())
{
    NXStopListening();
    sockaddr_un addr;
    const socklen_t len = MakeAddress(windowClass, addr);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return FALSE;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return FALSE;
    }
    NXEnsureApplication();
    g_listenFd = fd;
    g_onActivate = onActivate;
    g_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(g_notifier, &QSocketNotifier::activated, [] {
        const int client = accept4(g_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        close(client);
        if (g_onActivate)
            g_onActivate();
    });
    return TRUE;
}

void NXStopListening()
{
    delete g_notifier;
    g_notifier = nullptr;
    if (g_listenFd >= 0)
        close(g_listenFd);
    g_listenFd = -1;
    g_onActivate = nullptr;
}
