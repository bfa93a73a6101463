// Resource modules: the program's own resources (compiled in from res/) and localised bundles.
// An HINSTANCE/HMODULE points to one of these.
#pragma once
#include "platform/wintypes.h"
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct NXResourceInfo {
    const BYTE* data;
    DWORD size;
};

struct NXModule {
    std::string path;  // the program's path, or the bundle file

    // Replaces any earlier entry with the same id.
    void AddString(UINT id, const std::string& text);
    // Type and name as FindResource takes them: MAKEINTRESOURCE(n) or a name (matched without
    // regard to case). The data is copied.
    void AddResource(LPCSTR type, LPCSTR name, const void* data, DWORD size);
    // Keeps a pointer to data that lives as long as the program (compiled-in tables).
    void AddStaticResource(LPCSTR type, LPCSTR name, const void* data, DWORD size);

    const std::string* FindString(UINT id) const;
    NXResourceInfo* Find(LPCSTR type, LPCSTR name);

    // Bundle file: "NXRESBN1", count, then entries (see core_resources.cpp).
    bool SaveBundle(const char* filePath) const;
    // NULL (and a reason) for a file that is missing or not a well-formed bundle.
    static NXModule* LoadBundle(const char* filePath, std::string* error = nullptr);
    static NXModule* ParseBundle(const BYTE* data, size_t size, std::string* error = nullptr);

    // "#10" for MAKEINTRESOURCE(10), else the upper-cased name.
    static std::string Key(LPCSTR typeOrName);

private:
    std::map<UINT, std::string> strings;
    struct Res {
        NXResourceInfo info;
        std::vector<BYTE> owned;
    };
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Res>> resources;
};

// The program's own module, filled from the compiled-in table on first use.
HINSTANCE NXProgramModule();
