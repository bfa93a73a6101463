// The globe renderer's pictures from the built data tree's texture folder while a scope
// lives (the tests otherwise draw the stand-in pictures).
#pragma once
#include "framework/fw.h"

#include <filesystem>
#include <string>

struct DataTreeTextures {
    DataTreeTextures() { FW_SetMediaResolver(Resolve); }
    ~DataTreeTextures() { FW_SetMediaResolver(nullptr); }
    DataTreeTextures(const DataTreeTextures&) = delete;
    DataTreeTextures& operator=(const DataTreeTextures&) = delete;

    static std::string Folder() { return std::string(NX_BUILD_DIR) + "/MEDIA/TEXTURE"; }
    static bool Built() { return std::filesystem::is_directory(Folder()); }
    static const char* Resolve(const char* virtualPath)
    {
        static std::string out;
        const std::string v = virtualPath;
        const std::string prefix = ":Media:Texture";
        if (v.compare(0, prefix.size(), prefix) != 0)
            return nullptr;
        out = Folder() + (v.size() > prefix.size() ? "/" + v.substr(prefix.size() + 1) : "");
        return out.c_str();
    }
};
