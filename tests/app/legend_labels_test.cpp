// The printed chart's key of stellar magnitudes read back from the page: File, Print to a
// PDF file, the key rendered by poppler's pdftoppm (the pages are pictures, with no text
// to extract), its discs and the ink of its labels found column by column. Skipped when
// the star catalogue is not built or pdftoppm is missing.
#include "document/command.h"
#include "framework/displaysettings.h"
#include "legend/legenditems.h"
#include "legend/printlegend.h"
#include "platform/doc_print.h"
#include "tests/support/ppm_file.h"
#include "tests/support/run_command.h"
#include "view_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using viewtest::FilterStatement;

namespace {

fs::path Scratch(const std::string& name)
{
    const fs::path dir = fs::path(NX_BUILD_DIR) / "tests" / "legendlabels";
    fs::create_directories(dir);
    return dir / name;
}

std::string g_pdf;
int g_dpi = 100;

int AnswerPrintDialog(CPrintDialog* dialog)
{
    dialog->NXSetOutputFile(g_pdf.c_str());
    dialog->NXSetResolution(g_dpi);
    return IDOK;
}

// A part of the first page of a PDF at `dpi` (left, top, width, height in pixels).
struct Picture {
    int w = 0, h = 0;
    std::vector<bool> ink;  // dark pixels
    bool Ink(int x, int y) const { return ink[size_t(y) * w + x]; }
};

bool ReadPart(const fs::path& pdf, int dpi, int left, int top, int width, int height, Picture& out)
{
    const fs::path ppm = ppmfile::RenderFirstPage(pdf, Scratch(pdf.stem().string()), dpi,
                                                  " -x " + std::to_string(left) + " -y " + std::to_string(top) +
                                                      " -W " + std::to_string(width) + " -H " + std::to_string(height));
    std::vector<unsigned char> raw;
    if (!ppmfile::ReadRgb(ppm, 4000, out.w, out.h, raw))
        return false;
    out.ink.resize(size_t(out.w) * out.h);
    for (size_t i = 0; i < out.ink.size(); ++i)
        out.ink[i] = raw[3 * i] + raw[3 * i + 1] + raw[3 * i + 2] < 450;
    return true;
}

// Whether each column of rows y0..y1 holds ink.
std::vector<bool> InkedColumns(const Picture& p, int y0, int y1)
{
    std::vector<bool> out(size_t(p.w), false);
    for (int x = 0; x < p.w; ++x)
        for (int y = std::max(0, y0); y < std::min(p.h, y1) && !out[size_t(x)]; ++y)
            out[size_t(x)] = p.Ink(x, y);
    return out;
}

class LegendLabels : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        StartForPrintedPages("nx_legendlabels_");
        if (IsSkipped())
            return;
        FillScreenAndSetTime(2451544.5);
        oldHook = NXSetPrintDialogHook(AnswerPrintDialog);
    }
    void TearDown() override
    {
        NXSetPrintDialogHook(oldHook);
        DataTreeFixture::TearDown();
        fs::remove_all(fs::path(NX_BUILD_DIR) / "tests" / "legendlabels");
    }
    NXPrintDialogHook oldHook = nullptr;
};

}  // namespace

TEST_F(LegendLabels, EveryMagnitudeDiscHasItsOwnLabelWithClearPaperBetweenLabels)
{
    const struct {
        int bright, faint;  // the stars' limits, tenths of a magnitude above -2
        const char* zoom;   // a deep field shows the fainter stars
    } cases[] = {
        {0, 80, "1.0"},    // from -2.0: "-1.9--1.0" beside "-0.9-0.0"
        {15, 100, "1.0"},  // from -0.5
        {60, 140, "10"},   // to 12.0: "10.1-11.0"
    };
    const int dpi = g_dpi = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE("limits " + std::to_string(c.bright) + " to " + std::to_string(c.faint));
        SetAbsoluteMode(1);
        ExecuteString(doc, (std::string("SET ZOOM VALUE ") + c.zoom + ";").c_str());
        DocumentState fresh;
        fresh.InitNewDocument();
        DisplaySettings wanted = viewtest::EveryLayerOff(fresh.m_display);
        wanted.m_starCatalogue = 14;
        wanted.m_magnitudeLinkedToZoom = 0;
        wanted.m_starsOn = 1;
        wanted.m_starBrightLimit = uint8_t(c.bright);
        wanted.m_starFaintLimit = uint8_t(c.faint);
        ExecuteString(doc, FilterStatement(doc->GetDisplaySettings(), wanted).c_str());
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        const fs::path pdf = Scratch("key" + std::to_string(c.bright) + ".pdf");
        fs::remove(pdf);
        g_pdf = pdf.string();
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
        ASSERT_TRUE(fs::exists(pdf));

        const auto* key = dynamic_cast<const PrintScale*>(doc->GetPrintLegend()->FindItem(15));
        ASSERT_NE(key, nullptr);
        // The portrait legend's 3980 units fill the 200 mm printable width that starts
        // 5 mm from the paper's edge.
        const double perUnit = 200.0 / 3980.0 / 25.4 * dpi;
        auto px = [&](int logical) { return int(5.0 / 25.4 * dpi + logical * perUnit); };
        const RECT k = key->Rect();
        const int left = px(k.left) + 3, top = px(k.top);
        Picture p;
        ASSERT_TRUE(ReadPart(pdf, dpi, left, top, px(k.right) - 3 - left, px(k.bottom) - top, p));
        // The discs lie between the caption band and the label line (the key's lowest
        // quarter); the labels below it.
        const int labelLine = px(k.top + 3 * (k.bottom - k.top) / 4) - top;
        std::vector<int> discs;
        const std::vector<bool> discInk = InkedColumns(p, px(k.top + 75) - top, labelLine - 1);
        for (int x = 0, from = -1; x <= p.w; ++x) {
            const bool ink = x < p.w && discInk[size_t(x)];
            if (ink && from < 0)
                from = x;
            if (!ink && from >= 0) {
                discs.push_back((from + x - 1) / 2);
                from = -1;
            }
        }
        ASSERT_EQ(int(discs.size()), key->Count()) << "the key's discs";
        const std::vector<bool> labelInk = InkedColumns(p, labelLine, p.h - 2);
        auto inkNear = [&](int x, int reach) {
            for (int i = std::max(0, x - reach); i <= std::min(p.w - 1, x + reach); ++i)
                if (labelInk[size_t(i)])
                    return true;
            return false;
        };
        // Each disc has ink under it: its label, centred on it (a label's inner gaps are
        // narrower than a quarter of the text height either way).
        const int quarter = std::max(1, int(46 * perUnit / 4));
        for (size_t d = 0; d < discs.size(); ++d)
            EXPECT_TRUE(inkNear(discs[d], quarter)) << "no label under disc " << d + 1;
        // Between two discs' labels lies clear paper: halfway between the discs, a blank
        // run a third of the text height wide at least (inside a label the blanks are
        // narrower).
        const int clear = int(46 * perUnit / 3);
        for (size_t d = 1; d < discs.size(); ++d) {
            const int mid = (discs[d - 1] + discs[d]) / 2;
            int a = mid, b = mid;
            while (a > discs[d - 1] && !labelInk[size_t(a)])
                --a;
            while (b < discs[d] && !labelInk[size_t(b)])
                ++b;
            EXPECT_GE(b - a - 1, clear) << "the labels of discs " << d << " and " << d + 1 << " run together";
        }
    }
}
