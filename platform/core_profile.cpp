// Private-profile (INI) files with the Win32 rules.
#include "platform/winkernel.h"
#include "platform/core_profile.h"
#include "platform/core_profilebatch.h"
#include "platform/core_regularfile.h"
#include "platform/core_atomicfile.h"
#include "platform/core_folderlock.h"
#include "platform/afxstr.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// A file as its lines, kept as written so comments and unknown lines survive a rewrite.
struct IniFile {
    std::vector<std::string> lines;
    bool byteOrderMark = false;   // written back as it was read: what follows keeps its meaning
};

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool IsSection(const std::string& line, std::string* name)
{
    const size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || line[first] != '[')
        return false;
    std::string t = Trim(line);
    if (t.size() < 2 || t[0] != '[')
        return false;
    size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    if (name)
        *name = Trim(t.substr(1, close - 1));
    return true;
}

// A "key=value" line; comments (';') and lines without '=' are not entries.
bool IsEntry(const std::string& line, std::string* key, std::string* value)
{
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    if (key)
        *key = Trim(t.substr(0, eq));
    if (value) {
        std::string v = Trim(t.substr(eq + 1));
        if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
            v = v.substr(1, v.size() - 2);
        *value = v;
    }
    return true;
}

std::string ProfilePath(LPCSTR lpFileName)
{
    std::string name(lpFileName);
    if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
        return NXResolvePath((NXConfigFolder() + "/" + name).c_str());
    return NXResolvePath(lpFileName);
}

// One write: a key set or removed, or a whole section removed.
struct Change {
    std::string section;
    bool wholeSection = false;   // the section goes
    std::string key;
    bool remove = false;         // the key goes
    std::string value;
};

// The files read so far, each parsed once and read again only when it changed on disk (by
// its identity, size and time), so that a large file costs one pass however many keys are
// asked for. Writes made inside a batch are held here and saved once when it ends.
struct CachedIni {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtime = 0;
    long long readAt = 0;      // when the stamp was taken (same clock as mtime)
    bool exists = false;
    bool unreadable = false;   // there but not read: never written over
    bool notText = false;      // not read for its byte-order mark (UTF-16, UTF-32)
    int readError = 0;         // why it was not read
    bool dirty = false;
    bool refusedSaid = false;   // a write refused for its size was said
    IniFile file;
    // The writes not saved yet, in order: a save applies them to the file as it is on the
    // disk then, so that what another program or copy wrote meanwhile stays.
    std::vector<Change> pending;
};
// A larger file is not read (its keys give their defaults), and what was not read is never
// written over, key by key, from those defaults. The preferences pass over a file of this
// size too.
constexpr size_t kMaxIniBytes = kNXProfileMaxBytes;
// Room a run needs for the settings it writes (all of them together are a few kilobytes):
// a file that leaves less is said at the start to be at the limit.
constexpr size_t kRoomForARunsSettings = size_t(64) << 10;
// Made on first use and never destroyed: settings are read by static constructors and may
// be written by static destructors.
std::recursive_mutex& IniMutex()
{
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}
std::map<std::string, CachedIni>& IniCache()
{
    static auto* cache = new std::map<std::string, CachedIni>;
    return *cache;
}
int g_batchDepth = 0;
// The saves at the ends of batches that failed and were not said, not taken yet.
std::vector<NXProfileUnsaved>& Unsaved()
{
    static auto* unsaved = new std::vector<NXProfileUnsaved>;
    return *unsaved;
}

long long Nanoseconds(const struct timespec& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

// The file's times advance in coarse ticks: a file changed shortly before it was read may
// change again within the same tick, so the copy is trusted only when the file had been
// left alone for a while by then.
constexpr long long kSettledNs = 200000000LL;

bool SameStamp(const CachedIni& c, const struct stat& st)
{
    return c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size && c.mtime == Nanoseconds(st.st_mtim) &&
           c.readAt - c.mtime > kSettledNs;
}

void Stamp(CachedIni& c, const struct stat& st)
{
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    c.size = st.st_size;
    c.mtime = Nanoseconds(st.st_mtim);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    c.readAt = Nanoseconds(now);
}

// Splits the text into lines (a byte-order mark left by a text editor dropped). A line ends
// at LF or CR LF; in a file without any LF, whose lines editors of old Macintosh systems
// ended with CR alone, at CR. (A CR alone in a file of LF line ends stays in its line, which
// a save writes back as it was.)
void Parse(const std::string& all, IniFile& f)
{
    f.lines.clear();
    f.byteOrderMark = all.compare(0, 3, "\xEF\xBB\xBF") == 0;
    size_t pos = f.byteOrderMark ? 3 : 0;
    const char lineEnd = all.find('\n', pos) == std::string::npos ? '\r' : '\n';
    while (pos < all.size()) {
        size_t e = all.find(lineEnd, pos);
        if (e == std::string::npos)
            e = all.size();
        size_t len = e - pos;
        if (len > 0 && all[pos + len - 1] == '\r')
            --len;
        f.lines.emplace_back(all, pos, len);
        pos = e + 1;
    }
}

// Whether the bytes read as a settings file written in code units of `unit` bytes (2: UTF-16,
// 4: UTF-32) in the byte order given: among its units a line end (LF or CR alone, as old
// editors end lines) and an '=' or '[' (a key or a section), many characters of one byte
// (the names of sections and keys are ASCII), and few units that are no character (a NUL, a
// surrogate without its pair, a value past U+10FFFF: a damaged character or two). A cut last
// unit or pair and zero bytes at the end (a write cut short) are left out. In 8-bit text a
// unit of one character of one byte is a byte beside a zero byte, so it has none without
// zeros, and a run of zeros in a damaged one gives at most one at each of its ends, and
// about as many units whose low byte alone is zero (which text holds few of) besides a NUL
// for each two zeros inside it.
bool ReadsAsWideSettings(const std::string& all, size_t unit, bool bigEndian)
{
    size_t end = all.size();
    while (end > 0 && all[end - 1] == '\0')
        --end;
    end -= end % unit;
    bool lineEnd = false, keyOrSection = false;
    size_t units = 0, narrow = 0, lowZero = 0, faults = 0;
    uint32_t highSurrogate = 0;   // the first of a UTF-16 pair, waiting for its second
    for (size_t i = 0; i < end; i += unit) {
        uint32_t u = 0;
        for (size_t b = 0; b < unit; ++b) {
            const uint32_t byte = uint8_t(all[i + (bigEndian ? b : unit - 1 - b)]);
            u = u << 8 | byte;
        }
        ++units;
        const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
        const uint32_t first = highSurrogate;
        highSurrogate = 0;
        if (first != 0) {
            if (low)
                continue;   // a pair: one character past U+FFFF
            ++faults;       // the pair's first unit alone
        }
        if (u == 0 || u > 0x10FFFF || low || (unit == 4 && high)) {
            ++faults;
            continue;
        }
        if (unit == 2 && high) {
            highSurrogate = u;
            continue;
        }
        narrow += u < 0x100 ? 1 : 0;
        lowZero += u >= 0x100 && (u & 0xFF) == 0 ? 1 : 0;
        lineEnd = lineEnd || u == '\n' || u == '\r';
        keyOrSection = keyOrSection || u == '=' || u == '[';
    }
    return lineEnd && keyOrSection && narrow >= 8 && narrow >= 4 * (lowZero + faults) && faults * 16 <= units;
}

// UTF-16 or UTF-32 text, with its byte-order mark or without: read byte by byte it holds no
// key, and a key written into it would break the rest of its text. Without the mark it is
// told by its zero bytes: the names and numbers of settings are ASCII, whose characters in
// UTF-16 have a zero in one byte of each pair (in UTF-32 in three of every four), while
// 8-bit text has none, and a run of zeros a damaged file may hold falls on both alike. Text
// that is mostly of other characters (a folder's name in Cyrillic, say) has few such zeros:
// it is told by reading as settings in one of those forms, which 8-bit text never does.
bool WideText(const std::string& all)
{
    if (all.compare(0, 2, "\xFF\xFE") == 0 || all.compare(0, 2, "\xFE\xFF") == 0 ||
        all.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0)
        return true;
    const size_t n = std::min(all.size(), size_t(4096)) & ~size_t(1);
    size_t zeros[2] = {0, 0};
    for (size_t i = 0; i < n; ++i)
        if (all[i] == '\0')
            ++zeros[i & 1];
    const size_t more = std::max(zeros[0], zeros[1]), fewer = std::min(zeros[0], zeros[1]);
    if (n > 0 && more * 4 >= n / 2 && fewer * 2 <= more)
        return true;
    if (all.find('\0') == std::string::npos)
        return false;   // 8-bit text: no further look
    for (const size_t unit : {size_t(2), size_t(4)})
        for (const bool bigEndian : {false, true})
            if (ReadsAsWideSettings(all, unit, bigEndian))
                return true;
    return false;
}

// Reads the file into c (its lines, or why it was not read); true when it was read.
bool ReadIni(const std::string& path, CachedIni& c)
{
    std::string all;
    if (!NXReadRegularFile(path, all, kMaxIniBytes)) {
        c.unreadable = true;
        c.readError = errno;
        return false;
    }
    if (WideText(all)) {
        c.unreadable = true;
        c.notText = true;
        return false;
    }
    Parse(all, c.file);
    c.exists = true;
    return true;
}

// The file's lines, read (only a regular file, never waiting on a pipe) when the copy held
// is missing or stale; empty, and not existing, when there is no readable file and no
// change held for it. The caller holds IniMutex().
CachedIni& Cached(const std::string& path)
{
    CachedIni& c = IniCache()[path];
    if (c.dirty)
        return c;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        c = CachedIni{};
        return c;
    }
    if (c.exists && SameStamp(c, st))
        return c;
    const bool refusedSaid = c.refusedSaid;
    c = CachedIni{};
    c.refusedSaid = refusedSaid;
    if (ReadIni(path, c))
        Stamp(c, st);
    return c;
}

void MakeFolders(const std::string& path)
{
    for (size_t i = 1; i < path.size(); i++) {
        if (path[i] == '/') {
            std::string dir = path.substr(0, i);
            ::mkdir(dir.c_str(), 0755);
        }
    }
}

// The size of the file as WriteOut writes it.
size_t WrittenSize(const IniFile& f)
{
    size_t total = f.byteOrderMark ? 3 : 0;
    for (const std::string& l : f.lines)
        total += l.size() + 2;
    return total;
}

// Index of the section header line, or -1.
long FindSection(const IniFile& f, LPCSTR section)
{
    std::string name;
    for (size_t i = 0; i < f.lines.size(); i++)
        if (IsSection(f.lines[i], &name) && NXCompareNoCase1252(name.c_str(), section) == 0)
            return (long)i;
    return -1;
}

// One past the last line that belongs to the section starting at 'head'.
size_t SectionEnd(const IniFile& f, size_t head)
{
    size_t i = head + 1;
    while (i < f.lines.size() && !IsSection(f.lines[i], NULL))
        i++;
    return i;
}

long FindKey(const IniFile& f, long head, LPCSTR key)
{
    if (head < 0)
        return -1;
    std::string k;
    size_t end = SectionEnd(f, (size_t)head);
    for (size_t i = (size_t)head + 1; i < end; i++)
        if (IsEntry(f.lines[i], &k, NULL) && NXCompareNoCase1252(k.c_str(), key) == 0)
            return (long)i;
    return -1;
}

// Makes one write in the lines; false when it changes nothing (what it removes is not there).
bool Apply(IniFile& f, const Change& change)
{
    const char* section = change.section.c_str();
    const long head = FindSection(f, section);
    if (change.wholeSection) {
        if (head < 0)
            return false;
        const size_t end = SectionEnd(f, (size_t)head);
        f.lines.erase(f.lines.begin() + head, f.lines.begin() + (long)end);
        return true;
    }
    const long at = FindKey(f, head, change.key.c_str());
    if (change.remove) {
        if (at < 0)
            return false;
        f.lines.erase(f.lines.begin() + at);
        return true;
    }
    if (at >= 0) {
        std::string key;
        IsEntry(f.lines[(size_t)at], &key, NULL);
        f.lines[(size_t)at] = key + "=" + change.value;
    } else if (head >= 0) {
        // After the section's last entry, before trailing blank lines.
        size_t end = SectionEnd(f, (size_t)head);
        while (end > (size_t)head + 1 && Trim(f.lines[end - 1]).empty())
            end--;
        f.lines.insert(f.lines.begin() + (long)end, change.key + "=" + change.value);
    } else {
        if (!f.lines.empty() && !Trim(f.lines.back()).empty())
            f.lines.push_back(std::string());
        f.lines.push_back("[" + change.section + "]");
        f.lines.push_back(change.key + "=" + change.value);
    }
    return true;
}

// The folder of a settings file is held locked (an advisory lock every copy of the program
// takes) from the read that a save starts with to its rename, so that two copies saving the
// same file one after the other each keep what the other wrote; the file's stamp tells
// whether it is still as read.
using FolderLock = NXFolderLock;
using DiskStamp = NXDiskStamp;
std::string FolderOf(const std::string& path) { return NXFolderOf(path); }

std::string Bytes(const IniFile& f)
{
    std::string all;
    all.reserve(WrittenSize(f));
    if (f.byteOrderMark)
        all = "\xEF\xBB\xBF";
    for (const std::string& l : f.lines) {
        all += l;
        all += "\r\n";
    }
    return all;
}

// Saves the writes held for the file: under the folder's lock the file is read again as it
// is on the disk, the writes are made in it, and it is replaced, only while it is still as
// it was read (else all of it again, a few times). What another program writes into the file
// without taking the lock between that last look and the rename is still lost. A failure is
// in errno; `said` tells whether the failure was said here (a save refused for its size).
bool WriteOut(const std::string& path, CachedIni& c, bool* said = nullptr)
{
    if (said)
        *said = false;
    MakeFolders(path);
    FolderLock lock(FolderOf(path));
    const std::vector<Change> changes = std::move(c.pending);
    const bool refusedSaid = c.refusedSaid;
    int err = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        c = CachedIni{};
        c.refusedSaid = refusedSaid;
        const DiskStamp read = DiskStamp::Of(path);
        struct stat st;
        if (read.there && (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !ReadIni(path, c))) {
            // No longer a settings file the program reads: left as it is.
            err = c.readError ? c.readError : c.notText ? EILSEQ : NXNotRegularFileErrno(st.st_mode);
            c.unreadable = true;
            errno = err;
            return false;
        }
        bool changed = false;
        for (const Change& change : changes)
            changed = Apply(c.file, change) || changed;
        if (!changed) {
            c.exists = read.there;
            if (read.there)
                Stamp(c, st);
            return true;
        }
        const std::string all = Bytes(c.file);
        // A file the reader would pass over is never written: the keys written, or a file
        // read with bare line ends and written with whole ones, may take it past the limit.
        // The file is left as it was, and that is said (at exit no one else would say it),
        // once until a write of the file succeeds again.
        if (all.size() > kMaxIniBytes) {
            if (!c.refusedSaid)
                std::fprintf(stderr,
                             "nimbolux: %s was not saved: with the settings changed it would have %zu bytes, more "
                             "than the %zu a settings file may have; the file is left as it was\n",
                             path.c_str(), all.size(), kMaxIniBytes);
            c = CachedIni{};   // read again next time, as it is on the disk
            c.refusedSaid = true;
            if (said)
                *said = true;
            errno = EFBIG;
            return false;
        }
        c.refusedSaid = false;
        err = NXReplaceFileIf(path, all.data(), all.size(), [&] { return DiskStamp::Of(path) == read; });
        if (err != EAGAIN)
            break;
    }
    struct stat st;
    if (err == 0 && ::stat(path.c_str(), &st) == 0) {
        c.exists = true;
        Stamp(c, st);
    } else {
        c = CachedIni{};   // read again next time
        c.refusedSaid = refusedSaid;
    }
    errno = err;
    return err == 0;
}

// Saves the changed file now, or at the end of the batch that is open.
bool Save(const std::string& path, CachedIni& c)
{
    if (g_batchDepth > 0) {
        c.dirty = true;
        return true;
    }
    return WriteOut(path, c);
}

// Copies a list of zero-ended names and a final zero; returns the count copied without the
// final zero, or nSize-2 when the list was cut.
DWORD CopyList(const std::vector<std::string>& names, LPSTR out, DWORD nSize)
{
    if (nSize == 0)
        return 0;
    if (nSize == 1) {
        out[0] = '\0';
        return 0;
    }
    DWORD pos = 0;
    for (const std::string& n : names) {
        if (pos + n.size() + 1 > nSize - 1) {
            // Cut: fill what fits, end with two zeros.
            DWORD room = nSize - 2 - pos;
            std::memcpy(out + pos, n.data(), room);
            out[nSize - 2] = '\0';
            out[nSize - 1] = '\0';
            return nSize - 2;
        }
        std::memcpy(out + pos, n.c_str(), n.size() + 1);
        pos += (DWORD)n.size() + 1;
    }
    out[pos] = '\0';
    return pos;
}

DWORD CopyValue(const std::string& v, LPSTR out, DWORD nSize)
{
    if (nSize == 0 || !out)
        return 0;
    DWORD n = (DWORD)v.size();
    if (n > nSize - 1)
        n = nSize - 1;
    std::memcpy(out, v.data(), n);
    out[n] = '\0';
    return n;
}
} // namespace

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                              DWORD nSize, LPCSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    std::string def = lpDefault ? lpDefault : "";
    while (!def.empty() && def.back() == ' ')
        def.pop_back();
    static const IniFile kNone;
    std::lock_guard<std::recursive_mutex> lock(IniMutex());
    const CachedIni* c = lpFileName && *lpFileName ? &Cached(ProfilePath(lpFileName)) : nullptr;
    const bool have = c && (c->exists || c->dirty);
    const IniFile& f = have ? c->file : kNone;
    if (!lpAppName) {
        std::vector<std::string> names;
        std::string name;
        for (const std::string& l : f.lines)
            if (IsSection(l, &name))
                names.push_back(name);
        return CopyList(names, lpReturnedString, nSize);
    }
    long head = have ? FindSection(f, lpAppName) : -1;
    if (!lpKeyName) {
        std::vector<std::string> names;
        if (head >= 0) {
            std::string k;
            size_t end = SectionEnd(f, (size_t)head);
            for (size_t i = (size_t)head + 1; i < end; i++)
                if (IsEntry(f.lines[i], &k, NULL))
                    names.push_back(k);
        }
        return CopyList(names, lpReturnedString, nSize);
    }
    long at = FindKey(f, head, lpKeyName);
    std::string value;
    if (at < 0 || !IsEntry(f.lines[(size_t)at], NULL, &value))
        value = def;
    return CopyValue(value, lpReturnedString, nSize);
}

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    char buf[256];
    if (!lpAppName || !lpKeyName)
        return (UINT)nDefault;
    // A marker that no value can hold tells a missing key from a present one.
    static const char kMissing[] = "\x01\x02missing";
    GetPrivateProfileString(lpAppName, lpKeyName, kMissing, buf, sizeof buf, lpFileName);
    // A missing or empty value gives the default.
    if (std::strcmp(buf, kMissing) == 0 || !buf[0])
        return (UINT)nDefault;
    // The leading number: optional sign, then decimal digits or a 0x / 0o / 0b prefix and digits
    // of that base; anything else gives 0.
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        p++;
    bool neg = false;
    if (*p == '-' || *p == '+')
        neg = *p++ == '-';
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        base = 16, p += 2;
    else if (p[0] == '0' && (p[1] == 'o' || p[1] == 'O'))
        base = 8, p += 2;
    else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B'))
        base = 2, p += 2;
    uint32_t v = 0;
    for (;; p++) {
        unsigned d;
        if (*p >= '0' && *p <= '9')
            d = (unsigned)(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            d = (unsigned)(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F')
            d = (unsigned)(*p - 'A' + 10);
        else
            break;
        if (d >= base)
            break;
        v = v * base + d;  // wraps like the system's 32-bit conversion
    }
    return neg ? (UINT)(0u - v) : (UINT)v;
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (!lpAppName || !lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = ProfilePath(lpFileName);
    std::lock_guard<std::recursive_mutex> lock(IniMutex());
    CachedIni& c = Cached(path);
    if (c.unreadable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Change change;
    change.section = lpAppName;
    change.wholeSection = !lpKeyName;
    change.key = lpKeyName ? lpKeyName : "";
    change.remove = !lpString;
    change.value = lpString ? lpString : "";
    // Values are single lines.
    for (char& ch : change.value)
        if (ch == '\r' || ch == '\n')
            ch = ' ';
    // Removing what is not there changes nothing and saves nothing.
    if (!Apply(c.file, change))
        return TRUE;
    c.pending.push_back(std::move(change));
    if (!Save(path, c)) {
        SetLastError(NXErrnoToWin32(errno));
        return FALSE;
    }
    return TRUE;
}

NXProfileBatch::NXProfileBatch()
{
    std::lock_guard<std::recursive_mutex> lock(IniMutex());
    ++g_batchDepth;
}

NXProfileBatch::~NXProfileBatch()
{
    std::lock_guard<std::recursive_mutex> lock(IniMutex());
    if (--g_batchDepth > 0)
        return;
    // No caller hears of these saves: a failure is kept for the program to say.
    for (auto& entry : IniCache()) {
        const std::string& path = entry.first;
        auto& c = entry.second;
        bool said = false;
        if (!c.dirty || WriteOut(path, c, &said) || said)
            continue;
        const int error = errno;
        std::vector<NXProfileUnsaved>& unsaved = Unsaved();
        std::erase_if(unsaved, [&](const NXProfileUnsaved& u) { return u.path == path; });
        unsaved.push_back({path, error});
    }
}

std::vector<NXProfileUnsaved> NXTakeUnsavedProfiles()
{
    std::lock_guard<std::recursive_mutex> lock(IniMutex());
    return std::exchange(Unsaved(), {});
}

NXProfileCheck NXCheckProfileFile(const char* file)
{
    NXProfileCheck check;
    if (!file || !*file)
        return check;
    check.path = ProfilePath(file);
    struct stat st;
    if (::stat(check.path.c_str(), &st) != 0) {
        // Not there: the first save makes it. Else its folder stands in the way.
        if (errno != ENOENT) {
            check.state = NXProfileState::Unreadable;
            check.error = errno;
        }
        return check;
    }
    if (!S_ISREG(st.st_mode)) {
        check.state = NXProfileState::NotAFile;
        return check;
    }
    if (uint64_t(st.st_size) > kMaxIniBytes) {
        check.state = NXProfileState::TooLarge;
        return check;
    }
    std::lock_guard<std::recursive_mutex> lock(IniMutex());
    const CachedIni& c = Cached(check.path);
    if (c.notText) {
        check.state = NXProfileState::NotText;
    } else if (c.unreadable) {
        check.state = c.readError == EFBIG ? NXProfileState::TooLarge : NXProfileState::Unreadable;
        check.error = c.readError;
    } else if (c.exists && WrittenSize(c.file) + kRoomForARunsSettings > kMaxIniBytes) {
        check.state = NXProfileState::AtTheLimit;
    }
    return check;
}
