// The picture windows of the information pages (magnitude scales, HR diagrams, spectral
// scales, each with the object's red marks) on a virtual X server: every page of a window
// of each kind is shown, and each picture window's rectangle, read back from the server
// after the window painted itself, holds what the picture window draws (its scale
// picture and its marks), not the page's background.
#include "objinfo/deepsky/deepskyinfo.h"
#include "objinfo/markpictures.h"
#include "objinfo/objectinfo.h"
#include "objinfo/stars/starpages.h"
#include "platform/gui_internal.h"
#include "sky/deepsky_catalogue.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "sky/stars.h"
#include "tests/objinfo/infowindow_fixture.h"
#include "tests/screenshot/xvfb_session.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace nxshot;

namespace {

constexpr uint32_t kRed = 0xFF0000;

class InfoPictures : public infotest::InfoWindowFixture {
protected:
    InfoPictures() : InfoWindowFixture("nx_infopictures_") {}
    void SetUp() override
    {
        if (FindOnPath("Xvfb").empty())
            GTEST_SKIP() << "no Xvfb on this machine";
        // This process is the server's client: the toolkit starts with the program's first window.
        std::string error;
        number = ProcessServer(&error);
        ASSERT_FALSE(number.empty()) << error;
        x = std::make_unique<nxshot::Display>(":" + number);
        ASSERT_TRUE(x->Ok());
        // The logo and the start screen, shown at the first start on a screen, are closed
        // as they come, as a user closes them.
        NXEnsureApplication();
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            const HWND active = ::GetActiveWindow();
            if (active && dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(active)))
                ::PostMessage(active, WM_COMMAND, IDCANCEL, 0);
        });
        closer.start(100);
        InfoWindowFixture::SetUp();
    }
    void TearDown() override
    {
        InfoWindowFixture::TearDown();
        x.reset();
    }


    // The window as the server shows it, once two captures in a row agree inside the given
    // rectangles (elsewhere a window may move: the 3-D views turn, a caret blinks).
    Picture Shot(CWnd* wnd, const std::vector<CRect>& areas)
    {
        NXWindowHandle* w = NXWin(wnd->GetSafeHwnd());
        if (!w || !w->widget)
            return {};
        const xcb_window_t window = xcb_window_t(w->widget->winId());
        auto same = [&areas](const Picture& a, const Picture& b) {
            if (a.pixels.empty() || a.width != b.width || a.height != b.height)
                return false;
            for (const CRect& r : areas)
                for (int y = std::max(0, int(r.top)); y < std::min(a.height, int(r.bottom)); ++y)
                    for (int x = std::max(0, int(r.left)); x < std::min(a.width, int(r.right)); ++x)
                        if (a.pixels[size_t(y) * size_t(a.width) + size_t(x)] !=
                            b.pixels[size_t(y) * size_t(b.width) + size_t(x)])
                            return false;
            return true;
        };
        Picture shot, last;
        for (int tries = 0; tries < 20; ++tries) {
            NXPumpMessages(150);
            shot = x->Capture(window, w->widget->width(), w->widget->height());
            if (same(shot, last))
                break;
            last = shot;
        }
        return shot;
    }

    std::string number;
    std::unique_ptr<nxshot::Display> x;
};

// What a picture window draws over the part of its rectangle that its picture covers,
// drawn by the window's own painting code into memory: the comparison's reference.
std::vector<uint32_t> Drawn(CMarkPicture* picture, const CRect& client, int w, int h)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    CClientDC screen(nullptr);
    bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    CBitmap* old = mem.SelectObject(&bitmap);
    picture->Paint(&mem, client);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = mem.GetPixel(x, y);
            pixels[size_t(y) * size_t(w) + size_t(x)] =
                (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        }
    mem.SelectObject(old);
    return pixels;
}

struct PictureCount {
    int pictures = 0;   // picture windows over all pages
    int marked = 0;     // of them showing a red mark (expected: at least so many)
};

// Pictures that a page draws itself into the places of its controls: the page's number
// and the places' ids.
struct PagePictures {
    int page = -1;
    std::vector<int> places;
};

}  // namespace

TEST_F(InfoPictures, EveryPictureWindowOfEveryPageShowsItsPictureAndMarks)
{
    const struct {
        const char* kind;
        std::string statement;
        PictureCount expected;
        PagePictures drawn = {};
    } windows[] = {
        // Apparent and absolute magnitude columns and the HR diagram, all marked.
        {"star (Sirius)", SiriusWindow(), {3, 3}},
        // Total magnitude, brightest star's magnitude, spectral scale of the hottest star.
        {"open cluster (M 45)", MessierWindow(45), {3, 1}},
        {"globular cluster (M 13)", MessierWindow(13), {2, 1}},
        // TYPE & VISIBILITY: the total magnitude.
        {"galaxy (M 31)", MessierWindow(31), {1, 1}},
        {"planetary nebula", DeepSkyWindowOfClass(kDdPlanetary), {3, 1}},
        {"bright nebula", DeepSkyWindowOfClass(kDdBrightNebula), {0, 0}},
        {"dark nebula", DeepSkyWindowOfClass(kDdDarkNebula), {0, 0}},
        {"radio source", DeepSkyWindowOfClass(kDdRadioSource), {1, 1}},
        {"quasar", DeepSkyWindowOfClass(kDdQuasar), {1, 1}},
        {"X-ray source", DeepSkyWindowOfClass(kDdXRaySource), {1, 1}},
        // Their pages draw their pictures themselves.
        // COLOR & LUMINOSITY: the two magnitude columns and the diagram, in black frames.
        {"Sun", "LOAD DIALOG INFO 6 10;", {0, 0}, {1, {1560, 1561, 1562}}},
        {"Moon", "LOAD DIALOG INFO 6 9;", {0, 0}},
        {"planet (Jupiter)", "LOAD DIALOG INFO 6 4;", {0, 0}},
        {"asteroid", "LOAD DIALOG INFO 4 0;", {0, 0}},
        {"comet", "LOAD DIALOG INFO 3 0;", {0, 0}},
    };
    for (const auto& wcase : windows) {
        SCOPED_TRACE(wcase.kind);
        ASSERT_EQ(wcase.statement.find(" -1;"), std::string::npos) << "no such object in the catalogue";
        CObjectInfoDialog* dialog = Unfold(wcase.statement.c_str());
        ASSERT_NE(dialog, nullptr);
        CPropertySheet* sheet = dialog->m_pSheet;
        ASSERT_NE(sheet, nullptr);
        PictureCount seen;
        for (int p = 0; p < sheet->GetPageCount(); ++p) {
            sheet->SetActivePage(p);
            CWnd* page = sheet->GetActivePage();
            ASSERT_NE(page, nullptr);
            SCOPED_TRACE(testing::Message() << "page " << p);
            // The page's picture windows and their places in the window.
            std::vector<CMarkPicture*> pictures;
            std::vector<CRect> places;
            for (HWND c = ::GetWindow(page->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
                auto* picture = dynamic_cast<CMarkPicture*>(CWnd::FromHandlePermanent(c));
                if (!picture || !::IsWindowVisible(c))
                    continue;
                CRect place;
                ::GetClientRect(c, &place);
                ::MapWindowPoints(c, dialog->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
                pictures.push_back(picture);
                places.push_back(place);
            }
            // The places the page draws its own pictures into, inside their frames.
            std::vector<CRect> drawnPlaces, drawnFrames;
            if (p == wcase.drawn.page)
                for (int id : wcase.drawn.places) {
                    const HWND c = ::GetDlgItem(page->m_hWnd, id);
                    ASSERT_NE(c, nullptr) << "no place " << id;
                    CRect place;
                    ::GetWindowRect(c, &place);
                    ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
                    drawnFrames.push_back(place);
                    place.DeflateRect(3, 3);
                    drawnPlaces.push_back(place);
                }
            std::vector<CRect> watched = places;
            watched.insert(watched.end(), drawnFrames.begin(), drawnFrames.end());
            const Picture shot = Shot(dialog, watched);
            ASSERT_FALSE(shot.pixels.empty()) << "no picture of the window";
            // A picture shows many colours; a frame covering it, one.
            for (size_t i = 0; i < drawnPlaces.size(); ++i) {
                const CRect& r = drawnPlaces[i];
                ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= shot.width && r.bottom <= shot.height);
                std::set<uint32_t> colours;
                for (int y = r.top; y < r.bottom; ++y)
                    for (int xx = r.left; xx < r.right; ++xx)
                        colours.insert(shot.pixels[size_t(y) * size_t(shot.width) + size_t(xx)]);
                EXPECT_GT(colours.size(), 16u) << "the page's picture in place " << wcase.drawn.places[i]
                                               << " does not show";
                // Round it, the place's 3 pixels are its black frame with the sunken edge
                // drawn over it: no pixel of the page's ground shows through.
                auto rgb = [](COLORREF c) {
                    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
                };
                const std::set<uint32_t> frameColours = {0, rgb(GetSysColor(COLOR_BTNHIGHLIGHT)),
                                                         rgb(GetSysColor(COLOR_BTNSHADOW))};
                const CRect& f = drawnFrames[i];
                int other = 0;
                for (int y = f.top; y < f.bottom; ++y)
                    for (int xx = f.left; xx < f.right; ++xx)
                        if (!r.PtInRect(CPoint(xx, y)))
                            other += !frameColours.count(shot.pixels[size_t(y) * size_t(shot.width) + size_t(xx)]);
                EXPECT_EQ(other, 0) << "pixels of the frame round place " << wcase.drawn.places[i]
                                    << " are neither black nor its sunken edge";
            }
            for (size_t i = 0; i < pictures.size(); ++i) {
                CMarkPicture* picture = pictures[i];
                const HWND c = picture->m_hWnd;
                ++seen.pictures;
                CRect client;
                ::GetClientRect(c, &client);
                const POINT at{places[i].left, places[i].top};
                // The part of the rectangle the scale picture covers.
                const int w = std::min(client.Width(), picture->m_pPicture->GetWidth());
                const int h = std::min(client.Height(), picture->m_pPicture->GetHeight());
                ASSERT_GT(w, 0) << "picture not loaded";
                ASSERT_GT(h, 0) << "picture not loaded";
                ASSERT_LE(at.x + w, shot.width);
                ASSERT_LE(at.y + h, shot.height);
                const std::vector<uint32_t> drawn = Drawn(picture, client, w, h);
                int differ = 0, red = 0, drawnRed = 0;
                for (int y = 0; y < h; ++y)
                    for (int xx = 0; xx < w; ++xx) {
                        const uint32_t on = shot.pixels[size_t(at.y + y) * size_t(shot.width) + size_t(at.x + xx)];
                        const uint32_t want = drawn[size_t(y) * size_t(w) + size_t(xx)];
                        differ += on != want;
                        red += on == kRed;
                        drawnRed += want == kRed;
                    }
                EXPECT_EQ(differ, 0) << "of " << w * h << " pixels of the picture window at (" << at.x << ", "
                                     << at.y << ") differ from what it draws";
                EXPECT_EQ(red, drawnRed);
                seen.marked += red > 0;
            }
        }
        EXPECT_EQ(seen.pictures, wcase.expected.pictures);
        EXPECT_GE(seen.marked, wcase.expected.marked);
        dialog->SaveStateAndClose();
        NXPumpMessages(10);
    }
}

// The STRUCTURE page of a double star: under each diagram the scale bar's value stands in
// its own box, dark text on the page's light ground, legible over the black diagram's
// fill and the bar's line.
TEST_F(InfoPictures, TheStructureDiagramsScaleValuesReadDarkOnLight)
{
    const std::string sirius = SiriusWindow();
    ASSERT_EQ(sirius.find(" -1;"), std::string::npos) << "no star catalogue in the data tree";
    CObjectInfoDialog* dialog = Unfold(sirius.c_str());
    ASSERT_NE(dialog, nullptr);
    CPropertySheet* sheet = dialog->m_pSheet;
    ASSERT_NE(sheet, nullptr);
    CStarStructurePage* structure = nullptr;
    for (int p = 0; p < sheet->GetPageCount() && !structure; ++p) {
        sheet->SetActivePage(p);
        structure = dynamic_cast<CStarStructurePage*>(sheet->GetActivePage());
    }
    ASSERT_NE(structure, nullptr) << "Sirius has no STRUCTURE page";
    char value[32];
    std::snprintf(value, sizeof value, "%.1f\"", structure->m_scale);
    CSize extent;
    {
        CClientDC measure(structure);
        CFont* old = measure.SelectObject(structure->m_fonts[0]);
        extent = measure.GetTextExtent(value);
        measure.SelectObject(old);
    }
    ASSERT_GT(extent.cx, 0);
    ASSERT_GT(extent.cy, 0);
    // The value's box under each diagram (the earlier year on the left, this year on the right).
    std::vector<CRect> boxes;
    for (int frame : {2083, 2084}) {
        const HWND c = ::GetDlgItem(structure->m_hWnd, frame);
        ASSERT_NE(c, nullptr) << "no diagram " << frame;
        CRect r;
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        const int left = (r.left + r.right) / 2 - 10, top = r.bottom + 10;
        boxes.emplace_back(left, top, left + extent.cx, top + extent.cy);
    }
    const Picture shot = Shot(dialog, boxes);
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the window";
    for (size_t i = 0; i < boxes.size(); ++i) {
        const CRect& b = boxes[i];
        SCOPED_TRACE(testing::Message() << "diagram " << i << ", value " << value);
        ASSERT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= shot.width && b.bottom <= shot.height);
        int dark = 0, light = 0;
        for (int y = b.top; y < b.bottom; ++y)
            for (int xx = b.left; xx < b.right; ++xx) {
                const uint32_t c = shot.pixels[size_t(y) * size_t(shot.width) + size_t(xx)];
                const int luma = (299 * int((c >> 16) & 255) + 587 * int((c >> 8) & 255) + 114 * int(c & 255)) / 1000;
                dark += luma < 80;
                light += luma > 170;
            }
        const int all = b.Width() * b.Height();
        EXPECT_GT(light, all / 2) << "the value's box is not light: " << light << " of " << all << " pixels";
        EXPECT_GT(dark, all / 20) << "no text in the value's box: " << dark << " dark of " << all << " pixels";
    }
    dialog->SaveStateAndClose();
    NXPumpMessages(10);
}

// The upright captions beside an HR diagram ("(relative Sun)" and the "Luminosity" link),
// written upwards from their places' bottom, end inside their places: the places' top
// rows hold none of their ink, read back from the window's paint.
TEST_F(InfoPictures, TheDiagramsUprightCaptionsEndInsideTheirPlaces)
{
    const struct {
        const char* kind;
        std::string statement;
    } windows[] = {
        {"open cluster (M 45)", MessierWindow(45)},
        {"planetary nebula (M 57)", MessierWindow(57)},
        {"star (Sirius)", SiriusWindow()},
        {"Sun", "LOAD DIALOG INFO 6 10;"},
    };
    // Ink: the caption's black (1640) or the link's blue (1600), not the page's grey ground.
    auto ink = [](int id, uint32_t c) {
        const int r = int((c >> 16) & 255), g = int((c >> 8) & 255), b = int(c & 255);
        return id == 1600 ? b - std::max(r, g) > 60 : (r + g + b) / 3 < 100;
    };
    for (const auto& wcase : windows) {
        SCOPED_TRACE(wcase.kind);
        ASSERT_EQ(wcase.statement.find(" -1;"), std::string::npos) << "no such object in the catalogue";
        CObjectInfoDialog* dialog = Unfold(wcase.statement.c_str());
        ASSERT_NE(dialog, nullptr);
        CPropertySheet* sheet = dialog->m_pSheet;
        ASSERT_NE(sheet, nullptr);
        int captions = 0;
        for (int p = 0; p < sheet->GetPageCount(); ++p) {
            sheet->SetActivePage(p);
            CWnd* page = sheet->GetActivePage();
            ASSERT_NE(page, nullptr);
            if (!::GetDlgItem(page->m_hWnd, 1562))
                continue;
            std::vector<std::pair<int, CRect>> places;
            for (int id : {1640, 1600})
                if (const HWND c = ::GetDlgItem(page->m_hWnd, id)) {
                    CRect r;
                    ::GetWindowRect(c, &r);
                    ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
                    places.emplace_back(id, r);
                }
            if (places.empty())
                continue;
            std::vector<CRect> areas;
            for (const auto& [id, r] : places)
                areas.push_back(r);
            const Picture shot = Shot(dialog, areas);
            ASSERT_FALSE(shot.pixels.empty()) << "no picture of the window";
            for (const auto& [id, r] : places) {
                SCOPED_TRACE(testing::Message() << "page " << p << ", place " << id);
                ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= shot.width && r.bottom <= shot.height);
                int top = -1;
                for (int y = r.top; y < r.bottom && top < 0; ++y)
                    for (int xx = r.left; xx < r.right; ++xx)
                        if (ink(id, shot.pixels[size_t(y) * size_t(shot.width) + size_t(xx)])) {
                            top = y;
                            break;
                        }
                ASSERT_GE(top, 0) << "no caption in the place";
                EXPECT_GE(top, r.top + 2) << "the caption runs on past its place's top (" << r.top << "), its ink from " << top << ", the place " << r.Width() << " x " << r.Height();
                ++captions;
            }
        }
        EXPECT_GT(captions, 0) << "no upright caption beside a diagram";
        dialog->SaveStateAndClose();
        NXPumpMessages(10);
    }
}
