// The fixture of the small-body label tests: catalogue files written to a folder of the
// test's own, labels measured without a window, and a crowd of star labels round the
// place where a small body stands, so that a label of the body must push one of them out.
#pragma once
#include "framework/fw.h"
#include "framework/searchspace.h"
#include "framework/raster.h"
#include "sky/sky.h"
#include "sky/smallbody_file.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace label_crowd {

// The folder the catalogue files are written to; every "FOLDER:NAME" is read from there.
inline std::string g_folder;
inline const char* InFolder(const char* virtualPath)
{
    static std::string path;
    std::string v = virtualPath;
    const size_t colon = v.rfind(':');
    path = g_folder + "/" + (colon == std::string::npos ? v : v.substr(colon + 1));
    return path.c_str();
}

// Six pixels a character, ten high: no window to measure in.
class FixedMeasurer : public LabelMeasurer {
public:
    void MeasureText(const char* text, CFont*, int& width, int& height) override
    {
        width = 6 * int(std::strlen(text));
        height = 10;
    }
};

inline void Write(const std::string& name, const uint8_t* bytes, size_t size)
{
    std::ofstream(g_folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
}

constexpr int32_t kDay = 2461059;  // 2026 January 18
constexpr int kWidth = 400, kHeight = 300;

// The element record of the small body the tests place: an orbit of about 3 AU, its body
// near the middle of the view on kDay.
inline SmallBodyElementRecord ThreeAuOrbit()
{
    SmallBodyElements el{};
    el.q = 2.7;
    el.e = 0.1;
    el.i = 0.2;
    el.node = 1.0;
    el.peri = 0.5;
    el.m0 = 2.0;
    el.epochDay = kDay;
    return ElementRecordFromElements(el);
}

// How many labels of the family stand.
inline int Family(const LabelMap& labels, int family)
{
    int n = 0;
    for (const auto& [number, label] : labels)
        n += label.family == family ? 1 : 0;
    return n;
}

// Clears the labels and fills the places round (x, y) with star labels, up to 20; how
// many stood.
inline int CrowdWithStarLabels(SearchSpace& space, LabelMap& labels, int x, int y)
{
    labels.clear();
    SearchSpaceClear(space);
    int stars = 0;
    uint32_t number = 0;
    while (stars < 20 && PlaceLabel(space, 15, 35, x, y, 2, number))
        ++stars;
    return stars;
}

// Crowds the place (x, y) where the layer's one body stands with star labels, queues the
// body again and draws its item: a body that is drawn holds its label (of `family`), which
// outranks a star's and pushed one out; one that draws nothing holds none, and every star
// keeps its label.
template <class Layer, class Block>
void ExpectALabelOnlyWhenDrawn(Layer& layer, const Block& block, SearchSpace& space, LabelMap& labels, int x, int y,
                               int family, bool drawn)
{
    const int stars = CrowdWithStarLabels(space, labels, x, y);
    ASSERT_GE(stars, 4);
    ASSERT_LT(stars, 20);
    SkyItemArray items;
    layer.Draw(nullptr, block, &items);
    ASSERT_EQ(items.size(), 1u);
    SkyItem& item = items[0];
    RasterBuffer raster(kWidth, kHeight, PixelFormat::Rgb565);
    const RasterInfo info = raster.Info();
    EXPECT_EQ(layer.DrawItem(nullptr, &item, &info, block) != 0, drawn);
    if (drawn) {
        EXPECT_NE(item.m_label, 0);
        EXPECT_EQ(Family(labels, family), 1);
        EXPECT_EQ(Family(labels, 2), stars - 1);
    } else {
        EXPECT_EQ(item.m_label, 0);
        EXPECT_EQ(Family(labels, family), 0) << "no label stands for a body that is not drawn";
        EXPECT_EQ(Family(labels, 2), stars) << "every star keeps its label";
    }
}

}  // namespace label_crowd
