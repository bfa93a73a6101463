// The deep-sky information windows in the running program (offscreen), opened by the
// command language over the built catalogue: the strip, More... with its pages, the
// view distance of the space page, and unfolding on the remembered page.
#include "objinfo/deepsky/deepskyinfo.h"
#include "sky/deepsky_catalogue.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "app/cmdtargets.h"
#include "tests/app/view_fixture.h"

namespace {

std::string ItemText(CWnd* dialog, int id)
{
    char text[256] = "";
    dialog->GetDlgItemText(id, text, sizeof text);
    return text;
}

class DeepSkyWindows : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        g_infoDialogRect.right = 0;
        g_infoDialogExpanded = FALSE;
        g_infoDialogPage = 0;
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_deepskywindows_", d);
        if (HasFatalFailure())
            return;
        FillScreenAndSetTime(2459205.0);  // 2020 December 21, noon
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
    }
    void TearDown() override
    {
        g_infoDialogExpanded = FALSE;
        g_infoDialogPage = 0;
        g_infoDialogRect.right = 0;
        viewtest::DataTreeFixture::TearDown();
    }
    // The id of the catalogue object with a Messier number, -1 when there is none.
    int32_t Messier(int number)
    {
        T_NonStellars* layer = doc->m_pSky ? doc->m_pSky->GetNonStellarsLayer() : nullptr;
        if (!layer || !layer->LoadCatalogue())
            return -1;
        const DeepSkyCatalogue& c = layer->Catalogue();
        for (int i = 0; i < c.RecordCount(); ++i)
            if (c.Record(i).messier == number)
                return int32_t((uint32_t(c.Record(i).subtype) << 16) | uint16_t(c.Record(i).number));
        return -1;
    }
    CDeepSkyInfoDialog* Open(int32_t id)
    {
        char statement[64];
        std::snprintf(statement, sizeof statement, "LOAD DIALOG INFO 1 %d;", int(id));
        ExecuteString(doc, statement);
        NXPumpMessages(10);
        return dynamic_cast<CDeepSkyInfoDialog*>(frame->m_pObjectInfoDialog);
    }
};

TEST_F(DeepSkyWindows, ThePleiadesOpenTheOpenClusterWindow)
{
    const int32_t m45 = Messier(45);
    ASSERT_GE(m45, 0) << "no deep-sky catalogue in the data tree";
    CDeepSkyInfoDialog* dialog = Open(m45);
    ASSERT_NE(dialog, nullptr);
    auto* cluster = dynamic_cast<COpenClusterInfoDialog*>(dialog);
    ASSERT_NE(cluster, nullptr);
    EXPECT_NE(ItemText(dialog, IDC_DS_DESIGNATION).find("M 45"), std::string::npos) << ItemText(dialog, 2008);
    EXPECT_EQ(ItemText(dialog, 2075), "(Tau)");
    EXPECT_EQ(ItemText(dialog, 1019).substr(0, 8), "03h 48m ");  // of 2020 December
    EXPECT_EQ(ItemText(dialog, 1020).substr(0, 5), "+24\u00b0");
    double a = 0, b = 0;
    EXPECT_EQ(dialog->GetRaDec(a, b), 1);
    EXPECT_NEAR(a * 180 / 3.14159265358979, 56.75, 0.3);

    // More... unfolds the POSITION IN SPACE page first, at the cluster's distance.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
    NXPumpMessages(5);
    ASSERT_TRUE(dialog->m_expanded);
    ASSERT_FALSE(dialog->m_pages.empty());
    auto* position = dynamic_cast<CDeepSkyPositionPage*>(dialog->m_pages[0].get());
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->m_distanceIndex, 0);
    EXPECT_EQ(position->m_model.placed, cluster->m_record.m_distance != -1);
    EXPECT_EQ(ItemText(position, 1591).substr(0, 5), "03h 4");  // J2000
    // "10 kpc": range 1, the window spans 10000 pc.
    position->SendMessage(WM_COMMAND, 33198, 0);
    EXPECT_EQ(position->m_range, 1);
    EXPECT_DOUBLE_EQ(position->m_size, 10000);
    EXPECT_EQ(position->m_distanceIndex, 1);
    position->SendMessage(WM_COMMAND, 33197, 0);
    EXPECT_EQ(position->m_range, 0);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
    NXPumpMessages(5);
    EXPECT_FALSE(dialog->m_expanded);
    EXPECT_TRUE(dialog->m_pages.empty());
}

TEST_F(DeepSkyWindows, AWindowReplacingAnUnfoldedOneUnfoldsOnTheRememberedPage)
{
    const int32_t m42 = Messier(42), m31 = Messier(31);
    ASSERT_GE(m42, 0);
    ASSERT_GE(m31, 0);
    CDeepSkyInfoDialog* nebula = Open(m42);
    ASSERT_NE(dynamic_cast<CBrightNebulaInfoDialog*>(nebula), nullptr);
    // The Orion Nebula has no distance: the space page shows only its direction.
    nebula->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
    NXPumpMessages(5);
    ASSERT_TRUE(nebula->m_expanded);
    auto* position = dynamic_cast<CDeepSkyPositionPage*>(nebula->m_pages[0].get());
    ASSERT_NE(position, nullptr);
    EXPECT_FALSE(position->m_model.placed);

    // Picking another object replaces the window and keeps it unfolded, on its page.
    nebula->SaveStateAndClose();
    NXPumpMessages(5);
    ASSERT_TRUE(g_infoDialogExpanded);
    CDeepSkyInfoDialog* galaxy = Open(m31);
    ASSERT_NE(dynamic_cast<CGalaxyInfoDialog*>(galaxy), nullptr);
    EXPECT_TRUE(galaxy->m_expanded);
    ASSERT_NE(galaxy->m_pSheet, nullptr);
    EXPECT_EQ(galaxy->m_pSheet->GetActiveIndex(), 0);
    EXPECT_EQ(ItemText(galaxy, 2075), "(And)");
}

TEST_F(DeepSkyWindows, EveryClassOpensItsWindowAndUnfolds)
{
    T_NonStellars* layer = doc->m_pSky ? doc->m_pSky->GetNonStellarsLayer() : nullptr;
    ASSERT_TRUE(layer && layer->LoadCatalogue());
    const DeepSkyCatalogue& c = layer->Catalogue();
    bool seen[kDdCount] = {};
    for (int i = 0; i < c.RecordCount(); ++i) {
        const DeepSkyRecord& r = c.Record(i);
        const DeepSkyDescClass k = DeepSkyDescClassOf(r.subtype);
        if (k == kDdNone || seen[k])
            continue;
        seen[k] = true;
        const int32_t id = int32_t((uint32_t(r.subtype) << 16) | uint16_t(r.number));
        CDeepSkyInfoDialog* dialog = Open(id);
        ASSERT_NE(dialog, nullptr) << "subtype " << int(r.subtype);
        EXPECT_EQ(dialog->DescClass(), k);
        EXPECT_TRUE(dialog->m_hasRecord);
        EXPECT_FALSE(ItemText(dialog, 1019).empty());
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), 0);
        NXPumpMessages(3);
        EXPECT_TRUE(dialog->m_expanded) << "subtype " << int(r.subtype);
        dialog->SendMessage(WM_COMMAND, IDC_INFO_CLOSE, 0);
        NXPumpMessages(3);
    }
    for (int k = 0; k < kDdCount; ++k)
        EXPECT_TRUE(seen[k]) << "no object of class " << k << " in the catalogue";
}

}  // namespace
