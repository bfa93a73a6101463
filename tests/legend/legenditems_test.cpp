// The printed legend's items: number routines, the magnitude classes, label spans,
// colour segments, symbol lists and the picture reader.
#include "legend/legenditems.h"
#include "tests/legend/canvas_fixture.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

TEST(LegendNumbers, AppendFloorAndRound)
{
    const struct {
        double v;
        const char* text;
    } numbers[] = {{8.0, "8.0"}, {-0.4, "-0.4"}, {7.5, "7.5"}, {0.0, "0.0"}, {10.0, "10.0"}, {-2.0, "-2.0"}};
    for (const auto& c : numbers) {
        std::string s = "x";
        AppendNumber(c.v, s);
        EXPECT_EQ(s, std::string("x") + c.text) << c.v;
    }
    const struct {
        double x, half;
    } floors[] = {{1.3, 1.0}, {-0.4, -0.5}, {-0.5, -1.0}, {-1.5, -2.0}, {7.5, 7.5}, {0.0, 0.0}};
    for (const auto& c : floors)
        EXPECT_DOUBLE_EQ(FloorToHalf(c.x), c.half) << c.x;
    EXPECT_EQ(RoundHalfAway(2.5, 0.5), 3);
    EXPECT_EQ(RoundHalfAway(2.4, 0.5), 2);
    EXPECT_EQ(RoundHalfAway(-2.5, 0.5), -3);
    EXPECT_EQ(RoundHalfAway(-0.1125, 0.5), 0);
    EXPECT_EQ(RoundHalfAway(1e300, 0.5), 1000000000);  // saturates, no overflow
}

TEST(LegendNumbers, LabelSpansRefuseOnlyEndsStrictlyInside)
{
    PrintLabelSpans spans;
    EXPECT_EQ(spans.Reserve(0, 15), 1);
    EXPECT_EQ(spans.Reserve(10, 20), 0);  // 10 lies inside (0, 15)
    EXPECT_EQ(spans.Reserve(15, 30), 1);  // touching ends do not overlap
    EXPECT_EQ(spans.Reserve(0, 15), 1);   // an equal span is drawn again
    EXPECT_EQ(spans.Reserve(-5, 5), 0);
    EXPECT_EQ(spans.Size(), 3u);
    spans.Clear();
    EXPECT_EQ(spans.Reserve(10, 20), 1);
}

TEST(MagnitudeScale, ClassesStepAndLabels)
{
    const PrintItemDescriptor d{15, 70, 1, 46, RGB(0x33, 0x33, 0x66), 1};
    PrintMagnitudeScale scale(d, "Stellar magnitudes", 76, 8, -0.4, 8.0);
    EXPECT_EQ(scale.Count(), 10);
    EXPECT_DOUBLE_EQ(scale.Step(), 1.0);
    EXPECT_DOUBLE_EQ(scale.LastLimit(), 7.5);
    const char* expected[] = {">-0.5",   "-0.4-0.5", "0.6-1.5", "1.6-2.5", "2.6-3.5",
                              "3.6-4.5", "4.6-5.5",  "5.6-6.5", "6.6-7.5", "<7.5"};
    for (int i = 0; i < 10; ++i) {
        std::string label;
        scale.FormatScaleLabel(i + 1, label);
        EXPECT_EQ(label, expected[i]) << i;
    }
    scale.SetRange(-1.5, 14.0);  // 15.5 magnitudes need steps of 2
    EXPECT_DOUBLE_EQ(scale.Step(), 2.0);
    EXPECT_EQ(scale.Count(), 9);
    scale.SetRange(3.0, 3.0);  // an empty range still has its three classes
    EXPECT_EQ(scale.Count(), 3);
}

TEST(MagnitudeScale, NeighbouringLabelsThatWouldOverlapAreLeftOut)
{
    // A row so narrow that every label touches the one before: only every other is
    // written, each tested against the last one drawn.
    const PrintItemDescriptor d{15, 70, 1, 46, RGB(0x33, 0x33, 0x66), 1};
    PaperCanvas wide(1600, 300), narrow(400, 300);
    PrintMagnitudeScale a(d, "", 76, 8, -0.4, 8.0), b(d, "", 76, 8, -0.4, 8.0);
    a.SetRect(0, 0, 1490, 280);
    b.SetRect(0, 0, 300, 280);
    a.Draw(wide.dc, 1.0);
    b.Draw(narrow.dc, 1.0);
    auto labelInk = [](const PaperCanvas& p, int w) {
        int n = 0;
        for (int y = 215; y < 275; ++y)
            for (int x = 0; x < w; ++x)
                n += p.Black(x, y);
        return n;
    };
    EXPECT_GT(labelInk(wide, 1600), 2 * labelInk(narrow, 400));
    EXPECT_GT(labelInk(narrow, 400), 0);
}

TEST(LegendItems, ColourSegmentsGiveTheRemainderToTheLast)
{
    PaperCanvas paper(20, 4);
    const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    const RECT r{0, 0, 11, 4};
    DrawColourSegments(paper.dc, &r, colours, 3);  // 11 / 3 rounds to 4: 4, 4, 3
    // Read the colours back through a pixel.
    auto at = [&](int x) { return GetPixel(paper.dc->m_hDC, x, 1); };
    EXPECT_EQ(at(0), colours[0]);
    EXPECT_EQ(at(3), colours[0]);
    EXPECT_EQ(at(4), colours[1]);
    EXPECT_EQ(at(7), colours[1]);
    EXPECT_EQ(at(8), colours[2]);
    EXPECT_EQ(at(10), colours[2]);
    EXPECT_EQ(at(11), RGB(255, 255, 255));
}

TEST(LegendItems, SymbolListDrawsTheSymbolOnlyForIconRows)
{
    const PrintItemDescriptor d{18, 70, 1, 46, RGB(0x42, 0x42, 0x42), 1};
    PrintSymbolList list(d, "Star clusters");
    list.SetIconText("icon");
    list.AddEntry(50, 0, "Open:", "icon");
    list.AddEntry(51, 0, "Globular:", "hidden");
    list.AddEntry(52, 0, "With nebulosity:", "area");
    list.SetRect(0, 0, 794, 280);
    list.SetOrientation(1);
    PaperCanvas paper(800, 290);
    EXPECT_EQ(list.Draw(paper.dc, 1.0), 1);
    // The symbol column, row by row.
    RECT c;
    list.GetContentRect(&c);
    const int W = c.right - c.left;
    auto inkInRow = [&](int row) {
        const int H = c.bottom - c.top, gap = (H - 3 * 46) / 4;
        const int top = c.top + gap + row * (46 + gap);
        int n = 0;
        for (int y = std::max(0, top - 10); y < top + 56; ++y)
            for (int x = c.left + 8 * W / 10; x < c.right; ++x)
                n += paper.Black(x, y);
        return n;
    };
    EXPECT_GT(inkInRow(0), 20);
    EXPECT_EQ(inkInRow(1), 0);
    EXPECT_EQ(inkInRow(2), 0);
}

namespace {

// A small 8-bit picture file written by hand, with fields to break.
std::vector<uint8_t> Bitmap(int width, int height)
{
    const int stride = (width + 3) & ~3;
    const uint32_t table = 256 * 4, header = 14 + 40;
    const uint32_t size = header + table + uint32_t(stride * height);
    std::vector<uint8_t> f(size, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, size);
    put32(10, header + table);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    f[26] = 1;
    f[28] = 8;
    return f;
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const auto path = std::filesystem::temp_directory_path() / ("nx_legend_" + name + ".bmp");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

}  // namespace

TEST(LegendItems, PictureFileIsCheckedBeforeItIsDrawn)
{
    EXPECT_FALSE(ReadDibFile(WriteFile("good", Bitmap(16, 8)).c_str()).empty());
    auto notBM = Bitmap(16, 8);
    notBM[0] = 'X';
    auto negative = Bitmap(16, 8);
    negative[25] = 0xFF;  // height -> negative
    auto shortBits = Bitmap(16, 8);
    shortBits.resize(shortBits.size() - 1);
    auto badOffset = Bitmap(16, 8);
    badOffset[10] = 0;
    auto wideCount = Bitmap(16, 8);
    wideCount[46 + 1] = 0x02;  // 512 colours at 8 bits
    const std::vector<uint8_t> tiny = {'B', 'M', 0, 0};
    for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
             {"notbm", notBM}, {"negative", negative}, {"short", shortBits},
             {"offset", badOffset}, {"colours", wideCount}, {"tiny", tiny}})
        EXPECT_TRUE(ReadDibFile(WriteFile(name, bytes).c_str()).empty()) << name;
    EXPECT_TRUE(ReadDibFile("/nonexistent/prnicon.bmp").empty());

    // An item without its picture draws nothing and says so; the others still print.
    const PrintItemDescriptor d{10, 0, 1, 40, 0, 1};
    PrintBitmapItem missing(d, "/nonexistent/prnicon.bmp");
    PaperCanvas paper(100, 100);
    missing.SetRect(0, 0, 100, 100);
    EXPECT_EQ(missing.Draw(paper.dc, 1.0), 0);
    EXPECT_EQ(paper.InkCount(), 0);
}

// The legend's picture fills its box on the page whatever the page's scale, through the
// palette of its own colours; when the box is as many page units as the picture has
// pixels, a page drawn at twice the device's scale still shows it at twice the size.
TEST(LegendItems, ThePictureFillsItsBoxAtAnyPageScale)
{
    // 16 x 8 pixels of colour 0, which the table makes dark blue.
    std::vector<uint8_t> bytes = Bitmap(16, 8);
    bytes[54] = 0x80;   // blue of colour 0
    PrintBitmapItem item(PrintItemDescriptor{10, 0, 1, 40, 0, 1}, WriteFile("blue", bytes).c_str());
    ASSERT_TRUE(item.HasPicture());
    ASSERT_NE(item.GetPalette(), nullptr);
    PALETTEENTRY first{};
    ASSERT_EQ(::GetPaletteEntries(item.GetPalette(), 0, 1, &first), 1u);
    EXPECT_EQ(first.peBlue, 0x80);

    item.SetRect(0, 0, 100, 100);
    RECT c;
    item.GetContentRect(&c);
    const int frameX = 100 - (c.right - c.left), frameY = 100 - (c.bottom - c.top);
    item.SetRect(0, 0, 16 + frameX, 8 + frameY);
    item.GetContentRect(&c);
    ASSERT_EQ(c.right - c.left, 16);
    ASSERT_EQ(c.bottom - c.top, 8);
    for (int scale : {1, 2, 3}) {
        PaperCanvas paper(120, 120);
        paper.dc->SetMapMode(MM_ANISOTROPIC);
        paper.dc->SetWindowExt(100, 100);
        paper.dc->SetViewportExt(100 * scale, 100 * scale);
        EXPECT_EQ(item.Draw(paper.dc, 1.0), 1);
        paper.dc->SetMapMode(MM_TEXT);   // read back device pixels
        int blue = 0;
        for (int y = 0; y < paper.h; ++y)
            for (int x = 0; x < paper.w; ++x)
                blue += ::GetPixel(paper.dc->m_hDC, x, y) == RGB(0, 0, 0x80);
        EXPECT_EQ(blue, 16 * 8 * scale * scale) << "at " << scale << " device pixels a unit";
    }
}
