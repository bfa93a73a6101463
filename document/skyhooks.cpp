#include "document/skyhooks.h"
#include "document/docstate.h"
#include "document/history.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "document/shellhooks.h"
#include "ephemeris/kosmil32_integr.h"
#include "framework/codes.h"
#include "framework/integrationstep.h"
#include "framework/settingsblocks.h"
#include "res/resids.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/planets.h"
#include "framework/objectnames.h"
#include <cstdio>
#include "sky/sky.h"
#include "sky/smallbody_integration.h"
#include "sky/spacecraft.h"

namespace {

constexpr UINT kTimeIntervalFinished = IDS_TIME_INTERVAL_FINISHED;
constexpr UINT kAsteroidMissing = IDS_ASTEROID_MISSING;
constexpr UINT kCometMissing = IDS_COMET_MISSING;

void ShowString(UINT id)
{
    CString text;
    text.LoadString(id);
    AfxMessageBox(text, MB_OK);
}

// The program's side of a running orbit integration: the S key held down (or a
// cancel asked for) ends it at the time it has reached, with the clock stopped there
// and the main window told; every step turns the status bar's busy indicator.
class ProgramIntegrationHost : public IntegrationHost {
public:
    bool CancelRequested() override { return (GetAsyncKeyState('S') & 0x8000) != 0 || TakeIntegrationCancel(); }
    void StopTimeAt(int32_t day, double fraction) override
    {
        if (auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument())) {
            doc->SetTimeActivity(0);
            doc->SetTimeValue(day, fraction, 0);
        }
    }
    void PostTerminated() override
    {
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(UM_INTEGRATION_TERMINATED, 0, 0);
    }
    void StepBusyIndicator() override
    {
        if (auto* frame = MainFrameLink())
            frame->AdvanceBusyIndicator();
    }
};

ProgramIntegrationHost g_integrationHost;

}  // namespace

void InstallSmallBodyIntegration()
{
    SetSmallBodyIntegrationHost(&g_integrationHost);
    g_SkySceneServices.initIntegration = [] { return static_cast<void*>(InitIntegration()); };
    g_SkySceneServices.closeIntegration = [](void* record) { IntegrationShuts(static_cast<IntegrationRecord*>(record)); };
}

void SkySelectForIntegration(int32_t type, int32_t id, const DisplaySettings&)
{
    T_Sky* sky = GetSky();
    if (!sky)
        return;
    if (type == OBJ_ASTEROID) {
        if (T_Asteroids* asteroids = sky->GetAsteroidsLayer())
            asteroids->SelectForIntegration(id);
    } else if (type == OBJ_COMET) {
        if (T_Comets* comets = sky->GetCometsLayer())
            comets->SelectForIntegration(id);
    } else if (type == OBJ_SPACECRAFT) {
        // After a settings file the craft starts as a two-body path.
        if (T_SpaceCraft* craft = sky->GetSpaceCraftLayer())
            craft->SelectForIntegration(id, 1);
    }
}

int SkyIntegratePosition(int32_t type, int32_t index, int32_t jd, double fraction, double pos[3], double vel[3])
{
    T_Sky* sky = GetSky();
    if (!sky)
        return 0;
    if (type == OBJ_ASTEROID) {
        T_Asteroids* asteroids = sky->GetAsteroidsLayer();
        return asteroids ? asteroids->IntegratePosition(index, jd, fraction, pos, vel) : 0;
    }
    if (type == OBJ_COMET) {
        T_Comets* comets = sky->GetCometsLayer();
        if (!comets)
            return 0;
        // A catalogue comet is named by one of its element sets (Find and the information
        // window name its first): it is placed, as its layer and its information window
        // place it, with the set whose epoch is nearest the time asked for.
        int32_t set = index;
        if (index >= 0 && index <= 32767) {
            SkyViewState at = g_pSkyViewState ? *g_pSkyViewState : SkyViewState{};
            at.m_jd = jd;
            at.m_dayFraction = fraction;
            const ViewStateScope scope(&at);
            int16_t s16 = int16_t(index), last = 0;
            comets->ChooseElementSet(&s16, &last);
            set = s16;
        }
        return comets->IntegratePosition(set, jd, fraction, pos, vel);
    }
    if (type == OBJ_SPACECRAFT) {
        T_SpaceCraft* craft = sky->GetSpaceCraftLayer();
        double central[3], centralVelocity[3];
        return craft ? craft->IntegratePosition(index, jd, fraction, pos, vel, central, centralVelocity) : 0;
    }
    return 0;
}

void SkyLimitTimeStep(int32_t type, const DisplaySettings& settings, int32_t& jd, double& fraction, double& step,
                      int16_t& activity)
{
    T_Sky* sky = GetSky();
    if (!sky)
        return;
    if (type == OBJ_ASTEROID) {
        if (T_Asteroids* asteroids = sky->GetAsteroidsLayer())
            asteroids->LimitTimeStep(*SettingsBlockView<AsteroidsBlock>(&settings.m_asteroidsOn), &step);
    } else if (type == OBJ_SPACECRAFT) {
        // The craft steps the selected segment in the document's own settings (which
        // the document hands in as its own block); it shows its own message.
        if (T_SpaceCraft* craft = sky->GetSpaceCraftLayer())
            craft->LimitTimeStep(*const_cast<SpacecraftBlock*>(SettingsBlockView<SpacecraftBlock>(&settings.m_spacecraftOn)),
                                 &jd, &fraction, &step, &activity);
    } else if (type == OBJ_COMET) {
        T_Comets* comets = sky->GetCometsLayer();
        if (comets &&
            comets->LimitTimeStep(*SettingsBlockView<CometsBlock>(&settings.m_cometsOn), &jd, &fraction, &step,
                                  &activity))
            ShowString(kTimeIntervalFinished);
    }
}

void SwitchOffSelectedBody(DocumentState& doc, int32_t type)
{
    DisplaySettings& s = doc.m_display;
    int16_t& field = type == OBJ_COMET ? s.m_showSelectedComet : s.m_showSelectedAsteroid;
    if (field == 0)
        return;
    // Recorded as the filter box records its changes, so that undo turns it on again.
    const DisplaySettings before = s;
    field = 0;
    if (doc.m_pHistory && doc.m_pHistory->WantsStatements())
        doc.m_pHistory->AddFilterChange(before, s);
}

void SkyUserBodyMissing(int32_t type, const void* settingsBlock)
{
    ShowString(type == OBJ_COMET ? kCometMissing : kAsteroidMissing);
    auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    const auto blockOf = [type](DisplaySettings& s) -> void* {
        return type == OBJ_COMET ? static_cast<void*>(&s.m_cometsOn) : static_cast<void*>(&s.m_asteroidsOn);
    };
    if (doc && (!settingsBlock || blockOf(doc->GetDisplaySettings()) == settingsBlock)) {
        SwitchOffSelectedBody(*doc, type);
    } else if (settingsBlock) {
        // Settings of no open document (a preview): switched off where they are.
        auto* block = const_cast<void*>(settingsBlock);
        if (type == OBJ_COMET)
            static_cast<CometsBlock*>(block)->m_showSelectedComet = 0;
        else
            static_cast<AsteroidsBlock*>(block)->m_showSelectedAsteroid = 0;
    }
    if (g_ShellHooks.closeInfoWindow)
        g_ShellHooks.closeInfoWindow();
}

namespace {

class SolarSystemNames : public ObjectNameSource {
public:
    T_Sky* m_pSky = nullptr;
    int GetName(int32_t index, char* buffer, size_t size) override
    {
        if (size)
            buffer[0] = 0;
        T_Planets* planets = m_pSky ? m_pSky->GetPlanetsLayer() : nullptr;
        if (!planets || index < 0 || index > 45 || !size)
            return 0;
        const char* name = planets->BodyName(index);
        if (!name || !name[0])
            return 0;
        std::snprintf(buffer, size, "%s", name);
        return 1;
    }
};

}  // namespace

void InstallSolarSystemNames(T_Sky* sky)
{
    static SolarSystemNames source;
    source.m_pSky = sky;
    RegisterObjectNameSource(OBJ_BODY, sky ? &source : nullptr);
}
