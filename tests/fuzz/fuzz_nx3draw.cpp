// A settings file (.nx3) from outside opened by a document, whose state is computed and
// one small frame drawn from it. The data tree is the one named by NX_FUZZ_DATA (the
// build folder), or none: then the layers find no files and say so.
#include "document/nx3doc.h"
#include "document/viewdoc.h"
#include "fuzz_files.h"
#include "fuzz_frame.h"
#include <cstdlib>

T_Sky* GetSkyScene();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static T_Sky* sky = [] {
        const char* tree = std::getenv("NX_FUZZ_DATA");
        nxfuzz::UseMediaRoot(tree && *tree ? tree : nxfuzz::Folder());
        return GetSkyScene();
    }();
    CNX3Doc doc;
    doc.InitNewDocument();
    if (!doc.LoadSettingsBytes(data, size, "fuzz.nx3", 1024).Ok())
        return 0;
    SkyFrameScope frameScope;
    doc.m_pSky = sky;
    doc.RecomputeState();
    SkyViewState& view = doc.m_view;
    sky->SetSurfaceBody(ViewDocSetupProjection(doc, view, nxfuzz::kFrameWidth, nxfuzz::kFrameHeight));
    sky->BindSettings(&doc.GetDisplaySettings());
    nxfuzz::DrawSmallFrame(*sky, view, doc.GetDisplaySettings());
    doc.m_pSky = nullptr;
    return 0;
}
