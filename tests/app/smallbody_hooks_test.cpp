// The running program's document asking the sky layers through its scene hooks: an
// observer placed on an asteroid follows the asteroid's integrated path, the time step
// of the animation is the comet integration's own (small near perihelion, and the clock
// stops at the end of the comet's element set), centring on a deep-sky object puts it
// in the middle of the screen, and a selected user asteroid that has gone from the user
// catalogue is switched off by a filter change that undo takes back. Skipped when
// the data tree is not built.
#include "document/command.h"
#include "document/history.h"
#include "document/recompute.h"
#include "document/skyhooks.h"
#include "document/usercatalogue.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/kosmil32_integr.h"
#include "framework/codes.h"
#include "framework/displaysettings.h"
#include "framework/fixedproj.h"
#include "framework/integrationstep.h"
#include "framework/objectref.h"
#include "framework/settingsblocks.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "sky/smallbody_file.h"
#include "sky/smallbody_integration.h"
#include "panels/statusbar.h"
#include "tests/support/gui_testing.h"
#include "view_fixture.h"
#include <chrono>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SmallBodyHooks : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        const fs::path build(NX_BUILD_DIR);
        for (const char* f : {"CATALOGS/AST_SPH.DAT", "CATALOGS/AST_DESC.DAT", "CATALOGS/COM_SPH.DAT",
                              "CATALOGS/COM_DESC.DAT", "INDEX/FCOMNAM.IDX", "CATALOGS/non_st_float.sph"})
            if (!fs::exists(build / f))
                GTEST_SKIP() << f << " has not been built";
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_smallbody_hooks_", d);
    }

    // Applies the settings through a FILTER statement and draws a frame.
    void Apply(const DisplaySettings& wanted)
    {
        // Forwards: an undo in an earlier test leaves the replay direction backwards.
        SetReplayDirection(1);
        ExecuteString(doc, viewtest::FilterStatement(doc->GetDisplaySettings(), wanted).c_str());
        ASSERT_EQ(std::memcmp(&doc->GetDisplaySettings(), &wanted, sizeof wanted), 0);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
    }

    void Statement(const char* text)
    {
        SetAbsoluteMode(1);
        ExecuteString(doc, text);
        SetAbsoluteMode(0);
    }

    void SetTime(double jd)
    {
        const double delta = jd - (double(doc->m_jd) + doc->m_dayFraction);
        const double days = std::floor(delta);
        char text[160];
        std::snprintf(text, sizeof text, "SET TIME VALUE %.0f %.12f;", days, delta - days);
        ExecuteString(doc, text);
    }

    // The asteroid's precise orbit on and the observer standing on it, on 2023 February 24.
    void StandOnWithPreciseOrbit(int16_t asteroid)
    {
        DisplaySettings s = doc->GetDisplaySettings();
        s.m_asteroidsOn = 1;
        s.m_showSelectedAsteroid = 1;
        s.m_asteroidPreciseOrbit = 1;
        s.m_selectedAsteroid.SetCatalogueIndex(asteroid);
        Apply(s);
        SetTime(2460000.5);
        char text[64];
        std::snprintf(text, sizeof text, "SET POSITION OWNER 4 %d;", int(asteroid));
        Statement(text);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
    }

    T_Asteroids* Asteroids() { return GetSky() ? GetSky()->GetAsteroidsLayer() : nullptr; }
    T_Comets* Comets() { return GetSky() ? GetSky()->GetCometsLayer() : nullptr; }

    int16_t AsteroidNamed(const char* name)
    {
        T_Asteroids* a = Asteroids();
        if (!a || !a->LoadCatalogue())
            return -1;
        for (size_t k = 0; k < a->Names().size(); ++k)
            if (std::strcmp(a->Names()[k].name, name) == 0)
                return int16_t(k);
        return -1;
    }

    // Halley's element set of 1986 (designation 1986III).
    int16_t HalleySet1986()
    {
        T_Comets* c = Comets();
        if (!c || !c->LoadCatalogue())
            return -1;
        for (const CometNameEntry& e : c->NameEntries())
            if (std::strcmp(e.name, "1P/Halley") == 0)
                for (int k = e.first; k <= e.last; ++k)
                    if (std::strcmp(c->Designation(size_t(k)), "1986III") == 0)
                        return int16_t(k);
        return -1;
    }
};

struct RecordDeleter {
    void operator()(IntegrationRecord* r) const { IntegrationShuts(r); }
};

// An observer standing on Ceres (position owner 4) with its precise orbit on: the
// document's owner state is Ceres's integrated state at the document's time, from the
// asteroid layer's own integration record; a year on, it has followed the integration
// (not the fixed elements), to a metre.
TEST_F(SmallBodyHooks, ObserverOnAnAsteroidFollowsItsIntegratedPosition)
{
    const int16_t ceres = AsteroidNamed("Ceres");
    ASSERT_GE(ceres, 0);
    StandOnWithPreciseOrbit(ceres);
    ASSERT_EQ(doc->m_positionOwner[0], OBJ_ASTEROID);
    ASSERT_EQ(doc->m_positionOwner[1], ceres);

    for (double jd : {2460000.5, 2460365.75}) {
        SCOPED_TRACE(jd);
        SetTime(jd);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        // The same body integrated afresh from its description's epoch.
        AsteroidDescription d;
        ASSERT_EQ(Asteroids()->GetDescription(ceres, &d), 1);
        std::unique_ptr<IntegrationRecord, RecordDeleter> rec(InitIntegration());
        const OrbitElements el =
            OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, d.n, d.m0, d.epochDay, d.epochFraction);
        ASSERT_EQ(StartSmallBodyIntegration(rec.get(), kIntegrationAsteroid, el, Asteroids()->m_eclToEqu), 1);
        double p[3], v[3];
        ASSERT_EQ(IntegrateSmallBodyTo(rec.get(), doc->m_jd, doc->m_dayFraction, p, v), 1)
            << rec->m_lastResult << " after " << rec->m_stepCount << " steps to " << doc->m_jd << " " << doc->m_dayFraction;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(doc->m_ownerState[k], p[k], 1e-8);
            EXPECT_NEAR(doc->m_ownerState[3 + k], v[k], 1e-10);
        }
        // Fixed elements would put it elsewhere by far more than that after a year.
        double q[3], w[3];
        PositionFromEclipticElements(el, Asteroids()->m_eclToEqu, doc->m_jd, doc->m_dayFraction, q, w);
        if (jd > 2460100) {
            EXPECT_GT(std::fabs(q[0] - p[0]) + std::fabs(q[1] - p[1]) + std::fabs(q[2] - p[2]), 1e-6);
        }
    }
}

// With Halley's 1986 set selected, its precise orbit and the integrator's step on, the
// document's 10-day time step becomes the comet integration's own step, shorter at
// perihelion (1986 February 9) than 30 years on; each step of the clock advances by it.
TEST_F(SmallBodyHooks, TimeStepIsTheIntegrationsNearACometsPerihelion)
{
    const int16_t halley = HalleySet1986();
    ASSERT_GE(halley, 0);
    DisplaySettings s = doc->GetDisplaySettings();
    s.m_cometsOn = 1;
    s.m_showSelectedComet = 1;
    s.m_cometPreciseOrbit = 1;
    s.m_cometIntegratorStep = 1;
    s.m_selectedComet.SetCatalogueIndex(halley);
    Apply(s);
    doc->SetTimeFactor(1.0);
    const auto* record = static_cast<const IntegrationRecord*>(Comets()->m_integration);
    ASSERT_NE(record, nullptr);

    auto stepAt = [&](double jd) {
        SetTime(jd);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        // A long integration goes on over later frames: wait until it has arrived (up to a
        // minute, for a slow or instrumented build).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (SmallBodyIntegrationPending() && std::chrono::steady_clock::now() < until)
            NXPumpMessages(10);
        EXPECT_FALSE(SmallBodyIntegrationPending());
        doc->SetTimeStep(10.0);
        const double before = double(doc->m_jd) + doc->m_dayFraction;
        doc->StepTimeForwardOnce();
        const double after = double(doc->m_jd) + doc->m_dayFraction;
        EXPECT_EQ(record->m_kind, kIntegrationComet);
        EXPECT_DOUBLE_EQ(doc->GetTimeStep(), RecordStep(record));
        EXPECT_NEAR(after - before, doc->GetTimeStep(), 1e-6);
        return doc->GetTimeStep();
    };
    const double atPerihelion = stepAt(2446470.5);
    const double farOut = stepAt(2446470.5 + 365.25 * 30);
    EXPECT_LT(atPerihelion, 10.0);
    EXPECT_LT(atPerihelion, farOut);
    // Without the integrator-step switch the document keeps its own step.
    s = doc->GetDisplaySettings();
    s.m_cometIntegratorStep = 0;
    Apply(s);
    doc->SetTimeStep(10.0);
    SetTime(2446470.5);
    doc->StepTimeForwardOnce();
    EXPECT_DOUBLE_EQ(doc->GetTimeStep(), 10.0);
}

// Centring on a deep-sky object through the command language turns the view onto it:
// the layer's own place of the object (its aberrated direction through the view) is the
// middle of the screen, and the frame takes it as the object at the centre.
TEST_F(SmallBodyHooks, CentringOnADeepSkyObjectPutsItMidScreen)
{
    DisplaySettings s = viewtest::EveryLayerOff(doc->GetDisplaySettings());
    s.m_deepSkyOn = 1;
    s.m_clusterOptions = kDsGroupShown | kDsGroupSymbol;
    s.m_galaxyOptions = kDsGroupShown | kDsGroupSymbol;
    s.m_nebulaOptions = kDsGroupShown | kDsGroupSymbol;
    for (int16_t& c : s.m_deepSkyClassOn)
        c = 1;
    s.m_deepSkyMagnitudeRange[0] = 0;
    s.m_deepSkyMagnitudeRange[1] = 110;
    s.m_deepSkyUndefinedMagnitude = 0;
    s.m_magnitudeLinkedToZoom = 0;
    s.m_limitingMagnitude = 8.0f;
    Apply(s);
    T_NonStellars* deepSky = GetSky() ? GetSky()->GetNonStellarsLayer() : nullptr;
    ASSERT_NE(deepSky, nullptr);
    const struct {
        double ra, dec, zoom, jd;
    } looks[] = {{0.19, 0.72, 1.0, 2460000.5}, {1.46, -0.09, 4.0, 2415020.5}, {4.37, 0.636, 12.0, 2488070.5}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.ra);
        SetTime(look.jd);
        // An object near the direction...
        ObjectRefArray near;
        ASSERT_GT(deepSky->FindNear(look.ra, look.dec, &near, 0.1), 0) << "no deep-sky object there";
        const int32_t id = near[0].m_id;
        // ... centred from a view that looked elsewhere.
        Statement("SET DIRECTION TYPE 1;");
        Statement("SET DIRECTION CENTERON 0 -1;");
        char text[120];
        std::snprintf(text, sizeof text, "SET DIRECTION RA_DEC %.6f %.6f;", look.ra + 1.0, -look.dec);
        Statement(text);
        std::snprintf(text, sizeof text, "SET ZOOM VALUE %.3f;", look.zoom);
        Statement(text);
        std::snprintf(text, sizeof text, "SET DIRECTION CENTERON 1 %d;", int(id));
        Statement(text);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        EXPECT_EQ(doc->m_centerOn[0], OBJ_DEEPSKY);
        EXPECT_EQ(doc->m_centerOn[1], id);
        double ra = 0, dec = 0;
        deepSky->GetApparentPosition(id, doc->m_jd, doc->m_dayFraction, ra, dec, 0);
        Vector3 dir{std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
        ProjPointD screen{0, 0};
        ASSERT_TRUE(ProjectDirection(dir, Matrix3FromArray(&doc->m_view.m_viewMatrix[0][0]), doc->m_view, screen));
        EXPECT_NEAR(screen.x, doc->m_view.m_screenSize[0] / 2, 2.0);
        EXPECT_NEAR(screen.y, doc->m_view.m_screenSize[1] / 2, 2.0);
        EXPECT_EQ(doc->m_view.m_frameObjectRef[0], OBJ_DEEPSKY);
    }
}

std::vector<std::string> g_boxes;
int CountingBox(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

// A selected user comet whose elements hold until a day: the clock steps onto that day
// exactly (the step before it is shortened), then stops there with " Time interval is
// finished " shown once, and the time goes no further.
TEST_F(SmallBodyHooks, ClockStopsAtTheEndOfAUserCometsInterval)
{
    UserCometRecord u{};
    std::strncpy(u.m_name, "Visitor", sizeof u.m_name);
    u.m_id = 5;
    u.m_equinox = 2;
    u.m_distanceCode = 1;
    u.m_anomalyCode = 0;
    u.m_epochDay = 2460000;
    u.m_firstValidDay = 2459900;
    u.m_lastValidDay = 2460100;
    u.m_distance = 0.5;
    u.m_e = 0.9;
    u.m_perihelionTimeOrAnomaly = 2460010.0;
    u.m_H = 7.0;
    const std::string file = (base / "user_Comets.ctl").string();
    {
        std::ofstream out(file, std::ios::binary);
        out.write("\0\0\0\0", 4);
        out.write(reinterpret_cast<const char*>(&u), sizeof u);
    }
    T_Comets* comets = Comets();
    ASSERT_NE(comets, nullptr);
    comets->m_userFile = file;
    DisplaySettings s = doc->GetDisplaySettings();
    s.m_cometsOn = 1;
    s.m_showSelectedComet = 1;
    s.m_selectedComet.SetInt32(int32_t(USER_OBJECT_FLAG | 5u));
    Apply(s);
    SetTime(2460097.0);
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);
    doc->SetTimeFactor(1.0);
    doc->SetTimeStep(2.0);
    g_boxes.clear();
    NXSetMessageBoxTestHook(CountingBox);
    auto now = [&] { return double(doc->m_jd) + doc->m_dayFraction; };
    doc->StepTimeForwardOnce();
    EXPECT_NEAR(now(), 2460099.0, 1e-6);
    doc->StepTimeForwardOnce();  // lands on the end
    EXPECT_NEAR(now(), 2460100.0, 1e-6);
    EXPECT_TRUE(g_boxes.empty());
    doc->StepTimeForwardOnce();  // stops there
    EXPECT_NEAR(now(), 2460100.0, 1e-6);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], " Time interval is finished ");
    comets->m_userFile.clear();
}

// A selected user asteroid that is not in the user catalogue: "show selected" goes off
// as a filter change in the document's history, and undoing it turns it on again.
TEST_F(SmallBodyHooks, MissingUserAsteroidIsSwitchedOffByAnUndoableStatement)
{
    DisplaySettings s = doc->GetDisplaySettings();
    s.m_asteroidsOn = 1;
    for (int16_t& g : s.m_asteroidGroups)
        g = 1;
    s.m_showSelectedAsteroid = 1;
    s.m_selectedAsteroid.SetInt32(int32_t(USER_OBJECT_FLAG | 12345u));
    Apply(s);
    // The user catalogue folder of the settings holds no such asteroid (an empty file).
    T_Asteroids* asteroids = Asteroids();
    ASSERT_NE(asteroids, nullptr);
    const std::string file = (base / "user_Asteroids.ctl").string();
    std::ofstream(file, std::ios::binary).write("\0\0\0\0", 4);
    asteroids->m_userFile = file;
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);
    EXPECT_EQ(doc->GetDisplaySettings().m_showSelectedAsteroid, 0);
    asteroids->m_userFile.clear();
    // Undone, the switch is on again.
    ASSERT_NE(doc->m_pHistory, nullptr);
    ASSERT_GE(doc->m_pHistory->GetCurrent(), 0);
    EXPECT_EQ(std::string(doc->m_pHistory->GetAt(doc->m_pHistory->GetCurrent())).rfind("{FILTER\n", 0), 0u);
    doc->m_pHistory->Undo(doc);
    NXPumpMessages(10);
    EXPECT_EQ(doc->GetDisplaySettings().m_showSelectedAsteroid, 1);
}

}  // namespace

// Holding S (here: the cancel request the key sets) while Ceres's precise orbit is
// being integrated for an observer standing on it ends the integration where it has got
// to: the clock stops there, the main window says " Integration was terminated ", and each step of a running
// integration turns the status bar's busy indicator.
TEST_F(SmallBodyHooks, CancelledIntegrationStopsTheClockWhereItGot)
{
    ASSERT_NE(GetSmallBodyIntegrationHost(), nullptr);
    const int16_t ceres = AsteroidNamed("Ceres");
    ASSERT_GE(ceres, 0);
    StandOnWithPreciseOrbit(ceres);
    CMainStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);

    // A month on, uncancelled: the indicator has moved on from its resting picture.
    SetTime(2460030.5);
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);
    EXPECT_GT(bar->GetPaneState(1), 1);

    viewtest::RecordedBoxes().clear();
    NXSetMessageBoxTestHook(viewtest::RecordBox);
    doc->SetTimeActivity(1);
    RequestIntegrationCancel();
    SetTime(2460365.75);
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(20);
    EXPECT_EQ(doc->GetTimeActivity(), 0);
    const double now = double(doc->m_jd) + doc->m_dayFraction;
    EXPECT_GT(now, 2460030.5);
    EXPECT_LT(now, 2460100.0) << "stopped at the first step, not at the year's end";
    ASSERT_EQ(viewtest::RecordedBoxes().size(), 1u);
    EXPECT_EQ(viewtest::RecordedBoxes()[0], " Integration was terminated ");
    EXPECT_FALSE(TakeIntegrationCancel());  // the request was used up
}

// A precise orbit asked for at the start of the time range integrates over millennia: each
// frame does a share of it and the idle passes go on with it, so the window keeps answering,
// and the S key ends it where it got to.
TEST_F(SmallBodyHooks, AnIntegrationOverMillenniaGoesOnOverFramesUntilTheSKeyEndsIt)
{
    const int16_t ceres = AsteroidNamed("Ceres");
    ASSERT_GE(ceres, 0);
    DisplaySettings s = doc->GetDisplaySettings();
    s.m_asteroidsOn = 1;
    s.m_showSelectedAsteroid = 1;
    s.m_asteroidPreciseOrbit = 1;
    s.m_selectedAsteroid.SetCatalogueIndex(ceres);
    for (int16_t& group : s.m_asteroidGroups)
        group = 1;
    Apply(s);
    viewtest::RecordedBoxes().clear();
    NXSetMessageBoxTestHook(viewtest::RecordBox);
    const double before = double(doc->m_jd) + doc->m_dayFraction;
    SetTime(10.0);
    doc->Refresh(nullptr, 0, nullptr);
    EXPECT_TRUE(SmallBodyIntegrationPending());
    NXPumpMessages(30);
    EXPECT_TRUE(SmallBodyIntegrationPending());
    EXPECT_TRUE(viewtest::RecordedBoxes().empty());

    ASSERT_TRUE(NXTestKeyInput(view->GetSkyWnd()->GetSafeHwnd(), 'S', TRUE, "s", FALSE));
    NXTestKeyInput(view->GetSkyWnd()->GetSafeHwnd(), 'S', FALSE, "", FALSE);
    NXPumpMessages(30);
    EXPECT_FALSE(SmallBodyIntegrationPending());
    EXPECT_EQ(doc->GetTimeActivity(), 0);
    const double now = double(doc->m_jd) + doc->m_dayFraction;
    EXPECT_GT(now, 11.0) << "the clock stops where the integration got to";
    EXPECT_LT(now, before - 1.0);
    EXPECT_FALSE(TakeIntegrationCancel());
}

// A spacecraft's precise orbit far from its epoch is worked out the same way: a share each
// frame, the window answering between them.
TEST_F(SmallBodyHooks, ASpacecraftsPreciseOrbitOverMillenniaGoesOnOverFrames)
{
    DisplaySettings s = doc->GetDisplaySettings();
    s.m_spacecraftOn = 1;
    s.m_selectedSpacecraft.SetCatalogueIndex(1);  // Voyager 2
    s.m_selectedSpacecraftIndex = 0;
    s.m_spacecraftPreciseOrbit = 1;
    Apply(s);
    SetTime(10.0);
    doc->Refresh(nullptr, 0, nullptr);
    EXPECT_TRUE(SmallBodyIntegrationPending());
    NXPumpMessages(10);
    EXPECT_TRUE(SmallBodyIntegrationPending());
    ASSERT_TRUE(NXTestKeyInput(view->GetSkyWnd()->GetSafeHwnd(), 'S', TRUE, "s", FALSE));
    NXTestKeyInput(view->GetSkyWnd()->GetSafeHwnd(), 'S', FALSE, "", FALSE);
    NXPumpMessages(30);
    EXPECT_FALSE(SmallBodyIntegrationPending());
    EXPECT_FALSE(TakeIntegrationCancel());
}
