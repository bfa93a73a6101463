// The virtual list: rows asked from the source, the navigation keys, clicks on a partly
// visible row, the prefix search and the scroll bar.
#include "panels/virtuallist.h"
#include "tests/panels/panel_fixture.h"

#include <cstdio>
#include <cstring>

using namespace paneltest;

namespace {

// Rows "Row 0000" .. in order; a prefix finds the first row not before it.
class Rows : public VirtualListSource {
public:
    explicit Rows(int n) : m_n(n) {}
    int32_t GetCount() override { return m_n; }
    // Formats into a local array first, so the full length comes back even when the buffer is null
    // or too small; a short buffer gets a cut, terminated text.
    int32_t GetText(char* buffer, int32_t size, int32_t row) override
    {
        char text[32];
        // Four digits with leading zeros keep string order equal to row order, which the
        // comparison in FindPrefix needs; this holds up to row 9999.
        const int len = std::snprintf(text, sizeof text, "Row %04d", int(row));
        if (buffer && size > 0)
            std::snprintf(buffer, size_t(size), "%s", text);
        ++asked;
        return len;
    }
    // A row's data is its own number, so a caller can tell which row was asked; with less than 4
    // bytes of room nothing is written and the result is 0.
    int32_t GetItemData(void* out, int32_t size, int32_t row) override
    {
        if (size < 4)
            return 0;
        std::memcpy(out, &row, 4);
        return 1;
    }
    // Returns the row count, one past the last row, when every row sorts before the text. Each row
    // tried goes through GetText and so raises the asked counter too.
    int32_t FindPrefix(const char* text) override
    {
        for (int i = 0; i < m_n; ++i) {
            char t[32];
            GetText(t, sizeof t, i);
            if (std::strcmp(t, text) >= 0)
                return i;
        }
        return m_n;
    }
    int asked = 0;

private:
    int m_n;
};

class VirtualList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Make());
        ASSERT_TRUE(list.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 150, 40), &parent, 77));
        const int h = list.GetRowHeight();
        // The row height can be read only once the list exists, so the window is made first and
        // sized here.
        list.SetWindowPos(nullptr, 0, 0, 150, 10 * h + h / 2, SWP_NOMOVE | SWP_NOZORDER);   // ten rows and a half
        list.SendMessage(WM_SIZE, 0, MAKELPARAM(150, 10 * h + h / 2));
    }
    void TearDown() override { parent.DestroyWindow(); }
    // Pumps the queue first, as the notifications are posted, not sent. The parent's record is
    // never cleared, so the result is a running total for the test.
    size_t Posted(UINT code)
    {
        NXPumpMessages(5);
        size_t n = 0;
        for (const auto& c : parent.commands)
            n += c.id == 77 && c.code == code;
        return n;
    }
    Recorder parent;
    CVirtualList list;
};

}  // namespace

TEST_F(VirtualList, KeysMoveTheSelectionByWholeRowsAndKeepItInView)
{
    Rows rows(100);
    list.SetSource(&rows, 0);
    ASSERT_EQ(list.GetFullRows(), 10);
    ASSERT_EQ(list.GetVisibleRows(), 11);
    // Each step starts where the last one ended. A page is the 10 full rows, and a selection below
    // them becomes the last full row: 0 + 10 = 10 gives top 10 - 10 + 1 = 1, and End gives 99 - 10
    // + 1 = 90. Moving above the top makes the selection the top. Left and right act as up and
    // down.
    struct Step {
        UINT key;
        int selection, top;
    } steps[] = {{VK_NEXT, 10, 1},  {VK_NEXT, 20, 11}, {VK_DOWN, 21, 12}, {VK_PRIOR, 11, 11}, {VK_UP, 10, 10},
                 {VK_END, 99, 90},  {VK_DOWN, 99, 90}, {VK_HOME, 0, 0},   {VK_LEFT, 0, 0},    {VK_RIGHT, 1, 0}};
    size_t posted = 0;
    for (const Step& s : steps) {
        list.SendMessage(WM_KEYDOWN, s.key);
        EXPECT_EQ(list.GetCurSel(), s.selection) << s.key;
        EXPECT_EQ(list.GetTopIndex(), s.top) << s.key;
        EXPECT_EQ(Posted(CVirtualList::SelectionChanged), ++posted) << s.key;   // even with no change
    }
    list.SendMessage(WM_KEYDOWN, VK_F1);   // not a navigation key
    EXPECT_EQ(Posted(CVirtualList::SelectionChanged), posted);
}

TEST_F(VirtualList, ClicksPrefixesAndTheScrollBar)
{
    Rows rows(100);
    list.SetSource(&rows, 0);
    const int h = list.GetRowHeight();
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 10 * h + 2));   // the partial eleventh row
    EXPECT_EQ(list.GetCurSel(), 10);
    EXPECT_EQ(list.GetTopIndex(), 1);   // scrolled by exactly one row
    EXPECT_EQ(Posted(CVirtualList::SelectionChanged), 1u);
    // With the top now at 1, the tenth line on screen is row 10, fully visible and already
    // selected.
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 9 * h + 2));
    EXPECT_EQ(Posted(CVirtualList::DoubleClicked), 1u);

    EXPECT_EQ(list.SelectPrefix("Row 0042"), 42);
    // FindPrefix answers 100 here, which the list must bring back into range.
    EXPECT_EQ(list.SelectPrefix("Zebra"), 99);   // past the last entry: the last row
    CString text;
    list.GetTextString(42, text);
    EXPECT_STREQ(text, "Row 0042");
    list.GetTextString(100, text);
    EXPECT_STREQ(text, "");
    // Starts at a value no row has, so the 7 below proves that the data was written.
    int32_t data = -1;
    EXPECT_EQ(list.GetItemData(7, &data, 4), 1);
    EXPECT_EQ(data, 7);
    EXPECT_EQ(list.GetTextLength(-1), 0);

    // The high word carries the thumb position, here the row to put on top.
    list.SendMessage(WM_VSCROLL, SB_THUMBTRACK | (30 << 16));
    EXPECT_EQ(list.GetTopIndex(), 30);
    EXPECT_EQ(list.GetCurSel(), 99);   // scrolling leaves the selection

    // Only the visible rows are asked for when painting.
    rows.asked = 0;
    list.RedrawWindow();
    EXPECT_LE(rows.asked, list.GetVisibleRows());

    // Fewer rows than fit: no scroll bar.
    Rows few(4);
    // The asked-for selection, 9, lies outside the four rows and falls back to row 0, not to the
    // last row.
    list.SetSource(&few, 9);
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_FALSE(list.GetStyle() & WS_VSCROLL);
}

TEST_F(VirtualList, WithoutASourceClicksAreIgnoredAndKeysStillReport)
{
    list.SetSource(nullptr, 3);
    EXPECT_EQ(list.GetCount(), 0);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(Posted(CVirtualList::SelectionChanged), 0u);
    list.SendMessage(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(Posted(CVirtualList::SelectionChanged), 1u);
    EXPECT_EQ(list.SelectPrefix("x"), 0);
    // Tells a dialog to leave arrow keys and typed characters to the list instead of using them to
    // move the focus.
    EXPECT_EQ(list.SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTARROWS | DLGC_WANTCHARS));
}
