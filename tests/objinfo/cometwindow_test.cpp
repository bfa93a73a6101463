// The comet window in the running program (offscreen) over a comet catalogue of the
// test's own: 2P/Encke's elements of its 2020 apparition (rounded) as comet 0. Its
// strip, its MOTION page and the orbit diagram there, and its visibility report, against
// numbers worked out by hand from those elements for 2020 December 21, noon.
#include "objinfo/small/smalldialogs.h"
#include "objinfo/small/smallorbitwnd.h"
#include "document/frameservices.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "tests/objinfo/infowindow_fixture.h"
#include "tools/lib/smallbody_build.h"

#include <cmath>

namespace {

using infotest::ItemText;
using infotest::Visible;

const char* kHeader = R"js({"signature":{"source":"test"},"fields":["full_name","epoch.mjd","q","e","i","w","om","tp","orbit_id","neo","M1","M2","diameter","extent","albedo","rot_per","per.y","moid","H","G","class"],"data":[)js";
// q 0.336 AU, e 0.8471, i 11 deg 45.5', argument of perihelion 186 deg 32.5', node
// 334 deg 33.5', perihelion JD 2459025.8, total magnitude 14.2.
const char* kEncke = R"js(["     2P/Encke", 59200, "0.3360", "0.8471", "11.758333", "186.541667", "334.558333", "2459025.8", "test", "N", "14.2", "15.5", "4.8", null, null, null, 3.26, ".17", null, null, "ETc"])js";
const char* kGreat = R"js(["     C/1995 O1 (Hale-Bopp)", 54724, ".9174143409263262", ".9949607008417696", "89.21708989130315", "130.662020526416", "282.9487539423989", "2450538.437848275592", "test", null, "4.0", null, "60", null, "0.04", null, 2456.41238143317, ".116025", null, null, "COM"])js";

// The catalogue builder places the great comet of 1997 at set 781: fillers before it.
std::string CometDocument()
{
    std::string rows = std::string(kHeader) + kEncke + ",";
    for (int k = 0; k < 781; ++k) {
        char row[300];
        std::snprintf(row, sizeof row,
                      R"js(["     P/2000 T%d (Filler)", 51544, "3.0", "0.1", "10", "20", "30", "2451500.5", "x", null, "18.0", null, null, null, null, null, null, null, null, null, "JFc"],)js",
                      k);
        rows += row;
    }
    return rows + kGreat + "]}";
}

// Hand-worked from the elements (Gauss's constant k = 0.01720209895): a = q / (1 - e)
// = 2.19751 AU, aphelion a (1 + e) = 4.05903 AU, n = k / a^1.5; the period 2 pi / n =
// 1189.86 days = 3.26 years of 365 days; 179.2 days after perihelion the mean anomaly
// is 54.218 deg, the eccentric anomaly (Kepler's equation) gives r = 2.57623 AU.
constexpr double kAphelion = 4.05903;
constexpr double kSunDistance = 2.57623;

class CometWindow : public infotest::InfoWindowFixture {
protected:
    CometWindow() : InfoWindowFixture("nx_cometwindow_") {}
    void SetUp() override
    {
        CometFiles files;
        std::string why;
        ASSERT_TRUE(BuildCometFiles(CometDocument(), "", files, &why)) << why;
        ownFiles["CATALOGS/COM_SPH.DAT"] = files.elements;
        ownFiles["CATALOGS/COM_DIDX.DAT"] = files.designations;
        ownFiles["CATALOGS/COM_DESC.DAT"] = files.descriptions;
        ownFiles["INDEX/FCOMNAM.IDX"] = files.nameIndex;
        InfoWindowFixture::SetUp();
    }
};

double Length(const Point3D& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

}  // namespace

TEST_F(CometWindow, EnckeUnfoldsToItsMotionAndOrbit)
{
    T_Comets* comets = doc->m_pSky ? doc->m_pSky->GetCometsLayer() : nullptr;
    ASSERT_NE(comets, nullptr);
    CometDescription encke{};
    ASSERT_TRUE(comets->GetDescription(0, &encke)) << "the fixture's comet 0";
    ASSERT_STREQ(encke.designation, "2P");

    CObjectInfoDialog* dialog = Unfold("LOAD DIALOG INFO 3 0;");
    ASSERT_NE(dialog, nullptr);
    auto* comet = dynamic_cast<CCometInfoDialog*>(dialog);
    ASSERT_NE(comet, nullptr);
    EXPECT_EQ(ItemText(dialog, 2013), "2P");
    EXPECT_TRUE(Visible(dialog, 2012));
    EXPECT_EQ(ItemText(dialog, 2007).substr(0, 4), "2.58") << ItemText(dialog, 2007);
    ASSERT_NE(dialog->m_pSheet, nullptr);
    EXPECT_EQ(dialog->m_pSheet->GetPageCount(), 1) << "MOTION only, no PHYSICAL DATA";

    COrbitMotionPage* motion = comet->m_pMotionPage;
    ASSERT_NE(motion, nullptr);
    ASSERT_TRUE(motion->GetSafeHwnd());
    const struct {
        int id;
        std::string text;
    } fields[] = {
        {2006, "0.336 a.u."},          {1995, "0.847"},           {1998, "11\xB0" "45'"},
        {1997, "186\xB0" "32'"},        {1996, "334\xB0" "33'"},    {1999, "54.2\xB0" ""},
        {2000, "3.3 years"},           {2002, "14.20"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(ItemText(motion, f.id), f.text) << f.id;
    EXPECT_TRUE(Visible(motion, 2000));

    auto* orbit = dynamic_cast<CCometOrbitWnd*>(motion->m_pOrbitWnd);
    ASSERT_NE(orbit, nullptr);
    ASSERT_TRUE(orbit->GetSafeHwnd());
    EXPECT_EQ(orbit->BodyId(), 0);
    EXPECT_GT(orbit->m_bodyOrbitModel.size(), 20u);
    EXPECT_EQ(orbit->m_bodyOrbitView.size(), orbit->m_bodyOrbitModel.size());
    // The farthest sampled point lies just inside the aphelion; the nearest near q.
    EXPECT_NEAR(orbit->m_maxDistance, kAphelion, 0.01);
    EXPECT_LE(orbit->m_maxDistance, kAphelion + 1e-4);
    double nearest = 1e9;
    for (const Point3D& p : orbit->m_bodyOrbitModel)
        nearest = std::min(nearest, Length(p));
    EXPECT_NEAR(nearest, 0.336, 0.01);
    EXPECT_NEAR(Length(orbit->m_bodyModel), kSunDistance, 1e-3);
    EXPECT_EQ(orbit->m_range, 30) << "an aphelion between 3.5 and 20 AU";

    // Folding gives up the page; unfolding builds a new one.
    dialog->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
    NXPumpMessages(10);
    EXPECT_EQ(comet->m_pMotionPage, nullptr);
}

namespace {
ReportObjectRecord g_reported;
// Keeps the record the visibility report would be opened with while it lives.
struct ReportCatcher {
    decltype(g_FrameServices.runVisibilityReport) old = g_FrameServices.runVisibilityReport;
    ReportCatcher()
    {
        g_FrameServices.runVisibilityReport = [](FrameLink*, const ReportObjectRecord& r) { g_reported = r; };
    }
    ~ReportCatcher() { g_FrameServices.runVisibilityReport = old; }
};
}  // namespace

// The report of a comet carries no diameter, and either its description (computed from
// its elements) or, under precise orbit, the integration's context with its absolute
// magnitude.
TEST_F(CometWindow, ReportOfACometCarriesItsMagnitudeAndItsOrbit)
{
    ReportCatcher catcher;
    CObjectInfoDialog* dialog = Open("LOAD DIALOG INFO 3 0;");
    ASSERT_NE(dialog, nullptr);
    const struct {
        bool precise;
        int16_t kind;
        bool elements;
        float magnitude;
    } cases[] = {{false, 3, true, 0.0f}, {true, 4, false, 14.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.precise);
        DisplaySettings& s = doc->GetDisplaySettings();
        s.m_cometPreciseOrbit = c.precise ? 1 : 0;
        s.m_selectedComet.SetCatalogueIndex(0);
        g_reported = ReportObjectRecord{};
        dialog->SendMessage(WM_COMMAND, IDC_INFO_REPORT, 0);
        NXPumpMessages(3);
        EXPECT_EQ(g_reported.m_type, 3);
        EXPECT_EQ(g_reported.m_kind, c.kind);
        EXPECT_FLOAT_EQ(float(g_reported.m_magnitude), c.magnitude);
        EXPECT_FLOAT_EQ(g_reported.m_diameterKm, 0);
        EXPECT_EQ(g_reported.m_orbitRecord.empty(), !c.elements);
    }
}
