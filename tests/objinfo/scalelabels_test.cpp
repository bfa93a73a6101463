// The scale labels of the star window's COLOR & LUMINOSITY page stand at the values its
// pictures show: the magnitude labels beside the magnitude columns, the absolute
// magnitudes beside the HR diagram and the spectral classes under it.
#include "document/dialogbases.h"
#include "objinfo/markpictures.h"
#include "objinfo/objectinfo.h"
#include "sky/sky.h"
#include "sky/stars.h"
#include "tests/objinfo/infowindow_fixture.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class ScaleLabels : public infotest::InfoWindowFixture {
protected:
    ScaleLabels() : InfoWindowFixture("nx_scalelabels_") {}
};

std::string Text(const CRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

CRect RectIn(CWnd* page, HWND c)
{
    CRect r;
    ::GetWindowRect(c, &r);
    page->ScreenToClient(&r);
    return r;
}

// The page's picture windows, top-left first.
std::vector<CRect> Pictures(CWnd* page)
{
    std::vector<CRect> found;
    for (HWND c = ::GetWindow(page->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (dynamic_cast<CMarkPicture*>(CWnd::FromHandlePermanent(c)))
            found.push_back(RectIn(page, c));
    return found;
}

}  // namespace

TEST_F(ScaleLabels, TheStarColourPageLabelsStandAtThePicturesValues)
{
    const int32_t sirius = BrightestStarNear(101.287, -16.716);
    ASSERT_GE(sirius, 0) << "no star catalogue in the data tree";
    CWnd* page = UnfoldedPage(("LOAD DIALOG INFO 2 " + std::to_string(sirius) + ";").c_str(), 1);
    ASSERT_NE(page, nullptr);
    const std::vector<CRect> pictures = Pictures(page);
    ASSERT_EQ(pictures.size(), 3u);
    // The picture places take their pictures' pixel sizes at the page's base units (the
    // magnitude columns 62 x 210, the HR diagram 181 x 209), and each picture window
    // stands in its place less 2 pixels on every side.
    auto* scaled = dynamic_cast<CScaledPropertyPage*>(page);
    ASSERT_NE(scaled, nullptr);
    const struct {
        int id, width, height;
    } places[] = {{1560, 62, 210}, {1561, 62, 210}, {1562, 181, 209}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "place " << places[i].id);
        const CRect place = RectIn(page, page->GetDlgItem(places[i].id)->m_hWnd);
        EXPECT_EQ(place.Width(), places[i].width * scaled->m_baseUnitX / scaled->m_designUnitX);
        EXPECT_EQ(place.Height(), places[i].height * scaled->m_baseUnitY / scaled->m_designUnitY);
        CRect inner = place;
        inner.DeflateRect(2, 2);
        EXPECT_EQ(Text(pictures[i]), Text(inner)) << "the picture window against its place";
    }
    // The diagram's group box keeps its place from the template (197, -1, 193 x 188 dialog
    // units, 2 pixels each at the design's base units) while the diagram and its scales
    // inside it are fitted to the picture; they stay inside it.
    const HWND boxWnd = page->GetDlgItem(1537) ? page->GetDlgItem(1537)->m_hWnd : nullptr;
    ASSERT_NE(boxWnd, nullptr) << "no group box round the diagram";
    const CRect box = RectIn(page, boxWnd);
    EXPECT_EQ(Text(box), Text(CRect(394, -2, 394 + 386, -2 + 376)));
    for (int id = 1562; id <= 1640; ++id)
        if (id == 1562 || id >= 1612)
            if (CWnd* c = page->GetDlgItem(id)) {
                const CRect r = RectIn(page, c->m_hWnd);
                EXPECT_TRUE(r.left > box.left && r.right < box.right && r.top > box.top && r.bottom < box.bottom)
                    << "control " << id << " at " << Text(r) << " outside the diagram's box " << Text(box);
            }
    const CRect& apparent = pictures[0];
    const CRect& hr = pictures[2];
    // A label's text stands in the top 13 pixels of its place: its middle is 6 below the top.
    auto middleY = [page](int id) { return RectIn(page, page->GetDlgItem(id)->m_hWnd).top + 6; };
    struct Case {
        const char* scale;
        int id;
        int at;       // where the picture puts the label's value (page pixels)
        int labelAt;  // where the label stands
    };
    std::vector<Case> cases;
    for (int i = 0; i <= 10; ++i)   // -25 ... +25
        cases.push_back({"magnitude", 1601 + i, apparent.top + int(MagnitudeMarkY(-25 + 5 * i)), middleY(1601 + i)});
    for (int i = 0; i <= 6; ++i)    // absolute magnitude -8 ... +16
        cases.push_back({"absolute magnitude", 1617 + i, hr.top + (4 * i) * 209 / 24, middleY(1617 + i)});
    for (int i = 0; i <= 6; ++i)    // O0 ... M0: the label stands centred under its class
        cases.push_back({"spectral class", 1633 + i, hr.left + SpectralMarkX(10 * i + 10),
                         RectIn(page, page->GetDlgItem(1633 + i)->m_hWnd).CenterPoint().x});
    for (const Case& c : cases)
        EXPECT_LE(std::abs(c.labelAt - c.at), 4) << c.scale << " label " << c.id << " at " << c.labelAt
                                                 << ", its value at " << c.at;
}
