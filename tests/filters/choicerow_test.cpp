// The row of the Asteroids and Comets pages that says how the bodies are drawn and
// labelled: the Show field, the Labels check and the Labels field, each field showing every
// one of its items whole, clear of its arrow, and none of them over another.
#include "filters/asteroidspage.h"
#include "panels/controls.h"
#include "tests/filters/filterbox_fixture.h"

#include <gtest/gtest.h>
#include <string>

using namespace filtertest;

namespace {

using ChoiceRow = FilterBoxFixture;

CRect RectIn(CWnd& page, CWnd* w)
{
    CRect r(0, 0, 0, 0);
    if (w) {
        w->GetWindowRect(&r);
        page.ScreenToClient(&r);
    }
    return r;
}

// Each item of the field, shown in turn: the text ends before the arrow begins, measured
// in the font the field draws with.
void ExpectItemsClearOfTheArrow(CMenuChoiceField* field, CFont* font)
{
    ASSERT_NE(field, nullptr);
    CRect r;
    field->GetClientRect(&r);
    const int current = field->GetCurrentItem();
    CClientDC dc(field);
    CFont* old = dc.SelectObject(font);
    int items = 0;
    for (;; ++items) {
        field->SetCurrentItem(items);
        CString text;
        field->GetWindowText(text);
        if (text.IsEmpty())
            break;
        EXPECT_LT(CDropDownField::TextLeft() + dc.GetTextExtent(text, text.GetLength()).cx,
                  CDropDownField::ArrowLeft(r.Width()))
            << text << " in a field " << r.Width() << " wide";
    }
    dc.SelectObject(old);
    field->SetCurrentItem(current);
    EXPECT_GE(items, 2);
}

void ExpectTheRow(CFiltersSheet& s, CSmallBodyFilterPage& p, int rightColumn)
{
    ExpectItemsClearOfTheArrow(p.GetLabelField(), s.GetSmallFont());
    ExpectItemsClearOfTheArrow(p.GetShowField(), s.GetSmallFont());
    const CRect show = RectIn(p, p.GetShowField()), check = RectIn(p, p.GetDlgItem(CSmallBodyFilterPage::kLabels)),
                label = RectIn(p, p.GetLabelField()), right = RectIn(p, p.GetDlgItem(rightColumn));
    // Left to right, side by side, the Labels field short of the page's right column.
    EXPECT_EQ(show.top, label.top);
    EXPECT_LT(show.right, check.left);
    EXPECT_LE(check.right, label.left);
    EXPECT_LT(label.right, right.left);
}

}  // namespace

TEST_F(ChoiceRow, EachFieldShowsItsItemsClearOfItsArrowAndNoneLiesOverAnother)
{
    const struct {
        CSmallBodyFilterPage::Kind kind;
        int rightColumn;   // the group box of the selected body
    } pages[] = {{CSmallBodyFilterPage::Asteroid, 1892}, {CSmallBodyFilterPage::Comet, 1836}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.kind);
        EXPECT_TRUE(OpenPage<CSmallBodyFilterPage>(CSmallBodyFilterPage::PageIndex(page.kind),
                                                   [&](CFiltersSheet& s, CSmallBodyFilterPage& p) {
                                                       ExpectTheRow(s, p, page.rightColumn);
                                                   }));
    }
}
