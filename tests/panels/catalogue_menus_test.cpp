// The star, deep-sky, asteroid and comet menus of the built menu file, chosen as the user
// chooses them: the command reaches the Aim panel, which centres the document on the object.
#include "running_panels.h"
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "sky/stars.h"

#include <gtest/gtest.h>

#include <string>

using namespace paneltest;

namespace {

class CatalogueMenus : public RunningPanels {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS" / "ST_RAM_3.DAT"))
            GTEST_SKIP() << "the data tree has not been built";
        Start();
    }
    static std::string ItemText(CMenu* m, UINT pos)
    {
        CString s;
        m->GetMenuString(pos, s, MF_BYPOSITION);
        return std::string(s);
    }
    // The position of the item named text, -1 none.
    static int Find(CMenu* m, const std::string& text)
    {
        for (UINT i = 0; i < m->GetMenuItemCount(); ++i)
            if (ItemText(m, i) == text)
                return int(i);
        return -1;
    }
    // Chooses item pos of a menu through the main window and answers what the document
    // is centred on.
    std::pair<int32_t, int32_t> Choose(UINT first, int pos)
    {
        g_ObjectMenuTarget = nullptr;   // no panel asked: the Aim panel takes it
        frame->SendMessage(WM_COMMAND, first + UINT(pos));
        int32_t type = 0, index = -1;
        doc->GetCenterOn(type, index, 0);
        return {type, index};
    }
};

}  // namespace

TEST_F(CatalogueMenus, EachMenuHoldsItsCatalogueUpToTheCap)
{
    ObjectMenus& m = pm->GetObjectMenus();
    const struct {
        int kind;
        UINT items;   // the 32 entries, and for asteroids and comets a separator and the selected one
    } cases[] = {{kAsteroids, 34}, {kComets, 34}, {kStars, 32}, {kDeepSky, 32}};
    for (const auto& c : cases) {
        CMenu* menu = m.GetCatalogueMenu(c.kind);
        ASSERT_NE(menu->GetSafeHmenu(), nullptr) << c.kind;
        EXPECT_EQ(menu->GetMenuItemCount(), c.items) << c.kind;
        for (UINT i = 0; i < 32; ++i) {
            EXPECT_EQ(menu->GetMenuItemID(int(i)), FirstMenuCommand(c.kind) + i) << c.kind;
            EXPECT_FALSE(ItemText(menu, i).empty()) << c.kind << " " << i;
        }
    }
    CMenu* asteroids = m.GetCatalogueMenu(kAsteroids);
    EXPECT_EQ(ItemText(asteroids, 0), "1 Ceres");
    EXPECT_EQ(ItemText(asteroids, 31), "32 Pomona");
    EXPECT_EQ(asteroids->GetMenuItemID(33), 38608u);
    CMenu* comets = m.GetCatalogueMenu(kComets);
    EXPECT_EQ(ItemText(comets, 0), "1P/Halley");
    EXPECT_EQ(comets->GetMenuItemID(33), 38609u);
}

TEST_F(CatalogueMenus, ChoosingAStarCentresOnTheStarOfThatName)
{
    CMenu* stars = pm->GetObjectMenus().GetCatalogueMenu(kStars);
    const int sirius = Find(stars, "Sirius");
    ASSERT_GE(sirius, 0);
    const auto [type, index] = Choose(FirstMenuCommand(kStars), sirius);
    EXPECT_EQ(type, OBJ_STAR);
    T_Stars* layer = GetSky()->GetStarsLayer();
    ASSERT_NE(layer, nullptr);
    // Every entry names the star its id stands for.
    for (UINT i = 0; i < stars->GetMenuItemCount(); ++i) {
        char name[32];
        layer->GetName(pm->GetObjectMenus().GetObjectIds(kStars)[i], name, sizeof name);
        EXPECT_EQ(ItemText(stars, i), name) << i;
    }
    EXPECT_EQ(index, pm->GetObjectMenus().GetObjectIds(kStars)[size_t(sirius)]);
    // The view turned to it: the middle of the sky is Sirius (RA 6h45m, Dec -16.7 deg).
    double ra, dec;
    doc->GetDirectionValue(ra, dec);
    EXPECT_NEAR(ra / kPi * 12, 6.75, 0.05);
    EXPECT_NEAR(dec / kPi * 180, -16.7, 0.3);
}

TEST_F(CatalogueMenus, DeepSkyAsteroidAndCometChoicesCentreOnKnownObjects)
{
    ObjectMenus& m = pm->GetObjectMenus();
    CMenu* deepSky = m.GetCatalogueMenu(kDeepSky);
    ASSERT_NE(deepSky, nullptr);
    ASSERT_EQ(size_t(deepSky->GetMenuItemCount()), m.GetObjectIds(kDeepSky).size());
    for (UINT i = 0; i < deepSky->GetMenuItemCount(); ++i) {
        const auto [type, index] = Choose(FirstMenuCommand(kDeepSky), int(i));
        EXPECT_EQ(type, OBJ_DEEPSKY) << ItemText(deepSky, i);   // an unknown object is released
        EXPECT_EQ(index, m.GetObjectIds(kDeepSky)[i]);
    }
    const auto [asteroidType, asteroid] = Choose(FirstMenuCommand(kAsteroids), 3);   // 4 Vesta
    EXPECT_EQ(asteroidType, OBJ_ASTEROID);
    EXPECT_EQ(asteroid, m.GetObjectIds(kAsteroids)[3]);
    // A comet's entry names its first element set; the set nearest the time is chosen.
    const int32_t halley = m.GetObjectIds(kComets)[0];
    const auto [cometType, set] = Choose(FirstMenuCommand(kComets), 0);
    EXPECT_EQ(cometType, OBJ_COMET);
    int16_t first = int16_t(halley), last = 0;
    ASSERT_TRUE(GetSky()->GetCometsLayer()->ChooseElementSet(&first, &last));
    EXPECT_GE(set, halley);
    EXPECT_LE(set, last);
}
