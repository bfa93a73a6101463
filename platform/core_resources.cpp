// Resource modules, the compiled-in resources and the resource calls.
#include "platform/core_resources.h"
#include "platform/core_regularfile.h"
#include "platform/core_atomicfile.h"
#include "platform/core_restable.h"
#include "platform/winkernel.h"
#include "platform/afxstr.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Holds exactly eight characters with no terminating zero, so code that uses it must pass the
// length 8 and not treat it as a C string.
const char kBundleMagic[8] = {'N', 'X', 'R', 'E', 'S', 'B', 'N', '1'};
// Gives resources of size zero an address that is not null, so that LoadResource on an empty
// resource still differs from a failed one.
const BYTE kEmpty[1] = {0};
// Null means the program's own module. The handle is borrowed: setting it neither loads nor frees
// anything, and FreeLibrary clears it when that module goes.
HINSTANCE g_resourceHandle = NULL;
} // namespace

// Builds the text form under which types and names are stored. An integer id 10 becomes "#10" and
// a name is upper-cased, so "Logo" and "LOGO" meet in one entry. Every add and lookup of a
// resource goes through here, so a change must suit both.
std::string NXModule::Key(LPCSTR typeOrName)
{
    if (!typeOrName)
        return std::string();
    if (IS_INTRESOURCE(typeOrName))
        return "#" + std::to_string((unsigned)(uintptr_t)typeOrName);
    std::string k(typeOrName);
    for (char& c : k)
        c = (char)NXCharUpper1252((BYTE)c);
    return k;
}

void NXModule::AddString(UINT id, const std::string& text) { strings[id] = text; }

// Copies the bytes, so the caller may free data afterwards. An entry with the same type and name
// is replaced, which ends the life of pointers obtained from the old one.
void NXModule::AddResource(LPCSTR type, LPCSTR name, const void* data, DWORD size)
{
    auto r = std::make_unique<Res>();
    if (size)
        r->owned.assign((const BYTE*)data, (const BYTE*)data + size);
    // Taken only after the assign, which settles where the vector keeps its bytes. Moving the
    // unique_ptr into the map later leaves the Res, and so this pointer, in place.
    r->info.data = size ? r->owned.data() : kEmpty;
    r->info.size = size;
    resources[{Key(type), Key(name)}] = std::move(r);
}

// Stores the pointer without copying, so data must outlive the module; this suits the compiled-in
// table.
void NXModule::AddStaticResource(LPCSTR type, LPCSTR name, const void* data, DWORD size)
{
    auto r = std::make_unique<Res>();
    r->info.data = data && size ? (const BYTE*)data : kEmpty;
    r->info.size = size;
    resources[{Key(type), Key(name)}] = std::move(r);
}

const std::string* NXModule::FindString(UINT id) const
{
    auto it = strings.find(id);
    return it == strings.end() ? nullptr : &it->second;
}

// The result points into the module's own entry and lasts until that entry is replaced or the
// module deleted.
NXResourceInfo* NXModule::Find(LPCSTR type, LPCSTR name)
{
    auto it = resources.find({Key(type), Key(name)});
    return it == resources.end() ? nullptr : &it->second->info;
}

// Bundle layout (little-endian): magic, DWORD entry count, then per entry a kind byte:
//   0 string: DWORD id, DWORD length, text;
//   1 resource: WORD type-key length, key, WORD name-key length, key, DWORD size, data.
namespace {
// Writes the lowest byte first whatever the machine's byte order: 0x01020304 goes out as 04 03 02
// 01.
void Put32(std::string& o, DWORD v)
{
    for (int i = 0; i < 4; i++)
        o += (char)(v >> (8 * i));
}
void Put16(std::string& o, WORD v)
{
    o += (char)v;
    o += (char)(v >> 8);
}

// A cursor over borrowed bytes, where p and left always move together. A read that asks for more
// than is left fails without moving the cursor.
struct Reader {
    const BYTE* p;
    size_t left;
    bool Get(void* out, size_t n)
    {
        if (n > left)
            return false;
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    bool Get32(DWORD& v)
    {
        BYTE b[4];
        if (!Get(b, 4))
            return false;
        // Each byte is widened to DWORD before its shift, since a top byte of 0x80 or more shifted
        // by 24 would not fit a signed int.
        v = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
        return true;
    }
    bool Get16(WORD& v)
    {
        BYTE b[2];
        if (!Get(b, 2))
            return false;
        v = (WORD)(b[0] | (b[1] << 8));
        return true;
    }
    bool GetText(size_t n, std::string& s)
    {
        // Checked before the string is built, so a damaged length cannot cause a huge allocation.
        if (n > left)
            return false;
        s.assign((const char*)p, n);
        p += n;
        left -= n;
        return true;
    }
};

// A key as stored: "#<decimal>" or a name; turned back into what FindResource takes.
bool KeyOk(const std::string& k)
{
    if (k.empty())
        return false;
    if (k[0] != '#')
        return k.find('\0') == std::string::npos;
    // Allows '#' and one to five digits, which also keeps std::stoul from overflowing. "#65536"
    // passes here and is refused by the range check at the end.
    if (k.size() < 2 || k.size() > 6)
        return false;
    for (size_t i = 1; i < k.size(); i++)
        if (k[i] < '0' || k[i] > '9')
            return false;
    return std::stoul(k.substr(1)) <= 0xFFFF;
}
// Needs a key that KeyOk accepted. For a name the result points into k, so k must stay alive while
// it is used.
LPCSTR KeyArg(const std::string& k)
{
    return k[0] == '#' ? MAKEINTRESOURCE(std::stoul(k.substr(1))) : k.c_str();
}
} // namespace

// Writes the layout described above, with the entry count covering strings and resources together.
// A string "Hi" takes 11 bytes: 1 for the kind, 4 for the id, 4 for the length and 2 of text.
bool NXModule::SaveBundle(const char* filePath) const
{
    std::string o(kBundleMagic, 8);
    Put32(o, (DWORD)(strings.size() + resources.size()));
    for (const auto& [id, text] : strings) {
        o += (char)0;
        Put32(o, id);
        Put32(o, (DWORD)text.size());
        o += text;
    }
    for (const auto& [key, res] : resources) {
        o += (char)1;
        Put16(o, (WORD)key.first.size());
        o += key.first;
        Put16(o, (WORD)key.second.size());
        o += key.second;
        Put32(o, res->info.size);
        o.append((const char*)res->info.data, res->info.size);
    }
    return NXReplaceFile(NXResolvePath(filePath), o.data(), o.size()) == 0;
}

// Returns a new module that the caller owns, or null with the reason in error if one was given. An
// entry that repeats an earlier key replaces it, and bytes after the last counted entry are
// ignored.
NXModule* NXModule::ParseBundle(const BYTE* data, size_t size, std::string* error)
{
    auto fail = [&](const char* why) -> NXModule* {
        if (error)
            *error = why;
        return nullptr;
    };
    Reader r{data, size};
    char magic[8];
    if (!data || !r.Get(magic, 8) || std::memcmp(magic, kBundleMagic, 8) != 0)
        return fail("not a resource bundle");
    DWORD count;
    if (!r.Get32(count))
        return fail("truncated header");
    // Every entry takes at least 9 bytes, which bounds a damaged count.
    if (count > r.left / 9)
        return fail("entry count larger than the file");
    // Held by a unique_ptr so that each failing return below discards the half-filled module.
    auto m = std::make_unique<NXModule>();
    for (DWORD i = 0; i < count; i++) {
        BYTE kind;
        if (!r.Get(&kind, 1))
            return fail("truncated entry");
        if (kind == 0) {
            DWORD id, len;
            std::string text;
            if (!r.Get32(id) || !r.Get32(len) || !r.GetText(len, text))
                return fail("truncated string");
            if (id > 0xFFFF)
                return fail("string id out of range");
            m->AddString(id, text);
        } else if (kind == 1) {
            WORD tl, nl;
            DWORD len;
            std::string type, name;
            if (!r.Get16(tl) || !r.GetText(tl, type) || !r.Get16(nl) || !r.GetText(nl, name) || !r.Get32(len))
                return fail("truncated resource header");
            if (!KeyOk(type) || !KeyOk(name))
                return fail("bad resource type or name");
            if (len > r.left)
                return fail("truncated resource data");
            // The data is copied straight from the input, so the buffer can go once parsing ends.
            // The cursor is then moved by hand, which the length check above allows.
            m->AddResource(KeyArg(type), KeyArg(name), r.p, len);
            r.p += len;
            r.left -= len;
        } else {
            return fail("unknown entry kind");
        }
    }
    return m.release();
}

NXModule* NXModule::LoadBundle(const char* filePath, std::string* error)
{
    if (!filePath) {
        if (error)
            *error = "no file";
        return nullptr;
    }
    std::string path = NXResolvePath(filePath);
    FILE* f = NXOpenRegularStream(path.c_str(), "rb");
    if (!f) {
        if (error)
            *error = "cannot open " + path;
        return nullptr;
    }
    std::vector<BYTE> all;
    BYTE buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        all.insert(all.end(), buf, buf + n);
        // Tested after each chunk, so memory use passes the limit by at most one buffer.
        if (all.size() > 0x7FFFFFFF) {
            std::fclose(f);
            if (error)
                *error = "file too large";
            return nullptr;
        }
    }
    std::fclose(f);
    NXModule* m = ParseBundle(all.data(), all.size(), error);
    // Set only here, as ParseBundle sees bytes and knows no file; GetModuleFileName reports it.
    if (m)
        m->path = path;
    return m;
}

// ---------------------------------------------------------------- the program's module
static std::string ProgramPath()
{
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    // readlink adds no terminating zero, so the length it returned sets the end.
    return std::string(buf, (size_t)n);
}

HINSTANCE NXProgramModule()
{
    // Built once, on the first call, and kept for the whole run; FreeLibrary refuses to delete it.
    static NXModule* m = [] {
        auto* mod = new NXModule;
        mod->path = ProgramPath();
        for (unsigned i = 0; i < nx_res_table_count; i++) {
            const NXResTableEntry& e = nx_res_table[i];
            if (e.kind == 0) {
                mod->AddString(e.id, std::string((const char*)e.data, e.size));
            } else if (e.type && e.name && KeyOk(e.type) && KeyOk(e.name)) {
                // Named copies, because KeyArg may return a pointer into them that must last
                // through the next call.
                std::string t(e.type), n(e.name);
                mod->AddStaticResource(KeyArg(t), KeyArg(n), e.data, e.size);
            }
        }
        return mod;
    }();
    return m;
}

// A null handle stands for the program's module throughout the calls below.
static NXModule* ModuleOf(HMODULE h) { return h ? h : NXProgramModule(); }

HINSTANCE AfxGetResourceHandle() { return g_resourceHandle ? g_resourceHandle : NXProgramModule(); }

void AfxSetResourceHandle(HINSTANCE hInstResource) { g_resourceHandle = hInstResource; }

HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR) { return AfxGetResourceHandle(); }

// Cuts the text to fit: a 10-character string with nBufferMax 5 gives 4 characters, a zero and the
// result 4. An empty string that exists also returns 0, but without setting the last error.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax)
{
    if (!lpBuffer || nBufferMax <= 0)
        return 0;
    const std::string* s = ModuleOf(hInstance)->FindString(uID);
    if (!s) {
        lpBuffer[0] = '\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    size_t n = s->size();
    if (n > (size_t)nBufferMax - 1)
        n = (size_t)nBufferMax - 1;
    std::memcpy(lpBuffer, s->data(), n);
    lpBuffer[n] = '\0';
    return (int)n;
}

HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    if (!lpName || !lpType)
        return NULL;
    // Find takes the type first, the reverse of this call's order.
    NXResourceInfo* r = ModuleOf(hModule)->Find(lpType, lpName);
    if (!r)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return r;
}

// The module is not needed, since the HRSRC already points at the entry with its data and size.
HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) { return hResInfo ? (HGLOBAL)hResInfo->data : NULL; }

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE, HRSRC hResInfo) { return hResInfo ? hResInfo->size : 0; }

DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    if (!lpFilename || nSize == 0)
        return 0;
    std::string p = ModuleOf(hModule)->path;
    if (p.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // Cut to the buffer like the system call: nSize-1 characters and a zero.
    DWORD n = (DWORD)p.size();
    if (n > nSize - 1) {
        n = nSize - 1;
        // A path of exactly nSize - 1 characters returns the same count uncut, so only this error
        // marks a cut one.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(lpFilename, p.data(), n);
    lpFilename[n] = '\0';
    return n;
}

HMODULE GetModuleHandle(LPCSTR lpModuleName)
{
    return lpModuleName ? NULL : NXProgramModule();
}

// Replaces the extension with .nxr, so "lang\german.dll" loads "lang/german.nxr"; a bare name is
// sought beside the program. Each call builds a separate module, to be released with FreeLibrary.
HINSTANCE LoadLibrary(LPCSTR lpLibFileName)
{
    if (!lpLibFileName || !*lpLibFileName)
        return NULL;
    std::string name(lpLibFileName);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    size_t slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // Searched in the last part only, so a dot in a folder name is not taken for an extension.
    size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base = base.substr(0, dot);
    std::string dir;
    if (slash != std::string::npos) {
        dir = name.substr(0, slash + 1);
    } else {
        std::string prog = NXProgramModule()->path;
        size_t s = prog.rfind('/');
        dir = s == std::string::npos ? std::string("./") : prog.substr(0, s + 1);
    }
    std::string err;
    NXModule* m = NXModule::LoadBundle((dir + base + ".nxr").c_str(), &err);
    if (!m)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return m;
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    if (!hLibModule || hLibModule == NXProgramModule())
        return FALSE;
    // Done before the delete, so that AfxGetResourceHandle falls back to the program's module
    // instead of returning a dangling pointer.
    if (g_resourceHandle == hLibModule)
        g_resourceHandle = NULL;
    delete hLibModule;
    return TRUE;
}
