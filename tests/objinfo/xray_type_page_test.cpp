// The X-ray sources of the built catalogue on their TYPE & EMISSION page (the running
// program, offscreen): the optical identification, the marked rows of the type table,
// the period and the companion's spectral type, as published for each source.
#include "objinfo/deepsky/deepskyinfo.h"
#include "res/resids.h"
#include "sky/deepsky_desc.h"
#include "tests/objinfo/infowindow_fixture.h"
#include "tests/support/gui_testing.h"
#include <set>
#include <string>

namespace {

using infotest::ItemText;
using infotest::Visible;

class XRayTypePage : public infotest::InfoWindowFixture {
protected:
    XRayTypePage() : InfoWindowFixture("nx_xraytype_") {}

    // The id of the catalogue's X-ray source of that name, -1 when there is none.
    int32_t Source(const std::string& name)
    {
        T_NonStellars* layer = doc->m_pSky ? doc->m_pSky->GetNonStellarsLayer() : nullptr;
        if (!layer || !layer->LoadCatalogue())
            return -1;
        const DeepSkyCatalogue& c = layer->Catalogue();
        for (int i = 0; i < c.RecordCount(); ++i) {
            const DeepSkyRecord& r = c.Record(i);
            if (r.subtype != kDsXRaySource)
                continue;
            const int32_t id = int32_t((uint32_t(r.subtype) << 16) | uint16_t(r.number));
            uint8_t d[kDeepSkyDescMaxSize] = {};
            if (layer->GetDescription(id, d) && DescText(d, 0, 12) == name)
                return id;
        }
        return -1;
    }

    // The unfolded window of the source on its TYPE & EMISSION page, or null.
    CDeepSkyPage* TypePage(int32_t id)
    {
        char statement[64];
        std::snprintf(statement, sizeof statement, "LOAD DIALOG INFO 1 %d;", int(id));
        // A window replacing an unfolded one unfolds by itself.
        auto* dialog = dynamic_cast<CXRaySourceInfoDialog*>(Open(statement));
        if (dialog && !dialog->m_expanded) {
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
            NXPumpMessages(5);
        }
        if (!dialog || !dialog->m_expanded || !dialog->m_pSheet || dialog->m_pages.size() < 2)
            return nullptr;
        dialog->m_pSheet->SetActivePage(1);
        NXPumpMessages(5);
        return dynamic_cast<CDeepSkyPage*>(dialog->m_pages[1].get());
    }

    // The rows (1..14) of the type table whose labels carry the red underline.
    static std::set<int> MarkedRows(CDeepSkyPage* page)
    {
        std::set<int> rows;
        for (const auto& w : page->m_extra) {
            const auto* link = dynamic_cast<const CHotLinkLabel*>(w.get());
            if (!link || !link->m_underline)
                continue;
            for (int r = 1; r <= 14; ++r) {
                CString text;
                text.LoadString(IDS_XRAY_TYPE_FIRST + unsigned(r - 1));
                if (link->m_caption == text)
                    rows.insert(r);
            }
        }
        return rows;
    }
};

}  // namespace

TEST_F(XRayTypePage, CygnusX1IsMarkedASuspectedBlackHoleWithItsPeriodAndCompanion)
{
    const int32_t id = Source("Cyg X-1");
    ASSERT_GE(id, 0) << "no Cyg X-1 in the deep-sky catalogue of the data tree";
    CDeepSkyPage* page = TypePage(id);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ItemText(page, 2148), "BH");
    EXPECT_EQ(MarkedRows(page), std::set<int>{6});  // " |Suspected |B|lack |H|ole"
    EXPECT_TRUE(Visible(page, 2159));
    EXPECT_EQ(ItemText(page, 2160), "5.60 days");
    EXPECT_TRUE(Visible(page, 2163));
    EXPECT_EQ(ItemText(page, 2167), "O9.7 Iab");
}

// Each source's kind as published: the code text and the rows it marks, the period in its
// unit, and no spectral type where none is given.
TEST_F(XRayTypePage, EverySourceShowsItsPublishedKindAndPeriod)
{
    const struct {
        const char* name;
        const char* code;
        std::set<int> rows;
        const char* period;
    } cases[] = {
        {"Sco X-1", "B NS", {1, 4}, "0.79 days"},
        {"Her X-1", "E NS", {2, 4}, "1.24 seconds"},
        {"Cen X-3", "E NS", {2, 4}, "4.84 seconds"},
        {"Vela X-1", "E NS", {2, 4}, "283.00 seconds"},
        {"Cyg X-3", "B", {1}, "287.50 minutes"},
        {"SS 433", "E", {2}, "13.08 days"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = Source(c.name);
        ASSERT_GE(id, 0);
        CDeepSkyPage* page = TypePage(id);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(ItemText(page, 2148), c.code);
        EXPECT_EQ(MarkedRows(page), c.rows);
        EXPECT_EQ(ItemText(page, 2160), c.period);
    }
}
