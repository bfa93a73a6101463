// Whole sky frames as the view draws them at 1920 x 1080 from the built data tree: the
// horizon grid kept from frame to frame draws what the grid worked out anew draws, and the
// comets' places kept for a time draw what places worked out anew draw. Skipped when the
// data tree is not built.
#include "document/nx3doc.h"
#include "document/viewdoc.h"
#include "framework/constants.h"
#include "framework/dibsurface.h"
#include "sky/comets.h"
#include "sky/markers.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "tests/app/frame_layers.h"
#include "tests/sky/kepler_every_step.h"
#include "tests/fuzz/fuzz_frame.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <array>
#include <functional>
#include <map>
#include <iterator>
#include <string>
#include <vector>

extern T_Sky* GetSkyScene();

namespace {

constexpr int kW = 1920, kH = 1080;

using framelayers::EveryCometNamed;
using framelayers::GuidesOfEverySystem;

// Berlin, 2024-03-20 20:00 UT, looking south 30 degrees up, with the default settings and
// the layers chosen (the rest off).
struct SkyFrame {
    CNX3Doc doc;
    DibSurface surface{7};
    T_Sky* sky = nullptr;
    SkyItemArray items;
    bool ok = false;

    explicit SkyFrame(void (*choose)(DisplaySettings&))
    {
        nxfuzz::UseMediaRoot(NX_BUILD_DIR);
        sky = GetSkyScene();
        doc.InitNewDocument();
        std::ifstream in(std::string(NX_BUILD_DIR) + "/Default.NX3", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty() || !doc.LoadSettingsBytes(bytes.data(), bytes.size(), "Default.NX3", 1024).Ok())
            return;
        DisplaySettings& s = doc.GetDisplaySettings();
        framelayers::EveryLayerOff(s);
        choose(s);
        doc.m_pSky = sky;
        MoveTo(13.40, 52.52);
        doc.SetTimeValue(2460390, 0.5 + 20.0 / 24.0 - 1.0, 0);
        doc.SetDirectionAzmAlt(180.0 * kDegToRad, 30.0 * kDegToRad);
        if (!surface.Create(kW, kH))
            return;
        // The first refresh turns the azimuth and altitude into a direction for the new place
        // and time, the next keeps them as the program's refreshes do; the first change of
        // time levels the view's roll.
        Recompute();
        Recompute();
        doc.SetTimeValue(2460390, 0.5 + 20.0 / 24.0 - 1.0, 0);
        Recompute();
        sky->BindSettings(&doc.GetDisplaySettings());
        sky->SetHitList(&items);
        sky->InitScreenParam(1, &sky->GetSearchSpace(), kW, kH);
        ok = true;
    }
    ~SkyFrame()
    {
        if (sky)
            sky->SetHitList(nullptr);
    }
    void MoveTo(double eastDegrees, double northDegrees)
    {
        doc.m_positionValue[0] = eastDegrees * kDegToRad;
        doc.m_positionValue[1] = northDegrees * kDegToRad;
        std::memcpy(doc.m_view.m_surfacePosition, doc.m_positionValue, sizeof doc.m_positionValue);
        doc.m_positionTypeChanged = doc.m_ownerChanged = 1;
    }
    void Recompute()
    {
        doc.RecomputeState();
        sky->SetSurfaceBody(ViewDocSetupProjection(doc, doc.m_view, kW, kH));
    }
    GuidesPainter& Painter() { return sky->GetMarkersLayer()->m_painter; }
    std::vector<uint8_t> Draw()
    {
        {
            SkyFrameScope frameScope;
            items.clear();
            sky->DrawFrame(&surface, &doc.m_view, &doc.GetDisplaySettings());
            sky->TakeFrameMessages();
        }
        std::vector<uint8_t> pixels;
        RasterInfo r;
        if (surface.Lock(0, r)) {
            const size_t rowBytes = size_t(r.width) * size_t(r.format == PixelFormat::Rgb32 ? 4 : 2);
            for (int y = 0; y < r.height; ++y) {
                const uint8_t* row = r.pixels + std::ptrdiff_t(y) * r.pitch;
                pixels.insert(pixels.end(), row, row + rowBytes);
            }
            surface.Unlock();
        }
        return pixels;
    }
};

}  // namespace

TEST(GuidesFrame, TheKeptHorizonGridDrawsWhatTheGridWorkedOutAnewDraws)
{
    for (const char* f : {"Default.NX3", "CATALOGS"})
        if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / f))
            GTEST_SKIP() << f << " has not been built";
    SkyFrame frame(GuidesOfEverySystem);
    ASSERT_TRUE(frame.ok);
    GuidesPainter& painter = frame.Painter();
    CNX3Doc& doc = frame.doc;
    struct Step {
        const char* what;
        std::function<void()> change;
        bool keptCopyDrawn;  // the next frame draws the horizon grid from the kept copy
    } steps[] = {
        {"the same view again", [] {}, true},
        {"a second later", [&] { doc.SetTimeValue(2460390, 0.5 + 20.0 / 24.0 - 1.0 + 1.0 / 86400, 0); }, true},
        {"two seconds later", [&] { doc.SetTimeValue(2460390, 0.5 + 20.0 / 24.0 - 1.0 + 2.0 / 86400, 0); }, true},
        {"an hour later", [&] { doc.SetTimeValue(2460390, 0.5 + 21.0 / 24.0 - 1.0, 0); }, true},
        {"five degrees further west", [&] { doc.SetDirectionAzmAlt(185.0 * kDegToRad, 30.0 * kDegToRad); }, false},
        {"two degrees higher", [&] { doc.SetDirectionAzmAlt(185.0 * kDegToRad, 32.0 * kDegToRad); }, false},
        {"a narrower field", [&] { doc.SetZoomValue(2.0); }, false},
        {"the horizon's numbers off", [&] { doc.GetDisplaySettings().m_localNumbering = 0; }, false},
        {"the horizon's grid spacing of a field of 20 degrees", [&] { doc.SetZoomValue(6.0); }, false},
        {"another place", [&] { frame.MoveTo(-70.0, -33.0); }, false},
    };
    int keptDrawn = 0;
    for (const Step& step : steps) {
        painter.KeepHorizonGrid(true);
        frame.Draw();  // the grid kept from the state before the change
        step.change();
        frame.Recompute();
        const std::vector<uint8_t> kept = frame.Draw();
        const int replayed = painter.m_horizonGridsReplayed;
        const int segments = painter.m_gridSegments, texts = painter.m_textsDrawn;
        painter.KeepHorizonGrid(false);
        const std::vector<uint8_t> anew = frame.Draw();
        ASSERT_EQ(kept.size(), size_t(kW) * kH * (kept.size() / (size_t(kW) * kH)));
        ASSERT_FALSE(kept.empty());
        EXPECT_TRUE(kept == anew) << step.what;
        EXPECT_EQ(segments, painter.m_gridSegments) << step.what;
        EXPECT_EQ(texts, painter.m_textsDrawn) << step.what;
        EXPECT_EQ(painter.m_horizonGridsReplayed, 0) << step.what;
        if (step.keptCopyDrawn)
            EXPECT_EQ(replayed, 1) << step.what;
        else
            EXPECT_EQ(replayed, 0) << step.what;
        keptDrawn += replayed;
    }
    EXPECT_GT(painter.m_gridSegments, 100);
    EXPECT_GE(keptDrawn, 3);
    painter.KeepHorizonGrid(true);
}

// A frame at the time the places were kept for draws them from the copy; after a change of
// time they are worked out anew: each frame equals the one drawn with the catalogue read
// afresh (nothing kept) at its time.
TEST(CometsFrame, CometsPlacedFromTheKeptPlacesLandWhereTheWorkedOutOnesDo)
{
    for (const char* f : {"Default.NX3", "CATALOGS/COM_SPH.DAT"})
        if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / f))
            GTEST_SKIP() << f << " has not been built";
    SkyFrame frame(EveryCometNamed);
    ASSERT_TRUE(frame.ok);
    CNX3Doc& doc = frame.doc;
    T_Comets* comets = frame.sky->GetCometsLayer();
    ASSERT_NE(comets, nullptr);
    auto at = [&](double hours) {
        doc.SetTimeValue(2460390, 0.5 + hours / 24.0 - 1.0, 0);
        frame.Recompute();
    };
    auto placed = [&] {
        std::vector<std::array<double, 3>> out;
        for (const SkyItem& item : frame.items)
            out.push_back({item.m_x, item.m_y, double(item.m_label)});
        return out;
    };
    auto afresh = [&] {
        comets->FreeCatalogue();
        return frame.Draw();
    };
    double before = 20.0;
    at(before);
    frame.Draw();
    for (double hours : {20.0, 20.0 + 1.0 / 3600, 44.0, -4000.0, 20.0}) {
        at(before);
        frame.Draw();  // the places kept for the time before
        at(hours);
        const std::vector<uint8_t> kept = frame.Draw();
        const auto keptItems = placed();
        EXPECT_TRUE(kept == frame.Draw()) << hours << ": again, from the kept places";
        EXPECT_TRUE(kept == afresh()) << hours;
        EXPECT_EQ(keptItems, placed()) << hours;
        EXPECT_GT(keptItems.size(), 20u) << hours << ": comets in view";
        before = hours;
    }
}

// While the clock runs every comet of the catalogue is placed anew at each step by the
// solution that stops once its iterate repeats: over a day of hourly steps from the frame's
// time, and years either side, each set's position and velocity are those of every step
// of the solution taken, bit for bit.
TEST(CometsFrame, EverySetPlacedWhileTheClockRunsLandsWhereEveryStepOfItsSolutionPutsIt)
{
    for (const char* f : {"Default.NX3", "CATALOGS/COM_SPH.DAT"})
        if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / f))
            GTEST_SKIP() << f << " has not been built";
    SkyFrame frame(EveryCometNamed);
    ASSERT_TRUE(frame.ok);
    frame.Draw();
    T_Comets* comets = frame.sky->GetCometsLayer();
    ASSERT_NE(comets, nullptr);
    ASSERT_GT(comets->SetCount(), 100u);
    std::vector<double> hours;
    for (int h = 20; h <= 44; ++h)
        hours.push_back(h);
    for (double h : {-10.0 * 8766, 5.0 * 8766})
        hours.push_back(h);
    std::map<everystep::End, int> ends;
    for (double h : hours) {
        const double t = 2460390.0 + (0.5 + h / 24.0 - 1.0);
        const int32_t day = int32_t(std::floor(t));
        const double fraction = t - std::floor(t);
        for (size_t k = 0; k < comets->SetCount(); ++k) {
            const SmallBodyElementRecord& rec = comets->Elements()[k];
            double p[3], v[3], pe[3], ve[3];
            everystep::End end;
            const int16_t ok = PositionFromFastElements(day, fraction, rec, p, v);
            ASSERT_EQ(everystep::PositionFromFastElements(day, fraction, rec, pe, ve, end), ok) << h << " " << k;
            ASSERT_EQ(0, std::memcmp(p, pe, sizeof p)) << h << " " << k;
            ASSERT_EQ(0, std::memcmp(v, ve, sizeof v)) << h << " " << k;
            ++ends[end];
        }
    }
    // Both ways of repeating are met by the catalogue's own orbits.
    EXPECT_GT(ends[everystep::End::Stalled], 100);
    EXPECT_GT(ends[everystep::End::TwoCycle], 100);
}

// The name entries looked up from the last one found, the sets going up as a frame walks
// them, are those the whole index gives: the element sets chosen, the entries' first and last
// sets and the names agree for every set of the catalogue, and for a set lower than the last.
TEST(CometsFrame, NameEntriesFoundFromTheLastOneAreThoseOfTheWholeIndex)
{
    for (const char* f : {"Default.NX3", "CATALOGS/COM_SPH.DAT", "INDEX/FCOMNAM.IDX"})
        if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / f))
            GTEST_SKIP() << f << " has not been built";
    SkyFrame frame(EveryCometNamed);
    ASSERT_TRUE(frame.ok);
    frame.Draw();
    T_Comets* comets = frame.sky->GetCometsLayer();
    ASSERT_NE(comets, nullptr);
    ASSERT_GT(comets->SetCount(), 100u);
    size_t hint = 0;
    int chosen = 0;
    auto same = [&](int set) {
        int16_t a = int16_t(set), b = int16_t(set), lastA = -1, lastB = -1;
        const int16_t okA = comets->ChooseElementSet(&a, &lastA);
        auto name = [&] { return std::string(comets->CurrentName(), strnlen(comets->CurrentName(), 48)); };
        const std::string nameA = name();
        const int16_t okB = comets->ChooseElementSet(&b, &lastB, &hint);
        EXPECT_EQ(okA, okB) << set;
        EXPECT_EQ(a, b) << set;
        EXPECT_EQ(lastA, lastB) << set;
        EXPECT_EQ(nameA, name()) << set;
        chosen += okA;
    };
    for (int set = 0; set < int(comets->SetCount()) && set < 32767; ++set)
        same(set);
    same(3);
    same(int(comets->SetCount()) / 2);
    EXPECT_GT(chosen, 100);
}
