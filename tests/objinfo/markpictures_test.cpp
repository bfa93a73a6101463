// The explanatory row table, the scale pictures' marks and the 3-D position window's
// drawing.
#include "objinfo/markpictures.h"
#include "objinfo/spacewnd.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>
#include <cmath>
#include <set>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// Rows of the canvas that hold a red pixel.
std::set<int> RedRows(const MemoryCanvas& c)
{
    std::set<int> rows;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.px(x, y) == kRed) {
                rows.insert(y);
                break;
            }
    return rows;
}

std::set<int> RedColumns(const MemoryCanvas& c)
{
    std::set<int> cols;
    for (int x = 0; x < c.w; ++x)
        for (int y = 0; y < c.h; ++y)
            if (c.px(x, y) == kRed) {
                cols.insert(x);
                break;
            }
    return cols;
}

// Draws with a red pen, clipped to the canvas, as the pictures do.
template <typename F> void WithRedPen(MemoryCanvas& c, F draw)
{
    CDC* dc = CDC::FromHandle(c.dc);
    CPen red(PS_SOLID, 1, kRed);
    CPen* old = dc->SelectObject(&red);
    draw(dc, CRect(0, 0, c.w, c.h));
    dc->SelectObject(old);
}

TEST(MarkPictures, MagnitudeLinesFallAtTheirRowsOrNowhere)
{
    struct Case {
        int range;
        double m1, m2;
        std::set<int> rows;
    } cases[] = {
        {255, -25, 0, {14}},    // y = 14.5
        {255, 25, 0, {193}},    // y = 193.5
        {255, -30, 0, {}},      // y = -3.4: above the picture
        {255, 0, 0, {104}},
        {1, 3.5, 4.2, {116, 119}},  // a variable's range: two lines
        {255, 3.5, 4.2, {116}},     // not variable: the first only
    };
    for (const Case& c : cases) {
        MemoryCanvas canvas(62, 210);
        WithRedPen(canvas, [&](CDC* dc, const CRect& r) { DrawMagnitudeMarks(dc, r, c.range, c.m1, c.m2); });
        EXPECT_EQ(RedRows(canvas), c.rows) << c.m1;
    }
}

TEST(MarkPictures, SpectralLinesAndHRCrossesFallAtTheirColumns)
{
    struct Case {
        double spectral;
        std::set<int> cols;
    } lines[] = {{10, {0}}, {80, {181}}, {9, {}}, {200, {}}, {10 + 50, {129}}};
    for (const Case& c : lines) {
        MemoryCanvas canvas(182, 40);
        WithRedPen(canvas, [&](CDC* dc, const CRect& r) { DrawSpectralMark(dc, r, c.spectral, false); });
        EXPECT_EQ(RedColumns(canvas), c.cols) << c.spectral;
    }
    // A value whose x reaches the width is not drawn.
    MemoryCanvas narrow(181, 40);
    WithRedPen(narrow, [&](CDC* dc, const CRect& r) { DrawSpectralMark(dc, r, 80, true); });
    EXPECT_TRUE(RedColumns(narrow).empty());

    // M9 at +4.8: a cross centred on (178, 111).
    MemoryCanvas hr(190, 215);
    WithRedPen(hr, [&](CDC* dc, const CRect&) { DrawHRMark(dc, true, 4.8, 10 + 69); });
    EXPECT_EQ(hr.px(178, 111), kRed);
    EXPECT_EQ(hr.px(176, 109), kRed);
    EXPECT_EQ(hr.px(180, 113), kRed);
    EXPECT_EQ(RedColumns(hr), (std::set<int>{176, 177, 178, 179, 180, 181}));
    // S1 (x = 183) and no spectral type (255 + 10): nothing, known magnitude or not.
    for (double spectral : {10.0 + 71, 255.0 + 10})
        for (bool known : {true, false}) {
            MemoryCanvas none(190, 215);
            WithRedPen(none, [&](CDC* dc, const CRect&) { DrawHRMark(dc, known, 4.8, spectral); });
            EXPECT_TRUE(RedColumns(none).empty()) << spectral << known;
        }
    // Without a magnitude: the spectral line over the diagram's height.
    MemoryCanvas line(190, 215);
    WithRedPen(line, [&](CDC* dc, const CRect&) { DrawHRMark(dc, false, 0, 60); });
    EXPECT_EQ(RedColumns(line), std::set<int>{129});
    EXPECT_EQ(RedRows(line).size(), 209u);
}

TEST(MarkPictures, AStarsMagnitudeAndHRMarksOverTheirPictures)
{
    // The pictures are not in this test's reach: the marks stand on the frame alone,
    // as they do when a picture is missing.
    CMagnitudeMarkPicture magnitude("/nonexistent/stari_01.pic", 1, 3.5, 4.2);
    CHRMarkPicture hr("/nonexistent/stari_03.pic", TRUE, 0.7, 10 + 50);
    MemoryCanvas left(62, 215), right(190, 215);
    for (MemoryCanvas* c : {&left, &right}) {
        RECT r{0, 0, c->w, c->h};
        FillRect(c->dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
    }
    magnitude.Paint(CDC::FromHandle(left.dc), CRect(0, 0, 62, 210));
    hr.Paint(CDC::FromHandle(right.dc), CRect(0, 0, 182, 210));
    // Side by side in one golden picture.
    std::vector<DWORD> both;
    for (int y = 0; y < 215; ++y) {
        for (int x = 0; x < 62; ++x)
            both.push_back(left.bits[size_t(y) * 62 + size_t(x)]);
        for (int x = 0; x < 190; ++x)
            both.push_back(right.bits[size_t(y) * 190 + size_t(x)]);
    }
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(both, 62 + 190, 215, NX_TEST_DATA "/../golden/objinfo_star_marks.png", 8, 0.02,
                                    nullptr, &why))
        << why;
    MemoryCanvas& canvas = left;
    EXPECT_EQ(canvas.px(10, 116), kRed);
    EXPECT_EQ(canvas.px(10, 119), kRed);
    EXPECT_EQ(right.px(129, int((0.7 + 8) * 209 / 24)), kRed);
}

TEST(InfoTextTable, CodesInTheAlternateFontAndMarkedRows)
{
    CFont bold, plain;
    bold.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    plain.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    const CString rows[6] = {"1| (transparent)", "2", "3", "4", "5", "6| (opaque)"};
    InfoTextTable table;
    table.SetRows(rows, 6);
    table.SetFonts(&plain, &bold);
    table.AddMark(3);
    table.AddMark(-5);
    table.AddMark(0);
    MemoryCanvas canvas(150, 130);
    CDC* dc = CDC::FromHandle(canvas.dc);
    table.Draw(dc, CRect(0, 0, 150, 120), TRUE);
    // Spread: rows start 20 pixels apart; the underline of row 3 runs along its
    // bottom (40 + text height), the arrow of row 5 starts at x 3.
    TEXTMETRIC tm{};
    CFont* old = dc->SelectObject(&plain);
    dc->GetTextMetrics(&tm);
    dc->SelectObject(old);
    const int h = tm.tmHeight;
    const std::set<int> red = RedRows(canvas);
    EXPECT_TRUE(red.count(40 + h)) << h;
    EXPECT_TRUE(red.count(80 + h));
    EXPECT_EQ(canvas.px(3, 80 + h), kRed);
    EXPECT_NE(canvas.px(3, 40 + h), kRed);
    EXPECT_EQ(canvas.px(10, 40 + h), kRed);
    // The table keeps at most 30 rows and marks.
    CString many[40];
    table.SetRows(many, 40);
    EXPECT_EQ(table.m_rowCount, 30);
    for (int i = 0; i < 40; ++i)
        table.AddMark(i);
    EXPECT_EQ(table.m_markCount, 30);
}

// A window of 60 landmarks on a ring around the Sun, the object among them.
class RingWnd : public CSpacePositionWnd {
public:
    void SetObjectName() override { std::strcpy(m_objectName, "Object"); }
    void SetObjectPosition() override
    {
        m_objectRa = 0.5;
        m_objectDec = 0.2;
        m_objectPlaced = TRUE;
        m_objectPos.Set(3 * std::cos(0.2) * std::cos(0.5), 3 * std::cos(0.2) * std::sin(0.5), 3 * std::sin(0.2));
    }
    void LoadLandmarks() override
    {
        std::vector<std::string> names;
        std::vector<Point3D> points;
        for (int i = 0; i < 60; ++i) {
            const double a = i * 2 * 3.14159265358979 / 60;
            names.push_back("L" + std::to_string(i));
            points.emplace_back(4 * std::cos(a), 4 * std::sin(a), (i % 5) - 2.0);
        }
        SetLandmarks(0, names, points);
    }
    void Init()
    {
        SetObjectName();
        SetObjectPosition();
        LoadLandmarks();
        m_eyeDistance = 10;
        SetScale(10, FALSE);
        Rotate(3.9269908169875, -1.3089969389958334);
    }
};

TEST(SpacePositionWindow, LabelsFollowTheDensity)
{
    RingWnd wnd;
    wnd.Init();
    auto labelled = [&] {
        int n = 0;
        for (int i = 0; i < wnd.LandmarkCount(); ++i)
            n += wnd.LabelsLandmark(i);
        return n;
    };
    EXPECT_EQ(labelled(), 5);
    wnd.SetLabelDensity(30, FALSE);
    EXPECT_EQ(labelled(), 25);
    wnd.SetLabelDensity(17, FALSE);
    EXPECT_EQ(labelled(), 5 + 12 * 20 / 25);
    // Fewer than five landmarks are all labelled at any density.
    wnd.SetLandmarks(0, {"a", "b", "c"}, {Point3D(1, 0, 0), Point3D(0, 1, 0), Point3D(0, 0, 1)});
    for (int d : {5, 30}) {
        wnd.SetLabelDensity(d, FALSE);
        EXPECT_EQ(labelled(), 3) << d;
    }

    for (int density : {5, 30}) {
        RingWnd ring;
        ring.Init();
        ring.SetLabelDensity(density, FALSE);
        MemoryCanvas canvas(160, 160);
        ring.RenderTo(CDC::FromHandle(canvas.dc), 160, 160);
        int drawn = 0;
        for (const Point3D& s : ring.m_landmarksScreen)
            drawn += s.z > 0;
        EXPECT_GT(drawn, 50) << "most of the ring lies in front of the eye";
        EXPECT_EQ(ring.m_objectScreen.z, 1.0);
        const std::vector<uint32_t> s = canvas.snapshot();
        std::string why;
        const std::string golden =
            std::string(NX_TEST_DATA) + "/../golden/objinfo_space_density" + std::to_string(density) + ".png";
        EXPECT_TRUE(NXCompareWithGolden(std::vector<DWORD>(s.begin(), s.end()), 160, 160, golden.c_str(), 24, 0.05,
                                        nullptr, &why))
            << why;
    }
}

TEST(SpacePositionWindow, ObjectNearTheEyeOrWithoutDistance)
{
    RingWnd wnd;
    wnd.Init();
    // Placed at 0.8 of the eye distance toward the eye: not drawn.
    wnd.m_objectPos.Set(0, 0, 0);
    wnd.Rotate(0, 0);
    wnd.m_objectPosView.Set(0, 0, 8);
    MemoryCanvas canvas(100, 100);
    wnd.RenderTo(CDC::FromHandle(canvas.dc), 100, 100);
    EXPECT_EQ(wnd.m_objectScreen.z, 0);
    // Right ascension and declination both 0: no direction line, only the landmarks.
    RingWnd plain;
    plain.Init();
    plain.m_objectRa = plain.m_objectDec = 0;
    plain.m_objectPlaced = FALSE;
    plain.ShowAxes(FALSE, FALSE);
    plain.ShowLabels(FALSE, FALSE);
    plain.SetScale(10, FALSE);
    MemoryCanvas bare(100, 100);
    plain.RenderTo(CDC::FromHandle(bare.dc), 100, 100);
    int white = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            white += bare.px(x, y) == RGB(255, 255, 255);
    EXPECT_LT(white, 60 * 9);
    EXPECT_GT(white, 0);
}

}  // namespace

namespace {

TEST(MarkPictures, TheBuiltScalePicturesHaveTheSizesTheMarksAssume)
{
    const std::string folder = std::string(NX_BUILD_DIR) + "/MEDIA/ObjInfo/Star/";
    const struct {
        const char* name;
        int w, h;
    } pictures[] = {{"stari_01.pic", 62, 210}, {"stari_02.pic", 62, 210}, {"stari_03.pic", 181, 209}};
    for (const auto& p : pictures) {
        CachedBitmap picture;
        picture.SetPath((folder + p.name).c_str());
        ASSERT_EQ(picture.Load(), kMediaOk) << p.name << ": build the data first (nx_data)";
        EXPECT_EQ(picture.GetWidth(), p.w) << p.name;
        EXPECT_EQ(picture.GetHeight(), p.h) << p.name;
    }
    // The magnitude scale's tick at 0 stands where the mark of magnitude 0 falls.
    CachedBitmap scale;
    scale.SetPath((folder + "stari_01.pic").c_str());
    ASSERT_EQ(scale.Load(), kMediaOk);
    MemoryCanvas canvas(62, 210);
    EXPECT_EQ(scale.Draw(CDC::FromHandle(canvas.dc), 0, 0, 62, 210, 0, 0), kMediaOk);
    const COLORREF tick = canvas.px(2, int(MagnitudeMarkY(0))), beside = canvas.px(30, int(MagnitudeMarkY(0)));
    EXPECT_LT(GetRValue(tick) + GetGValue(tick), GetRValue(beside) + GetGValue(beside) - 60);
    CachedBitmap none;
    EXPECT_EQ(none.Draw(CDC::FromHandle(canvas.dc), 0, 0, 1, 1, 0, 0), kMediaNotLoaded);
}

}  // namespace
