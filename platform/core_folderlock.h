// Rewriting a file that other copies of the program rewrite too: an advisory lock of its
// folder that every copy takes from the read a rewrite starts with to its rename, and a
// stamp of the file as it was read, so that the new content replaces it only while it is
// still as read (see NXReplaceFileIf).
#pragma once
#include <string>
#include <sys/types.h>

// Holds the folder locked while it lives. A copy that holds it longer than anyone could
// need (hung) is not waited for without end: after a patience of some seconds the holder
// goes on without the lock. A folder that cannot be opened is not locked.
class NXFolderLock {
public:
    explicit NXFolderLock(const std::string& folder);
    ~NXFolderLock();
    NXFolderLock(const NXFolderLock&) = delete;
    NXFolderLock& operator=(const NXFolderLock&) = delete;

private:
    int m_fd;
};

// The folder of a path ("." for a bare name).
std::string NXFolderOf(const std::string& path);

// What the file is on the disk, to tell whether it changed: its identity, size and time, or
// that there is none.
struct NXDiskStamp {
    bool there = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtime = 0;
    static NXDiskStamp Of(const std::string& path);
    bool operator==(const NXDiskStamp& o) const
    {
        return there == o.there && dev == o.dev && ino == o.ino && size == o.size && mtime == o.mtime;
    }
};

// For tests: called (on the thread that waits) when a lock is found held by someone else,
// once for each lock that waits (null: nothing is called).
using NXFolderLockWaitTestHook = void (*)(const std::string& folder);
void NXSetFolderLockWaitTestHook(NXFolderLockWaitTestHook hook);
