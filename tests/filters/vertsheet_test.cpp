// The vertical tab sheet on its own: pages made on first use, OK exchanging the data of
// the pages that exist, Cancel telling only those, Enter inside a page closing nothing.
#include "filters/vertsheet.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

struct CountingPage : CVertPropertyPage {
    CountingPage() : CVertPropertyPage(199) {}
    int firstActivations = 0, saves = 0, cancels = 0;
    std::function<void()> onFirst;
    void OnFirstActivate() override
    {
        ++firstActivations;
        if (onFirst) {
            auto f = std::move(onFirst);
            f();
        }
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (pDX->m_bSaveAndValidate)
            ++saves;
    }
    void OnSheetCancel() override { ++cancels; }
};

struct Sheet : ::testing::Test {
    CountingPage pages[3];
    CVertPropertySheet sheet{197, nullptr, 40, 7, 110};
    void SetUp() override
    {
        for (CountingPage& p : pages)
            sheet.AddTabPage(&p, "Page", 0, 20);
    }
};

}  // namespace

TEST_F(Sheet, OkExchangesOnlyThePagesThatWereShown)
{
    pages[0].onFirst = [this] {
        EXPECT_TRUE(sheet.IsPageCreated(0));
        EXPECT_FALSE(sheet.IsPageCreated(2));
        sheet.ActivatePage(2, TRUE);
        EXPECT_EQ(pages[2].firstActivations, 1);
        sheet.ActivatePage(0, TRUE);
        sheet.ActivatePage(2, TRUE);   // shown again: no second first activation
        EXPECT_EQ(pages[2].firstActivations, 1);
        // Enter inside a page closes nothing.
        pages[2].SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(sheet.m_nModalResult, -1);
        sheet.OnOK();
    };
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(pages[0].firstActivations, 1);
    EXPECT_EQ(pages[0].saves, 1);
    EXPECT_EQ(pages[1].saves, 0);
    EXPECT_EQ(pages[1].firstActivations, 0);
    EXPECT_EQ(pages[2].saves, 1);
    EXPECT_EQ(pages[2].cancels, 0);
}

TEST_F(Sheet, CancelTellsOnlyThePagesThatWereShownAndTheInitialPageIsKept)
{
    sheet.SetInitialPage(1);
    pages[1].onFirst = [this] {
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_FALSE(sheet.IsPageCreated(0));
        sheet.KeyDown(VK_DOWN);
        sheet.OnCancel();
    };
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(pages[0].cancels, 0);
    EXPECT_EQ(pages[1].cancels, 1);
    EXPECT_EQ(pages[2].cancels, 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
}
