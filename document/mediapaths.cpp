// The data folders and the resolver of virtual paths.
#include "document/mediapaths.h"
#include "mediaobjects/texttable.h"
#include "platform/windows.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

char g_ProgramFolder[512];
char g_CDFolder[512];
char g_ResolvedPath[520];

TextTable* g_pToolTipTable = nullptr;

namespace {

void CopyFolder(char* dst, size_t dstSize, const char* text, size_t length)
{
    if (length >= dstSize)
        length = dstSize - 1;
    std::memcpy(dst, text, length);
    dst[length] = 0;
}

// base + rest into g_ResolvedPath; a name too long for it becomes empty (opens nothing).
void JoinResolved(const char* base, const char* rest)
{
    const size_t a = std::strlen(base), b = std::strlen(rest);
    if (a + b + 1 > sizeof g_ResolvedPath) {
        g_ResolvedPath[0] = 0;
        return;
    }
    std::memcpy(g_ResolvedPath, base, a);
    std::memcpy(g_ResolvedPath + a, rest, b + 1);
}

bool Exists(const char* path)
{
    return path[0] && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// Does the folder hold a data tree of the program?
bool HasDataTree(const std::string& folder)
{
    for (const char* sub : {"MEDIA", "CATALOGS", "PLANDATA", "INDEX"})
        if (Exists((folder + sub).c_str()))
            return true;
    return false;
}

// The name with every link in it followed, a link to a file not there included; for a name
// not there (yet), the deepest folder of it that is there, so followed. Empty when not even
// the first folder is there, or for links that never end.
std::string Followed(std::string name, int steps = 0)
{
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    char real[PATH_MAX];
    if (::realpath(name.c_str(), real))
        return real;
    if (steps > 256 || (errno != ENOENT && errno != ENOTDIR))
        return std::string();
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        const ssize_t n = ::readlink(name.c_str(), real, sizeof real - 1);
        if (n <= 0)
            return std::string();
        real[n] = '\0';
        return Followed(real[0] == '/' ? std::string(real) : folder + "/" + real, steps + 1);
    }
    return slash == std::string::npos || name == "/" ? std::string() : Followed(folder, steps + 1);
}

// Whether the folder holds a data tree of the program, spelled as the program spells it.
bool HoldsADataTree(const std::string& folder)
{
    for (const char* sub : {"MEDIA", "CATALOGS", "PLANDATA", "INDEX"}) {
        struct stat st;
        if (::stat((folder == "/" ? "/" + std::string(sub) : folder + "/" + sub).c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            return true;
    }
    return false;
}

// Whether a resolved name stays inside the data roots once the links in it are followed: a
// link in the data tree that leads out of it takes a name from content out of the roots as a
// ".." would, and the name is refused the same way. A link into another data tree of the
// program (a folder that holds MEDIA, CATALOGS, PLANDATA or INDEX), as an installation or a
// program folder made of links shares one, is followed.
bool InsideTheRoots(const char* resolved)
{
    if (!resolved[0])
        return true;
    const std::string file = Followed(resolved);
    if (file.empty())
        return true;   // nothing of it is there: nothing to follow
    auto under = [&](const std::string& r) {
        return !r.empty() && (r == "/" || file == r || (file.compare(0, r.size(), r) == 0 && file[r.size()] == '/'));
    };
    for (const char* root : {g_ProgramFolder, g_CDFolder})
        if (root[0] && under(Followed(root)))
            return true;
    for (size_t slash = file.rfind('/'); slash != std::string::npos && slash > 0; slash = file.rfind('/', slash - 1))
        if (HoldsADataTree(file.substr(0, slash)))
            return true;
    return false;
}

}  // namespace

void SetProgramFolder(const char* text, size_t length) { CopyFolder(g_ProgramFolder, sizeof g_ProgramFolder, text, length); }
void SetCDFolder(const char* text, size_t length) { CopyFolder(g_CDFolder, sizeof g_CDFolder, text, length); }

size_t FolderLength(const char* name)
{
    for (size_t i = std::strlen(name); i-- > 1;)
        if (name[i] == '\\' || name[i] == '/')
            return i + 1;
    return 0;
}

void NormaliseFolder(char* folder, size_t size)
{
    const size_t n = std::strlen(folder);
    if (n == 0 || folder[n - 1] == '\\' || folder[n - 1] == '/')
        return;
    if (n + 2 > size)
        return;  // no room: the value is used as it is
    folder[n] = '/';
    folder[n + 1] = 0;
}

int InitDataFolders(const char* module, char* programFolder, char* cdFolder, size_t size)
{
    if (!module || !module[0])
        return 0;
    const size_t folder = FolderLength(module);
    if (folder == 0 || folder >= size)
        return 0;
    CopyFolder(programFolder, size, module, folder);

    char cd[256] = {0};
    GetPrivateProfileString("Nimbolux 3", "CDPath", "", cd, 255, "TOLVAR.INI");
    if (cd[0]) {
        // A 254-character value gets its separator only when the field has room.
        NormaliseFolder(cd, sizeof cd);
        CopyFolder(cdFolder, size, cd, std::strlen(cd));
    } else {
        std::string program(programFolder);
        const std::string installed = program + "../share/nimbolux/";
        if (!HasDataTree(program) && HasDataTree(installed))
            CopyFolder(cdFolder, size, installed.c_str(), installed.size());
        else
            CopyFolder(cdFolder, size, programFolder, std::strlen(programFolder));
    }
    return 1;
}

bool IsContainedVirtualPath(const char* text)
{
    // Segments are separated by ':', '\' or '/'; ".." would climb out of the root.
    const char* seg = text;
    for (const char* p = text;; ++p) {
        if (*p == 0 || *p == ':' || *p == '\\' || *p == '/') {
            if (p - seg == 2 && seg[0] == '.' && seg[1] == '.')
                return false;
            if (*p == 0)
                break;
            seg = p + 1;
        }
    }
    return true;
}

const char* ResolveMediaPath(const char* virtualPath)
{
    char work[256];
    const char* src = virtualPath ? virtualPath : "";
    if (*src == ':')
        ++src;
    std::snprintf(work, sizeof work, "%s", src);
    if (!IsContainedVirtualPath(work)) {
        g_ResolvedPath[0] = 0;
        return g_ResolvedPath;
    }
    for (char* p = work; *p; ++p)
        if (*p == ':' || *p == '\\')
            *p = '/';
    // The names returned are spelled as on disk wherever a component exists.
    JoinResolved(g_ProgramFolder, work);
    if (Exists(g_ResolvedPath)) {
        JoinResolved(NXResolvePath(g_ResolvedPath).c_str(), "");
    } else {
        JoinResolved(g_CDFolder, work);
        if (g_ResolvedPath[0])
            JoinResolved(NXResolvePath(g_ResolvedPath).c_str(), "");
    }
    if (!InsideTheRoots(g_ResolvedPath))
        g_ResolvedPath[0] = 0;
    return g_ResolvedPath;
}

void MakeFileUrl(char* buffer)
{
    for (char* p = buffer; *p; ++p)
        if (*p == '\\')
            *p = '/';
    const size_t n = std::strlen(buffer);
    std::memmove(buffer + 7, buffer, n + 1);
    std::memcpy(buffer, "file://", 7);
}

void GetToolTipText(int controlId, char* buffer, int variant)
{
    buffer[0] = 0;
    if (g_pToolTipTable)
        g_pToolTipTable->LookupByTwoKeys(controlId, 0, variant, 2, buffer, 80, 1);
}

void GetHelpTopicPath(int controlId, char* buffer, int variant)
{
    buffer[0] = 0;
    if (!g_pToolTipTable)
        return;
    char page[80];
    g_pToolTipTable->LookupByTwoKeys(controlId, 0, variant, 2, page, sizeof page, 3);
    if (page[0])
        std::snprintf(buffer, 98, "MEDIA:HELP_MANUAL:%s", page);
}
