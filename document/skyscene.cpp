// The application's sky scene, and what the document, the globe renderer and the frame ask
// of it.
#include "document/skyscene.h"
#include "document/frameservices.h"
#include "document/recompute.h"
#include "document/skyhooks.h"
#include "framework/codes.h"
#include "framework/constellationfiles.h"
#include "globe/globe_draw.h"
#include "sky/constellations.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "sky/skylayer.h"
#include "sky/smallbodies.h"
#include "sky/smallbody_integration.h"
#include "sky/spacecraft.h"
#include "sky/stars.h"
#include <cmath>

T_Sky* GetSky()
{
    CSkyApp* app = dynamic_cast<CSkyApp*>(AfxGetApp());
    return app ? app->m_pSky : nullptr;
}

void InstallSceneHooks()
{
    // The document's recomputation binds its settings and tells the observer's body;
    // the guides learn the body whose horizon they draw.
    g_SceneHooks.bindSettings = [](const DisplaySettings& settings) {
        if (T_Sky* sky = GetSky())
            sky->BindSettings(const_cast<DisplaySettings*>(&settings));
    };
    g_SceneHooks.setPositionOwner = [](int32_t type, int32_t index) {
        if (T_Sky* sky = GetSky())
            sky->SetPositionOwner(type, index);
    };
    g_SceneHooks.setMarkersBody = [](int32_t bodyIndex) {
        if (T_Sky* sky = GetSky())
            if (T_Markers* markers = sky->GetMarkersLayer())
                markers->SetHorizonBody(bodyIndex);
    };
    // Centring on a star or a deep-sky object: its apparent place, turned to the true
    // equator of the time.
    g_SceneHooks.apparentPosition = [](int32_t type, int32_t index, int32_t jd, double fraction,
                                       double angles[2]) -> int {
        T_Sky* sky = GetSky();
        if (!sky)
            return 0;
        if (type == OBJ_STAR) {
            T_Stars* stars = sky->GetStarsLayer();
            return stars ? stars->GetApparentPosition(index, jd, fraction, angles[0], angles[1], 1) : 0;
        }
        if (type == OBJ_DEEPSKY) {
            // A description that cannot be read leaves the angles 0: the object is unknown.
            T_NonStellars* deepSky = sky->GetNonStellarsLayer();
            bool known = false;
            if (deepSky)
                deepSky->GetApparentPosition(index, jd, fraction, angles[0], angles[1], 1, nullptr, 0, &known);
            return known ? 1 : 0;
        }
        return 0;
    };
    // A followed asteroid, comet or spacecraft: its layer's position (integrated for the
    // selected body with its precise orbit on) and its limit on the time step.
    g_SceneHooks.integratePosition = SkyIntegratePosition;
    g_SceneHooks.limitTimeStep = SkyLimitTimeStep;
    T_IntegratedSmallBodyLayer::s_userBodyMissing = SkyUserBodyMissing;
    // The Events menu offers ephemerides of a spacecraft only while its held path
    // refers to the Sun (body index 10).
    g_FrameServices.spacecraftAboutSun = [](int32_t id) -> int {
        T_Sky* sky = GetSky();
        T_SpaceCraft* craft = sky ? sky->GetSpaceCraftLayer() : nullptr;
        return craft && craft->HeldId() == id && craft->GetReferenceBody() == 10;
    };
    // Centring on a constellation: the place of its name (a J2000 direction), known once
    // the constellations layer has read its files.
    g_SceneHooks.constellationCentre = [](int32_t index, double v[3]) -> int {
        T_Sky* sky = GetSky();
        T_Constellations* constellations = sky ? sky->GetConstellationsLayer() : nullptr;
        ConstellationInfoRecord info;
        if (!constellations || !constellations->GetInfoRecord(index, 0, &info))
            return 0;
        const double c[3] = {double(info.centre[0]), double(info.centre[1]), double(info.centre[2])};
        const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        if (!(n > 0))
            return 0;
        for (int i = 0; i < 3; ++i)
            v[i] = c[i] / n;
        return 1;
    };
    // The globe renderer, short of texture memory with no picture of its own left to
    // free, asks the scene to drop its constellation pictures; a texture file it cannot
    // read is told once, after the frame.
    // (The scene is there once these are installed: the program's, or the one made on
    // first use.)
    g_GlobeHooks.freeOtherMemory = [] {
        T_Sky* sky = GetSkyScene();
        return sky && sky->FreePictureCache(0, 0) != 0;
    };
    // A small-body or spacecraft file that is missing or damaged is told the same way.
    void (*const tellAfterTheFrame)(const char*) = [](const char* text) {
        if (T_Sky* sky = GetSkyScene())
            sky->ReportFrameMessage(text);
    };
    g_GlobeHooks.report = tellAfterTheFrame;
    g_SkySceneServices.catalogueProblem = tellAfterTheFrame;
}

T_Sky* GetSkyScene()
{
    if (T_Sky* sky = GetSky())
        return sky;
    // No scene from start-up (a view made without the application's start-up): make
    // one on first use. It lives to the end of the process and the application never
    // deletes it.
    static T_Sky* s_scene = nullptr;
    if (!s_scene) {
        InitSkyGraphics();
        s_scene = new T_Sky;
        InstallSmallBodyIntegration();
        InstallSolarSystemNames(s_scene);
        s_scene->Init();
        InstallSceneHooks();
    }
    if (CSkyApp* app = dynamic_cast<CSkyApp*>(AfxGetApp()))
        app->m_pSky = s_scene;
    return s_scene;
}
