// The sky's context menu marks the surface-feature classes that are on (Features > Venus,
// Earth, Mars, Moon): the only place where these switches are shown.
#include "app/mainfrm.h"
#include "app/nx3view.h"
#include "document/nx3doc.h"
#include "document/skyviewlink.h"
#include "tests/support/gui_testing.h"
#include "view_fixture.h"
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The program's own menu function, taken before any test replaces it.
const auto kRealTrackViewMenu = g_ViewServices.trackViewMenu;

// The marks of commands 2138-2145 in the menu as it opens; 0 for the first unmarked.
std::vector<bool> g_marks;
int g_opened = 0;

UINT SeeMarks(HMENU m, int, int)
{
    ++g_opened;
    g_marks.clear();
    for (UINT id = 2138; id <= 2145; ++id) {
        const UINT state = GetMenuState(m, id, MF_BYCOMMAND);
        g_marks.push_back(state != UINT(-1) && (state & MF_CHECKED) != 0);
    }
    return 0;
}

class FeatureMarks : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        MakeFolders("nx_featuremarks_", d);
        NXSetMessageBoxTestHook([](LPCSTR, LPCSTR, UINT) { return IDOK; });
        savedMenu = g_ViewServices.trackViewMenu;
        g_ViewServices.trackViewMenu = kRealTrackViewMenu;
        oldHook = NXSetPopupMenuTestHook(SeeMarks);
        g_opened = 0;
        ASSERT_TRUE(app.InitInstance());
        FindWindows();
    }
    void TearDown() override
    {
        CloseProgram();
        NXSetPopupMenuTestHook(oldHook);
        g_ViewServices.trackViewMenu = savedMenu;
        RemoveFolders();
    }
    NXPopupMenuTestHook oldHook = nullptr;
    decltype(g_ViewServices.trackViewMenu) savedMenu = nullptr;
};

}  // namespace

TEST_F(FeatureMarks, TheContextMenuMarksEachFeatureClassThatIsOn)
{
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    // Body options array 5: Venus (body 1) bits 4 and 8, the Earth (2) bits 1 and 2, Mars
    // (3) bits 4 and 8, the Moon (9) bits 4 and 8, for commands 2138 to 2145.
    const struct {
        uint8_t venus, earth, mars, moon;
        std::vector<bool> marks;
    } kCases[] = {
        {0, 0, 0, 0, {false, false, false, false, false, false, false, false}},
        {4, 0, 0, 8, {true, false, false, false, false, false, false, true}},
        {8, 3, 4, 4, {false, true, true, true, true, false, true, false}},
        // Bits of other classes do not mark these items.
        {3, 4, 3, 3, {false, false, false, false, false, false, false, false}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "Venus " << int(c.venus) << ", Earth " << int(c.earth) << ", Mars "
                                          << int(c.mars) << ", Moon " << int(c.moon));
        uint8_t* options = doc->GetDisplaySettings().m_bodyOptions[5];
        options[1] = c.venus;
        options[2] = c.earth;
        options[3] = c.mars;
        options[9] = c.moon;
        const int opened = g_opened;
        view->GetSkyWnd()->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
        ASSERT_EQ(g_opened, opened + 1) << "no menu";
        EXPECT_EQ(g_marks, c.marks);
    }
}
