// Surface-feature files and the icon strip: what the readers refuse, what the loader
// charges and reports, the label list's order, the limb band and the markers drawn.
#include "framework/byteorder.h"
#include "globe/globe_draw.h"
#include "globe/globe_features.h"
#include "model3d/model_file.h"
#include "platform/afx.h"
#include "tests/support/memory_canvas.h"
#include "tools/lib/feature_build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A feature file of n records of size s with m table words; names "F<i>" unless given.
std::vector<uint8_t> FeatureBytes(int version, int n, int s, int m, const std::vector<std::string>& names = {})
{
    std::vector<uint8_t> b(8 + 2 * size_t(std::max(m, 0)) + size_t(std::max(n, 0)) * size_t(std::max(s, 0)), 0);
    WriteShortBE(&b[0], int16_t(version));
    WriteShortBE(&b[2], int16_t(n));
    WriteShortBE(&b[4], int16_t(s));
    WriteShortBE(&b[6], int16_t(m));
    for (int i = 0; i < n && s >= 25; ++i) {
        uint8_t* r = &b[8 + 2 * size_t(m) + size_t(i) * size_t(s)];
        WriteDoubleBE(r, 1.0);
        r[24] = uint8_t(i % 4);
        const std::string name = i < int(names.size()) ? names[size_t(i)] : "F" + std::to_string(i);
        std::memcpy(r + 25, name.data(), std::min(name.size(), size_t(s - 25)));
    }
    return b;
}

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const fs::path p = fs::temp_directory_path() / ("nx_globefeat_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
}

// A 24-bit strip w wide and h high, every pixel (10, 20, 30) but row 0 of the picture's
// top, which is (1, 2, 3); the size field as given (0: the true length).
std::vector<uint8_t> StripBytes(int w, int h, int bits = 24, uint32_t sizeField = 0)
{
    const int pad = (3 * w + 3) & ~3;
    std::vector<uint8_t> b(54 + size_t(pad) * size_t(h), 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = uint8_t(v >> (8 * k));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, sizeField ? sizeField : uint32_t(b.size()));
    put(18, uint32_t(w));
    put(22, uint32_t(h));
    b[28] = uint8_t(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &b[54 + size_t(y) * pad + 3 * size_t(x)];
            const bool top = y == h - 1;  // rows are stored bottom first
            p[0] = top ? 1 : 10, p[1] = top ? 2 : 20, p[2] = top ? 3 : 30;
        }
    return b;
}

// The program's icon strip, drawn from its source in data/.
bool ProgramIconStrip(IconStrip& strip)
{
    std::string why;
    std::ifstream in(std::string(NX_TEST_DATA) + "/../../data/features/emmv_g.txt");
    const std::string drawing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseIconStrip(IconStripFromDrawing(drawing, why), strip) == 0;
}

// A row of craters 12 px apart through the middle of a 200 x 100 view: every icon fits,
// their long names cannot all be placed beside them.
void RowOfCraters(FeatureFile& file, ModelFeatureProjector& view)
{
    view.D = 20, view.f = 2000, view.W = 200, view.H = 100;
    view.T[0][0] = 1, view.T[1][1] = -1, view.T[2][2] = 1, view.T[2][3] = -20;
    for (int i = 0; i < 12; ++i) {
        SurfaceFeature f;
        const double a = (i - 5.5) * 12.0 / 2000.0 * 19.0;
        f.p[0] = -std::sin(a), f.p[2] = std::cos(a);
        f.featureClass = 2;
        f.name = "Crater number " + std::to_string(i);
        file.features.push_back(f);
    }
}

}  // namespace

TEST(FeatureFiles, ReaderRefusesWhatItsCountsCannotHold)
{
    FeatureFile f;
    EXPECT_EQ(0, ParseFeatureFile(FeatureBytes(1, 3, 60, 2), f));
    ASSERT_EQ(3u, f.features.size());
    EXPECT_EQ("F2", f.features[2].name);
    EXPECT_EQ(2, f.features[2].featureClass);
    EXPECT_EQ(1.0, f.features[0].p[0]);
    EXPECT_EQ(0, ParseFeatureFile(FeatureBytes(1, 0, 60, 0), f));
    EXPECT_TRUE(f.features.empty());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> shortFile = FeatureBytes(1, 3, 60, 2);
    shortFile.pop_back();
    for (const Case& c : {Case{"version 2", FeatureBytes(2, 3, 60, 0)}, Case{"one byte short", shortFile},
                          Case{"record size 24", FeatureBytes(1, 3, 24, 0)}, Case{"negative count", FeatureBytes(1, -1, 60, 0)},
                          Case{"negative table", FeatureBytes(1, 1, 60, -3)}, Case{"header only", {0, 1, 0}}})
        EXPECT_EQ(4, ParseFeatureFile(c.bytes, f)) << c.what;
    // A name without its NUL ends with its record.
    EXPECT_EQ(0, ParseFeatureFile(FeatureBytes(1, 2, 30, 0, {"ABCDEFGHIJ", "xy"}), f));
    EXPECT_EQ("ABCDE", f.features[0].name);
    EXPECT_EQ("xy", f.features[1].name);
}

TEST(FeatureFiles, LoaderChargesReportsOnceAndCreditsItsCharge)
{
    TextureSlotCache slots;
    slots.budget = 100000;
    FeatureStore store;
    std::vector<std::string> reports;
    store.report = [&](const std::string& t) { reports.push_back(t); };

    EXPECT_EQ(2, store.LoadBodyData(5, slots));  // Saturn has no feature file
    EXPECT_EQ(0u, slots.bytesInUse);

    const std::vector<uint8_t> good = FeatureBytes(1, 10, 60, 3);
    const std::string path = WriteTemp("good", good);
    EXPECT_EQ(0, store.LoadBodyDataFrom(9, path, slots));
    EXPECT_EQ(uint32_t(good.size() + 14 * 10), slots.bytesInUse);
    EXPECT_EQ(0, store.LoadBodyDataFrom(9, path, slots));  // already loaded: nothing more charged
    EXPECT_EQ(uint32_t(good.size() + 14 * 10), slots.bytesInUse);
    ASSERT_NE(nullptr, store.File(9));
    EXPECT_EQ(10u, store.File(9)->features.size());
    store.Unload(9, slots);
    EXPECT_EQ(0u, slots.bytesInUse);
    EXPECT_EQ(nullptr, store.File(9));

    // No features: only the file's length.
    const std::vector<uint8_t> empty = FeatureBytes(1, 0, 60, 0);
    EXPECT_EQ(0, store.LoadBodyDataFrom(3, WriteTemp("empty", empty), slots));
    EXPECT_EQ(uint32_t(empty.size()), slots.bytesInUse);
    store.Unload(3, slots);

    // A wrong version: refused without a message, nothing charged.
    EXPECT_EQ(4, store.LoadBodyDataFrom(1, WriteTemp("v2", FeatureBytes(2, 3, 60, 0)), slots));
    EXPECT_EQ(0u, slots.bytesInUse);
    EXPECT_TRUE(reports.empty());

    // A missing file is reported once; the next frames draw the body without features.
    const std::string missing = (fs::temp_directory_path() / "nx_no_such_feature_file").string();
    EXPECT_EQ(4, store.LoadBodyDataFrom(2, missing, slots));
    EXPECT_EQ(4, store.LoadBodyDataFrom(2, missing, slots));
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("Couldn't open file: " + missing, reports[0]);

    // A budget that cannot hold the file even with every slot freed: 1, tried again later.
    FeatureStore tight;
    TextureSlotCache small;
    small.budget = 100;
    EXPECT_EQ(1, tight.LoadBodyDataFrom(9, path, small));
    EXPECT_EQ(0u, small.bytesInUse);
    small.budget = 100000;
    EXPECT_EQ(0, tight.LoadBodyDataFrom(9, path, small));
    fs::remove(path);
}

TEST(FeatureFiles, IconStripChecksItsHeaderAndRows)
{
    IconStrip s;
    // Width 15: rows of 45 bytes padded to 48 come out as 45-byte rows, top row first.
    ASSERT_EQ(0, ParseIconStrip(StripBytes(15, 60), s));
    EXPECT_EQ(15, s.width);
    EXPECT_EQ(60, s.height);
    EXPECT_EQ(4, s.Icons());
    ASSERT_EQ(size_t(15 * 60 * 3), s.bgr.size());
    EXPECT_EQ(1, s.bgr[0]);
    EXPECT_EQ(1, s.bgr[3 * 14]);    // the top row's last pixel
    EXPECT_EQ(10, s.bgr[45]);       // the second row starts right after it
    EXPECT_EQ(30, s.bgr.back());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = StripBytes(8, 32);
    cut.resize(cut.size() - 1);
    cut[2] = uint8_t(cut.size());  // the size field follows the cut, the rows do not fit
    cut[3] = uint8_t(cut.size() >> 8);
    std::vector<uint8_t> notBm = StripBytes(8, 32);
    notBm[0] = 'X';
    for (const Case& c : {Case{"size field", StripBytes(8, 32, 24, 999)}, Case{"8 bits", StripBytes(8, 32, 8)},
                          Case{"32 bits", StripBytes(8, 32, 32)}, Case{"rows beyond the file", cut},
                          Case{"five icons", StripBytes(8, 40)}, Case{"not square icons", StripBytes(8, 30)},
                          Case{"not BM", notBm}, Case{"header only", std::vector<uint8_t>(20, 0)}})
        EXPECT_EQ(4, ParseIconStrip(c.bytes, s)) << c.what;
}

TEST(FeatureMarkers, LabelListKeepsKeyOrderWithItsTies)
{
    std::vector<FeatureLabelEntry> list;
    auto keys = [&] {
        std::string s;
        for (const auto& e : list)
            s += std::to_string(e.key) + ":" + std::to_string(e.record) + " ";
        return s;
    };
    InsertFeatureLabel(list, {5, 0, 0, 0});
    InsertFeatureLabel(list, {9, 1, 0, 0});
    InsertFeatureLabel(list, {9, 2, 0, 0});  // equals the largest: after it
    InsertFeatureLabel(list, {5, 3, 0, 0});  // equals the smallest: in front of it
    InsertFeatureLabel(list, {7, 4, 0, 0});
    InsertFeatureLabel(list, {7, 5, 0, 0});  // ties in between: after the equal key
    InsertFeatureLabel(list, {1, 6, 0, 0});
    EXPECT_EQ("1:6 5:3 5:0 7:4 7:5 9:1 9:2 ", keys());
    // The frame orders its whole list at once: the same order as one at a time, over
    // lists full of ties, runs down and up and keys equal to the ends.
    std::mt19937 rng(11);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 1 + int(rng() % 60), range = 1 + int(rng() % 8);
        std::vector<FeatureLabelEntry> found, inserted;
        for (int i = 0; i < n; ++i) {
            const int32_t key = trial % 3 == 0 ? int32_t(n - i) / 3 : int32_t(rng() % uint32_t(range));
            found.push_back({key, int16_t(i), 0, 0});
            InsertFeatureLabel(inserted, found.back());
        }
        OrderFeatureLabels(found);
        list = inserted;
        const std::string expected = keys();
        list = found;
        ASSERT_EQ(expected, keys()) << trial;
    }
}

TEST(FeatureMarkers, FeaturesNearTheLimbAreLeftOut)
{
    // The body straight ahead at 10 radii: q is the direction's cosine towards the eye.
    ModelFeatureProjector m;
    m.D = 10;
    m.f = 100;
    m.W = m.H = 201;
    m.T[0][0] = 1, m.T[1][1] = -1, m.T[2][2] = 1, m.T[2][3] = -10;
    double x, y;
    auto at = [&](double q) {
        const double p[3] = {std::sqrt(1 - q * q), 0, q};
        return m.Place(p, x, y);
    };
    EXPECT_FALSE(at(0.09));   // beyond the limb
    EXPECT_FALSE(at(0.11));   // in the band 1 / D .. 1.2 / D
    EXPECT_FALSE(at(0.119));
    EXPECT_TRUE(at(0.125));
    EXPECT_TRUE(at(1.0));
    EXPECT_DOUBLE_EQ(101, x);  // the centre feature lands mid-raster
    EXPECT_DOUBLE_EQ(101, y);
    // Close to the body 1.2 / D would pass 1: the limb itself (1 / D) is the threshold.
    EXPECT_DOUBLE_EQ(1 / 1.1, FeatureLimbThreshold(1.1));
    EXPECT_DOUBLE_EQ(0.12, FeatureLimbThreshold(10));
}

TEST(FeatureMarkers, LabelRoundsAreAtLeastOne)
{
    const int narrowObservatory[4] = {11, 5, 9, 9}, wideObservatory[4] = {5, 11, 9, 9};
    EXPECT_EQ(4, FeatureLabelRounds(1, narrowObservatory));
    EXPECT_EQ(1, FeatureLabelRounds(1, wideObservatory));  // the formula gives -2
    EXPECT_EQ(1, FeatureLabelRounds(2, narrowObservatory));
}

TEST(FeatureMarkers, IconsWithoutDeviceContextAndNamesThatDoNotOverlap)
{
    IconStrip strip;
    ASSERT_TRUE(ProgramIconStrip(strip));
    FeatureFile file;
    ModelFeatureProjector view;
    RowOfCraters(file, view);
    {
        RasterBuffer buf(200, 100, PixelFormat::Rgb565);
        FillRaster(buf.Info(), 0);
        LabelMask mask;
        mask.Prepare(200, 100);
        FeatureDrawCounts n;
        EXPECT_EQ(0, DrawFeatureMarkers(nullptr, buf.Info(), file, strip, 0xF, view, mask, nullptr, &n));
        EXPECT_EQ(12, n.icons);
        EXPECT_EQ(0, n.names);
        // Class 2 off: nothing.
        FeatureDrawCounts none;
        DrawFeatureMarkers(nullptr, buf.Info(), file, strip, 0xB, view, mask, nullptr, &none);
        EXPECT_EQ(0, none.icons);
    }
    MemoryCanvas canvas(200, 100, 16, true);
    RasterInfo info;
    info.width = 200, info.height = 100, info.pitch = 400, info.format = PixelFormat::Rgb565;
    info.pixels = reinterpret_cast<uint8_t*>(canvas.bits);
    LabelMask mask;
    mask.Prepare(200, 100);
    FeatureDrawCounts n;
    EXPECT_EQ(0, DrawFeatureMarkers(CDC::FromHandle(canvas.dc), info, file, strip, 0xF, view, mask, nullptr, &n));
    EXPECT_EQ(12, n.icons);
    EXPECT_GE(n.names, 2);
    EXPECT_LT(n.names, 12);  // the rest found no free place
    // A strip of more than four icons cannot be drawn from.
    IconStrip five = strip;
    five.height = 5 * five.width;
    five.bgr.resize(size_t(five.width) * five.height * 3);
    EXPECT_EQ(4, DrawFeatureMarkers(nullptr, info, file, five, 0xF, view, mask, nullptr));
}

// Names copied from the renderer's line cache into the context's own pixels are the
// pixels the context draws, frame after frame.
TEST(FeatureMarkers, NamesFromTheLineCacheAreThoseTheContextDraws)
{
    IconStrip strip;
    ASSERT_TRUE(ProgramIconStrip(strip));
    FeatureFile file;
    ModelFeatureProjector view;
    RowOfCraters(file, view);
    file.features[3].name = "M\xF6sting";
    auto draw = [&](LabelTextCache* cache, int frames) {
        MemoryCanvas canvas(200, 100, 16, true);
        RasterInfo info;
        info.width = 200, info.height = 100, info.pitch = 400, info.format = PixelFormat::Rgb565;
        info.pixels = reinterpret_cast<uint8_t*>(canvas.bits);
        FeatureDrawCounts n;
        for (int frame = 0; frame < frames; ++frame) {
            FillRaster(info, RGB(0, 0, 40));
            LabelMask mask;
            mask.Prepare(200, 100);
            n = FeatureDrawCounts{};
            EXPECT_EQ(0, DrawFeatureMarkers(CDC::FromHandle(canvas.dc), info, file, strip, 0xF, view, mask, nullptr, &n,
                                            cache));
        }
        std::vector<uint16_t> out(reinterpret_cast<const uint16_t*>(canvas.bits),
                                  reinterpret_cast<const uint16_t*>(canvas.bits) + 200 * 100);
        return std::make_pair(out, n.names);
    };
    LabelTextCache cache;
    const auto cached = draw(&cache, 2), drawn = draw(nullptr, 1);
    EXPECT_GE(drawn.second, 2);
    EXPECT_EQ(drawn.second, cached.second);
    EXPECT_EQ(size_t(drawn.second), cache.Lines());
    EXPECT_TRUE(cached.first == drawn.first);
}

TEST(FeatureBuild, FileAndStripReadBackThroughTheProgramsReaders)
{
    std::vector<FeaturePlace> places = {{10, 20, 2, "Small", 5}, {-30, 200, 3, "Gr\xC3\xBC\xC3\x9F" "e", 50},
                                        {0, 0, 0, std::string(60, 'n'), 1}};
    std::string why;
    const std::vector<uint8_t> bytes = WriteFeatureFile(places, why);
    ASSERT_FALSE(bytes.empty()) << why;
    FeatureFile f;
    ASSERT_EQ(0, ParseFeatureFile(bytes, f));
    ASSERT_EQ(3u, f.features.size());
    EXPECT_EQ("Gr\xFC\xDF" "e", f.features[0].name);  // largest first, in Windows-1252
    EXPECT_EQ(3, f.features[0].featureClass);
    EXPECT_NEAR(-0.5, f.features[0].p[2], 1e-12);
    EXPECT_EQ(34u, f.features[2].name.size());  // cut to its record
    places.push_back({0, 0, 4, "bad class", 0});
    EXPECT_TRUE(WriteFeatureFile(places, why).empty());
    EXPECT_TRUE(WriteFeatureFile(std::vector<FeaturePlace>(32768), why).empty());
}

TEST(FeatureBuild, NomenclatureLinesAndLetteredCraters)
{
    const std::string text = "# comment\n"
                             "Moon\t1\t_(\"Copernicus\",\"crater\")\tAA\t9.62\t339.92\t96.07\n"
                             "Moon\t2\t_(\"Copernicus A\",\"satellite feature\")\tSF\t9.5\t340.0\t3\n"
                             "Moon\t5\t_(\"Copernicus B\",\"crater\")\tAA\t7.5\t338.0\t7\n"
                             "Moon\t3\t_(\"Mare Imbrium\",\"mare\")\tME\t34.7\t345.1\t1146\n"
                             "Mars\t4\t_(\"Broken\"\tAA\n";
    int skipped = 0;
    const auto list = ParseNomenclature(text, &skipped);
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(1, skipped);
    EXPECT_EQ("Copernicus", list[0].name);
    EXPECT_DOUBLE_EQ(339.92, list[0].longitude);
    EXPECT_FALSE(LetteredSatelliteCrater(list[0]));
    EXPECT_TRUE(LetteredSatelliteCrater(list[1]));
    const auto places = CollectFeaturePlaces(list, {{"Apollo 11", "Moon", 'L', 0.67, 23.47, 0, "", "", 0}}, {});
    ASSERT_EQ(3u, places.at("Moon").size());  // Copernicus A and B left out, the landing site in
    EXPECT_EQ(2, places.at("Moon")[0].featureClass);
    EXPECT_EQ(3, places.at("Moon")[1].featureClass);
    EXPECT_EQ(3, places.at("Moon")[2].featureClass);
}

// A body's feature data goes when its model is unloaded (another body's model replacing
// it, or the model freed for memory), and the budget's recovery frees it when no texture
// slot is left to free, for a slot or another body's file.
TEST(FeatureFiles, ReleasedWithTheModelAndByTheBudgetsRecovery)
{
    GlobeDrawState st;
    st.slots.source = BuiltInSlotPicture;
    st.slots.budget = 10000000;
    const std::string path = WriteTemp("released", FeatureBytes(1, 10, 60, 3));
    std::vector<uint16_t> grey(16 * 8, 0x8410);
    const std::string model = WriteTemp(
        "model", MakeModelFile({}, {{"poly", MakeModelMesh(MakeSphereMesh(8, 4))}, {"_img", MakeModelPicture(16, 8, grey)}}, ""));
    st.models.path = [&](const std::string&) { return model; };

    ASSERT_EQ(GlobeModelSet::kLoaded, st.models.Load(9, 0, 3, PixelFormat::Rgb565, nullptr));
    ASSERT_EQ(0, st.features.LoadBodyDataFrom(9, path, st.slots));
    const uint32_t charge = st.slots.bytesInUse;
    ASSERT_GT(charge, 0u);
    st.models.Unload(9, 0, 3);
    EXPECT_EQ(nullptr, st.features.File(9));
    EXPECT_EQ(0u, st.slots.bytesInUse);
    // The Earth's model replaces the Moon's: the Moon's features go with it.
    ASSERT_EQ(GlobeModelSet::kLoaded, st.models.Load(9, 0, 3, PixelFormat::Rgb565, nullptr));
    ASSERT_EQ(0, st.features.LoadBodyDataFrom(9, path, st.slots));
    ASSERT_EQ(GlobeModelSet::kLoaded, st.models.Load(2, 0, 3, PixelFormat::Rgb565, nullptr));
    EXPECT_EQ(nullptr, st.features.File(9));
    EXPECT_EQ(0u, st.slots.bytesInUse);

    // Room for one file: Mars's file makes the recovery free the Moon's.
    st.slots.budget = charge + charge / 2;
    ASSERT_EQ(0, st.features.LoadBodyDataFrom(9, path, st.slots));
    EXPECT_EQ(0, st.features.LoadBodyDataFrom(3, path, st.slots));
    EXPECT_EQ(nullptr, st.features.File(9));
    EXPECT_NE(nullptr, st.features.File(3));
    EXPECT_EQ(charge, st.slots.bytesInUse);

    // A texture slot that fits only without the feature data: the data goes, the slot loads.
    st.slots.budget = 10000000;
    ASSERT_EQ(0, st.slots.Load(4, 0, 0, 0, PixelFormat::Rgb565));
    const uint32_t slotCharge = st.slots.bytesInUse - charge;
    st.slots.UnloadAll();
    st.slots.budget = slotCharge + charge / 2;
    EXPECT_EQ(0, st.slots.Load(4, 0, 0, 0, PixelFormat::Rgb565));
    EXPECT_EQ(nullptr, st.features.File(3));
    EXPECT_EQ(slotCharge, st.slots.bytesInUse);
    fs::remove(path);
    fs::remove(model);
}
