// Frames drawn by the fuzz targets: the media paths resolved into one folder, and a
// small picture of the sky.
#pragma once
#include "framework/dibsurface.h"
#include "sky/smallbody_integration.h"
#include "framework/fw.h"
#include "platform/afx.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include <cstdlib>
#include <string>

namespace nxfuzz {

// The folder that "CATALOGS:X" (and the other media paths) resolve into, as
// <folder>/CATALOGS/X.
inline std::string& MediaRoot()
{
    static std::string root;
    return root;
}

inline const char* ResolveIntoMediaRoot(const char* virtualPath)
{
    static std::string path;
    std::string v = virtualPath;
    while (!v.empty() && v[0] == ':')
        v.erase(0, 1);
    for (char& c : v)
        if (c == ':')
            c = '/';
    path = MediaRoot() + "/" + v;
    return path.c_str();
}

// Message boxes (a missing data file, a warning about a value) are answered, not shown.
inline int AnswerBox(LPCSTR, LPCSTR, UINT) { return IDOK; }

inline void UseMediaRoot(const std::string& root)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    NXSetMessageBoxTestHook(AnswerBox);
    MediaRoot() = root;
    FW_SetMediaResolver(&ResolveIntoMediaRoot);
}

constexpr int kFrameWidth = 64, kFrameHeight = 48;

// One frame of `sky` into a small surface; what the layers report is taken and dropped.
inline void DrawSmallFrame(T_Sky& sky, SkyViewState& view, DisplaySettings& settings)
{
    static DibSurface* surface = [] {
        auto* s = new DibSurface(7);
        if (!s->Create(kFrameWidth, kFrameHeight))
            std::abort();
        return s;
    }();
    SkyItemArray items;
    sky.SetHitList(&items);
    sky.InitScreenParam(1, &sky.GetSearchSpace(), kFrameWidth, kFrameHeight);
    {
        SmallBodyIntegrationSlice slice(0.05);   // as the program's view draws
        sky.DrawFrame(surface, &view, &settings);
    }
    sky.TakeFrameMessages();
    sky.SetHitList(nullptr);
}

}  // namespace nxfuzz
