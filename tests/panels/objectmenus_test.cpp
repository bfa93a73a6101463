// Object and site menus from the menu file, and the surface-feature index.
#include "panels/objectmenus.h"
#include "panels/panelservices.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

void BE16(std::vector<uint8_t>& d, unsigned v)
{
    d.push_back(uint8_t(v >> 8));
    d.push_back(uint8_t(v));
}
void BE32(std::vector<uint8_t>& d, uint32_t v)
{
    BE16(d, v >> 16);
    BE16(d, v & 0xFFFF);
}
void BEFloat(std::vector<uint8_t>& d, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    BE32(d, u);
}
void Name(std::vector<uint8_t>& d, const std::string& s, size_t field)
{
    for (size_t i = 0; i < field; ++i)
        d.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

struct Block {
    int kind;
    int count;        // entries written
    int declared;     // count in the directory
};

// A menu file of the given blocks: site entries "Place i" at (i, 2i) degrees, catalogue
// entries "Object i" with id 1000 + i.
std::vector<uint8_t> MenuFile(const std::vector<Block>& blocks)
{
    std::vector<uint8_t> dir, body;
    BE16(dir, unsigned(blocks.size()));
    const uint32_t base = uint32_t(2 + 8 * blocks.size());
    for (const Block& b : blocks) {
        BE16(dir, unsigned(b.kind));
        BE32(dir, base + uint32_t(body.size()));
        BE16(dir, unsigned(b.declared));
        for (int i = 0; i < b.count; ++i) {
            if (b.kind >= 8) {
                Name(body, "Object " + std::to_string(i), 28);
                BE32(body, uint32_t(1000 + i));
            } else {
                Name(body, "Place " + std::to_string(i), 32);
                BEFloat(body, float(i * kPi / 180));
                BEFloat(body, float(2 * i * kPi / 180));
                if (b.kind == 2 || b.kind == 3)
                    BEFloat(body, 149597870.66f * 1000);
            }
        }
    }
    dir.insert(dir.end(), body.begin(), body.end());
    return dir;
}

std::string ItemText(CMenu* m, int pos)
{
    CString s;
    m->GetMenuString(UINT(pos), s, MF_BYPOSITION);
    return std::string(s);
}

int g_warnings = 0;
void CountWarning(const char*) { ++g_warnings; }

}  // namespace

TEST(ObjectMenus, BlocksBecomeMenusWithTheirDataAndListsAreCapped)
{
    ObjectMenus m;
    m.Initialize();
    const std::vector<uint8_t> file = MenuFile({{8, 40, 40}, {9, 3, 3}, {2, 2, 2}, {7, 35, 35}, {13, 1, 1}});
    ASSERT_EQ(m.LoadObjectMenus(file.data(), file.size()), 1);

    // 40 asteroids in the file: 32 items (the 33rd would take the first comet's id), then
    // the separator and "Selected asteroid".
    CMenu* asteroids = m.GetCatalogueMenu(8);
    ASSERT_EQ(asteroids->GetMenuItemCount(), 34);
    EXPECT_EQ(asteroids->GetMenuItemID(0), 38465u);
    EXPECT_EQ(asteroids->GetMenuItemID(31), 38496u);
    EXPECT_EQ(asteroids->GetMenuItemID(33), 38608u);
    EXPECT_EQ(m.GetAsteroidCount(), 32);
    EXPECT_EQ(m.GetObjectIds(8)[31], 1031);
    EXPECT_EQ(m.GetCometCount(), 20);   // three entries; the list keeps its 20 places
    EXPECT_EQ(m.GetObjectIds(9)[2], 1002);
    EXPECT_EQ(ItemText(m.GetCatalogueMenu(9), 0), "Object 0");

    // Cities: heights from metres to astronomical units.
    EXPECT_EQ(m.GetSiteMenu(2)->GetMenuItemID(1), 39116u);
    EXPECT_NEAR(m.GetSites(2)[1].latitude, kPi / 180, 1e-7);
    EXPECT_NEAR(m.GetSites(2)[1].longitude, 2 * kPi / 180, 1e-7);
    EXPECT_NEAR(m.GetSites(2)[1].height, 1.0, 1e-6);
    EXPECT_EQ(m.GetSites(7)[1].height, 0.0);
    EXPECT_EQ(m.GetSiteMenu(7)->GetMenuItemCount(), 31);
    EXPECT_EQ(m.GetSiteMenu(7)->GetMenuItemID(30), 39362u);
    // Without a block the menu is never made and its list stays at 20 zeros.
    EXPECT_EQ(m.GetCatalogueMenu(10)->GetSafeHmenu(), nullptr);
    EXPECT_EQ(m.GetConstellationCount(), 20);
}

TEST(ObjectMenus, DirectoryEntriesPastTheFileAreCutOrSkipped)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int asteroids;   // items before the separator, -1: no menu
    } cases[] = {
        {"declared more than written", MenuFile({{8, 3, 30}}), 3},
        {"empty file", {}, -1},
        {"directory cut", {0, 5, 0, 8}, -1},
    };
    // A block offset past the end.
    std::vector<uint8_t> far = MenuFile({{8, 2, 2}});
    far[4] = 0x7F;
    for (const Case& c : cases) {
        ObjectMenus m;
        m.Initialize();
        EXPECT_EQ(m.LoadObjectMenus(c.bytes.data(), c.bytes.size()), 1) << c.what;
        CMenu* a = m.GetCatalogueMenu(8);
        EXPECT_EQ(a->GetSafeHmenu() ? a->GetMenuItemCount() - 2 : -1, c.asteroids) << c.what;
    }
    ObjectMenus m;
    m.Initialize();
    EXPECT_EQ(m.LoadObjectMenus(far.data(), far.size()), 1);
    EXPECT_EQ(m.GetCatalogueMenu(8)->GetSafeHmenu(), nullptr);
}

TEST(ObjectMenus, AMissingMenuFileLeavesTheMenusEmptyWithOneWarning)
{
    g_PanelServices.objectMenusWarning = CountWarning;
    g_warnings = 0;
    ObjectMenus m;
    m.Initialize();
    EXPECT_EQ(m.LoadObjectMenuFile(), 1);   // the working folder holds no data tree
    EXPECT_EQ(g_warnings, 1);
    EXPECT_EQ(m.GetCatalogueMenu(8)->GetSafeHmenu(), nullptr);
    EXPECT_EQ(m.GetSelectedObject(38608), -1);
    EXPECT_EQ(m.GetSelectedObject(12), 0);
    g_PanelServices.objectMenusWarning = nullptr;
}

namespace {

void LE16(std::vector<uint8_t>& d, unsigned v)
{
    d.push_back(uint8_t(v));
    d.push_back(uint8_t(v >> 8));
}
void LE32(std::vector<uint8_t>& d, uint32_t v)
{
    LE16(d, v & 0xFFFF);
    LE16(d, v >> 16);
}
void LEFloat(std::vector<uint8_t>& d, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    LE32(d, u);
}

// Feature files of named places at (latitude, longitude) in degrees.
void FeatureFiles(const std::vector<std::pair<std::string, std::pair<float, float>>>& f, std::vector<uint8_t>& nms,
                  std::vector<uint8_t>& top)
{
    nms.clear();
    top.clear();
    LE16(nms, unsigned(f.size()));
    LE16(nms, 16);
    for (const auto& [name, pos] : f)
        Name(nms, name, 16);
    LE16(top, 3);   // kind
    LE16(top, 0);
    LE16(top, unsigned(f.size()));
    for (size_t i = 0; i < f.size(); ++i) {
        LE32(top, uint32_t(6 + 6 * f.size() + 8 * i));
        LE16(top, 8);
    }
    for (const auto& [name, pos] : f) {
        LEFloat(top, pos.first);
        LEFloat(top, pos.second);
    }
}

}  // namespace

TEST(SurfaceFeatures, TheNearestFeatureOfTheCellWithinThreeThousandthsOfARadian)
{
    std::vector<uint8_t> nms, top;
    // A feature at colatitude 0.5 rad and longitude 0.5 rad.
    const float lat = float(90 - 0.5 * 180 / kPi), lon = float(0.5 * 180 / kPi);
    // "Next" 0.002 rad east of "Near", filed after it.
    const float next = float((0.5 + 0.002) * 180 / kPi);
    FeatureFiles({{"Near", {lat, lon}}, {"West", {10, -10}}, {"Pole", {-90, 0}}, {"Next", {lat, next}}}, nms, top);
    SurfaceFeatureIndex index;
    ASSERT_TRUE(index.LoadFromBytes(3, nms, top));
    uint16_t colat, east;
    index.GetCode(1, colat, east);
    EXPECT_EQ(east, uint16_t(350 * kPi / 180 * 10000));   // -10 degrees is stored as 350

    struct Case {
        double dLat, dLon;   // offset from "Near" in ten-thousandths of a radian
        const char* found;
    } cases[] = {{0, 0, "Near"},  {25, -25, "Near"}, {-25, -25, "Near"}, {35, -35, ""}, {0, -35, ""},
                 {35, 0, ""},     {0, 5, "Near"},     {0, 15, "Next"},     {25, 25, "Next"}, {0, 20, "Next"}};
    for (const Case& c : cases) {
        std::string name;
        index.FindNearest(kPi / 2 - 0.5 + c.dLat * 1e-4, 0.5 + c.dLon * 1e-4, name);
        EXPECT_EQ(name, c.found) << c.dLat << " " << c.dLon;
    }
    std::string name = "kept";
    index.FindNearest(kPi / 2 + 0.1, 0, name);   // outside the range: nothing, name kept
    EXPECT_EQ(name, "kept");
    name.clear();
    // Colatitude pi folds to row 0, where the south-pole feature was filed the same way.
    index.FindNearest(-kPi / 2, 0, name);
    EXPECT_EQ(name, "Pole");
    name.clear();
    index.FindNearest(10 * kPi / 180, -10 * kPi / 180, name);   // a negative longitude gets 2 pi
    EXPECT_EQ(name, "West");
}

TEST(SurfaceFeatures, DamagedFilesGiveNoFeatures)
{
    std::vector<uint8_t> nms, top, controlNames, controlTop;
    FeatureFiles({{"A", {1, 2}}, {"B", {3, 4}}}, nms, top);
    FeatureFiles({{"A\x1b]0;x\x07", {1, 2}}, {"B", {3, 4}}}, controlNames, controlTop);
    struct Case {
        const char* what;
        std::vector<uint8_t> n, t;
    } cases[] = {
        {"names cut", std::vector<uint8_t>(nms.begin(), nms.end() - 1), top},
        {"positions cut", nms, std::vector<uint8_t>(top.begin(), top.end() - 1)},
        {"no names", std::vector<uint8_t>{0, 0, 16, 0}, top},
        {"record size 0", std::vector<uint8_t>{2, 0, 0, 0}, top},
        {"a name with control characters", controlNames, controlTop},
    };
    for (const Case& c : cases) {
        SurfaceFeatureIndex index;
        EXPECT_FALSE(index.LoadFromBytes(1, c.n, c.t)) << c.what;
        EXPECT_EQ(index.GetCount(), 0) << c.what;
    }
    SurfaceFeatureIndex index;
    EXPECT_TRUE(index.LoadFromBytes(1, nms, top));
    EXPECT_EQ(index.GetCount(), 2);
}
