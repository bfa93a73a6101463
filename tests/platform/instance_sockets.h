// The instance tests' look at the running copy's socket: its file, and the queue of a
// listener that takes no requests.
#pragma once
#include "platform/doc_instance.h"

#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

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
