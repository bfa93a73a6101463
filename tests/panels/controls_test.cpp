// The control kit: bevel buttons (press, track, release, toggle, auto-repeat), choice
// buttons and their popups, and the panel entry fields.
#include "panels/panelservices.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/gui_testing.h"

#include <string>

using namespace paneltest;

namespace {

// A strip button whose repeat timer is a recorded fake: the test sends the timer messages.
class FakeClockButton : public CStripButton {
public:
    std::vector<UINT> started;   // delays asked for
    int stopped = 0;
    bool running = false;

protected:
    BOOL StartRepeatTimer(UINT ms) override
    {
        started.push_back(ms);
        running = true;
        return TRUE;
    }
    void StopRepeatTimer() override
    {
        ++stopped;
        running = false;
    }
};

CWinApp& App()
{
    static CWinApp* app = new CWinApp("panels test");
    return *app;
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Make());
        App().m_pMainWnd = &parent;
        button = new FakeClockButton;
        button->SetStrip(Resources().GetBitmap(), 118, 33);
        ASSERT_TRUE(button->Create(500, &parent, 10, 10, 20, 16));
        button->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        App().m_pMainWnd = nullptr;
        if (parent.GetSafeHwnd())
            parent.DestroyWindow();
    }
    void Send(CWnd* w, UINT message, int x, int y) { w->SendMessage(message, MK_LBUTTON, MAKELPARAM(x, y)); }
    size_t Fired()
    {
        NXPumpMessages(5);
        return parent.commands.size();
    }
    Recorder parent;
    FakeClockButton* button = nullptr;
};

}  // namespace

TEST_F(Controls, APlainButtonFiresOnceOnAReleaseOverIt)
{
    Send(button, WM_LBUTTONDOWN, 5, 5);
    EXPECT_TRUE(button->IsPressed());
    Send(button, WM_LBUTTONUP, 5, 5);
    EXPECT_FALSE(button->IsPressed());
    ASSERT_EQ(Fired(), 1u);
    EXPECT_EQ(parent.commands[0].id, 500u);
    EXPECT_EQ(parent.commands[0].code, UINT(BN_CLICKED));

    // Dragged out while held: raised again, and the release outside fires nothing.
    Send(button, WM_LBUTTONDOWN, 5, 5);
    Send(button, WM_MOUSEMOVE, 40, 5);
    EXPECT_FALSE(button->IsPressed());
    Send(button, WM_LBUTTONUP, 40, 5);
    EXPECT_EQ(Fired(), 1u);

    // A double click is a second press: two firings.
    Send(button, WM_LBUTTONDOWN, 5, 5);
    Send(button, WM_LBUTTONUP, 5, 5);
    Send(button, WM_LBUTTONDBLCLK, 5, 5);
    Send(button, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(Fired(), 3u);
}

TEST_F(Controls, AToggleButtonsHandlerSeesTheFlippedStateAndSetCheckTakesOnlyOne)
{
    button->SetToggleMode(true);
    parent.watched = button;
    Send(button, WM_LBUTTONDOWN, 5, 5);
    Send(button, WM_LBUTTONUP, 5, 5);
    ASSERT_EQ(Fired(), 1u);
    EXPECT_TRUE(parent.commands[0].checkedWhenHandled);
    EXPECT_TRUE(button->GetCheck());

    struct Case {
        WPARAM w;
        bool checked;
    } cases[] = {{1, true}, {2, false}, {1, true}, {0, false}, {UINT_MAX, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(button->SendMessage(BM_SETCHECK, c.w), 0);
        EXPECT_EQ(button->GetCheck(), c.checked) << c.w;
    }
    EXPECT_EQ(button->SendMessage(WM_GETDLGCODE), LRESULT(DLGC_BUTTON));
}

TEST_F(Controls, AnAutoRepeatingButtonFiresWhileHeldAndNothingAtRelease)
{
    button->SetAutoRepeat(true);
    Send(button, WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(Fired(), 1u);   // at the press
    ASSERT_EQ(button->started, std::vector<UINT>{500});
    for (int i = 0; i < 3; ++i)
        button->SendMessage(WM_TIMER, 1);
    EXPECT_EQ(Fired(), 4u);
    EXPECT_EQ(button->started, (std::vector<UINT>{500, 55, 55, 55}));
    button->SendMessage(WM_TIMER, 2);   // another timer: ignored
    EXPECT_EQ(Fired(), 4u);

    // Out: no more firing; back in: fires at once and waits 500 ms again.
    Send(button, WM_MOUSEMOVE, 40, 5);
    EXPECT_FALSE(button->running);
    Send(button, WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(Fired(), 5u);
    EXPECT_EQ(button->started.back(), 500u);
    Send(button, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(Fired(), 5u);
    EXPECT_FALSE(button->running);
    EXPECT_FALSE(button->IsTimerRunning());
}

TEST_F(Controls, ChoiceListsCountTheirItemsAndIgnoreValuesOutside)
{
    struct Case {
        const char* list;
        int count;
        const char* second;
    } cases[] = {{";;;;;;", 6, ""}, {"Position;Distance;Direction;Roll angle;Zoom", 5, "Distance"},
                 {"RA\nDec;Azm\nAlt", 2, "Azm\nAlt"}};
    for (const Case& c : cases) {
        auto* b = new CChoicePopupButton;
        b->SetChoices(c.list);
        ASSERT_TRUE(b->Create(600, &parent, 0, 0, 32, 15));
        EXPECT_EQ(b->GetCount(), c.count) << c.list;
        EXPECT_EQ(CChoiceButton::Item(c.list, 1), c.second) << c.list;
        b->SetValue(1);
        EXPECT_EQ(b->GetValue(), 1);
        b->SetValue(b->GetCount());
        b->SetValue(-1);
        EXPECT_EQ(b->GetValue(), 1) << c.list;
        b->DestroyWindow();
    }
    auto* missing = new CChoicePopupButton;
    missing->LoadChoices(64999);   // no such string
    EXPECT_EQ(missing->GetCount(), 0);
    EXPECT_EQ(missing->GetLabel(), "***");
    delete missing;
}

namespace {
std::vector<UINT> g_items;
UINT g_choose = 0;
UINT RecordPopup(CMenu* menu, CPoint, CWnd*, const CChoicePopupButton*)
{
    g_items.clear();
    for (int i = 0; i < int(menu->GetMenuItemCount()); ++i)
        g_items.push_back(menu->GetMenuItemID(i));
    return g_choose;
}
}  // namespace

TEST_F(Controls, AChoicePopupSendsTheButtonsIdPlusOnePlusTheItem)
{
    g_PanelServices.trackChoicePopup = RecordPopup;
    auto* what = new CChoicePopupButton;
    what->LoadChoices(805);
    ASSERT_TRUE(what->Create(38093, &parent, 5, 18, 91, 30));
    g_choose = 38096;
    Send(what, WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(g_items, (std::vector<UINT>{38094, 38095, 38096, 38097, 38098}));
    ASSERT_EQ(Fired(), 1u);
    EXPECT_EQ(parent.commands[0].id, 38096u);
    EXPECT_EQ(what->GetValue(), 0);   // the controller sets the value on its next update
    EXPECT_FALSE(what->IsPressed());
    g_choose = 0;   // dismissed
    Send(what, WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(Fired(), 1u);
    g_PanelServices.trackChoicePopup = nullptr;
}

namespace {
// The popup's items as the platform shows them: each drawn by the menu through the owner.
UINT g_itemState = 0;
std::vector<HBITMAP> g_pictures;
UINT DrawPopupItems(CMenu* menu, CPoint, CWnd* owner, const CChoicePopupButton*)
{
    for (int i = 0; i < int(menu->GetMenuItemCount()); ++i) {
        EXPECT_EQ(menu->GetMenuState(UINT(i), MF_BYPOSITION) & MF_OWNERDRAW, UINT(MF_OWNERDRAW));
        g_pictures.push_back(NXDrawMenuItem(menu->m_hMenu, UINT(i), owner->GetSafeHwnd(), g_itemState));
    }
    return 0;
}
// Draws the popup of a button (width w, height h) with its items in the given state.
std::vector<HBITMAP> PopupPictures(CChoicePopupButton* b, UINT state)
{
    for (HBITMAP p : g_pictures)
        DeleteObject(p);
    g_pictures.clear();
    g_itemState = state;
    g_PanelServices.trackChoicePopup = DrawPopupItems;
    b->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    g_PanelServices.trackChoicePopup = nullptr;
    return g_pictures;
}
struct Picture {
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
    explicit Picture(HBITMAP b) : bitmap(b), dc(CreateCompatibleDC(nullptr)), old(SelectObject(dc, b)) {}
    ~Picture()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    SIZE Size() const
    {
        BITMAP bm{};
        GetObject(bitmap, sizeof bm, &bm);
        return SIZE{bm.bmWidth, bm.bmHeight};
    }
    // Pixels of one colour in the columns [x0, x1).
    int Count(COLORREF c, int x0, int x1) const
    {
        int n = 0;
        for (int y = 0; y < Size().cy; ++y)
            for (int x = x0; x < x1; ++x)
                n += At(x, y) == c;
        return n;
    }
    // The first column from x0 on holding the colour, -1 none.
    int FirstColumn(COLORREF c, int x0) const
    {
        for (int x = x0; x < Size().cx; ++x)
            for (int y = 0; y < Size().cy; ++y)
                if (At(x, y) == c)
                    return x;
        return -1;
    }
};
}  // namespace

TEST_F(Controls, ChoicePopupItemsAreTheButtonFacesAtThePopupWidth)
{
    auto* b = new CChoicePopupButton;
    b->SetChoices("Ra| Relative\nDec| cel. sphere;Azm| Relative\nAlt| horizon");
    CFont* font = Resources().GetNormalFont();
    b->SetFont(font);
    ASSERT_TRUE(b->Create(38200, &parent, 0, 0, 32, 30));
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT), face = GetSysColor(COLOR_BTNFACE);
    HDC probe = CreateCompatibleDC(nullptr);
    SelectObject(probe, font->GetSafeHandle());
    TEXTMETRIC tm{};
    GetTextMetrics(probe, &tm);
    DeleteDC(probe);
    const int labelX = tm.tmAveCharWidth / 2;

    // Items as wide as the button show the label parts only.
    std::vector<HBITMAP> narrow = PopupPictures(b, 0);
    ASSERT_EQ(narrow.size(), 2u);
    ASSERT_NE(narrow[0], nullptr);
    const Picture n(narrow[0]);
    EXPECT_EQ(n.Size().cx, 32);
    EXPECT_EQ(n.Size().cy, 30);
    const int labelInk = n.Count(ink, 0, 32);
    EXPECT_GT(labelInk, 0);

    // A popup width of 80: the same labels, and the descriptions from the button's width on.
    b->SetPopupWidth(80);
    std::vector<HBITMAP> wide = PopupPictures(b, 0);
    ASSERT_EQ(wide.size(), 2u);
    const Picture w(wide[0]);
    EXPECT_EQ(w.Size().cx, 80);
    EXPECT_EQ(w.Size().cy, 30);
    EXPECT_EQ(w.Count(ink, 0, 32), labelInk);
    const int bar = w.FirstColumn(ink, 32);
    EXPECT_GE(bar, 32 + labelX);
    EXPECT_LE(bar, 32 + labelX + 2);

    // The selected item is highlighted; a grayed one, without a disabled strip, embossed.
    std::vector<HBITMAP> selected = PopupPictures(b, ODS_SELECTED);
    const Picture sel(selected[0]);
    EXPECT_EQ(w.At(79, 0), face);
    EXPECT_EQ(sel.At(79, 0), GetSysColor(COLOR_HIGHLIGHT));
    std::vector<HBITMAP> grayed = PopupPictures(b, ODS_GRAYED);
    const Picture g(grayed[0]);
    EXPECT_EQ(g.Count(ink, 0, 80), 0);
    EXPECT_GT(g.Count(GetSysColor(COLOR_BTNSHADOW), 0, 80), 0);
    EXPECT_GT(g.Count(GetSysColor(COLOR_BTNHIGHLIGHT), 0, 80), 0);
    PopupPictures(b, 0);
}

TEST_F(Controls, ChoicePopupItemsShowTheirOwnPictureOrItsDisabledOne)
{
    auto* b = new CChoicePopupButton;
    b->SetChoices(";;;;;;");   // six items, pictures only
    CBitmap* strip = Resources().GetBitmap();
    constexpr int kX = 118, kY = 33, kW = 10, kH = 10, kDisabledY = 60;
    b->SetSprite(strip, kX, kY, kW, kH);
    ASSERT_TRUE(b->Create(38201, &parent, 0, 0, 32, 20));
    // The item's picture block at the right edge, vertically centred, against the strip.
    auto same = [&](const Picture& item, int sx, int sy) {
        const Picture source(HBITMAP(strip->GetSafeHandle()));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (item.At(32 - kW + x, (20 - kH) / 2 + y) != source.At(sx + x, sy + y))
                    return false;
        return true;
    };
    std::vector<HBITMAP> items = PopupPictures(b, 0);
    ASSERT_EQ(items.size(), 6u);
    const int third = (kW + 1) * 2 + kX;
    ASSERT_FALSE(same(Picture(items[2]), kX, kY)) << "the strip's pictures must differ for this test";
    EXPECT_TRUE(same(Picture(items[2]), third, kY));
    // The separator left of the picture.
    EXPECT_EQ(Picture(items[2]).At(32 - kW - 1, 0), GetSysColor(COLOR_BTNSHADOW));
    // A grayed item takes the disabled strip unaltered once the button has one.
    b->SetDisabledSprite(CPoint(kX, kDisabledY));
    items = PopupPictures(b, ODS_GRAYED);
    EXPECT_TRUE(same(Picture(items[2]), third, kDisabledY));
    items = PopupPictures(b, 0);
    EXPECT_TRUE(same(Picture(items[2]), third, kY));
    PopupPictures(b, 0);
}

TEST_F(Controls, ListFieldsJumpToTheLineOfATypedLetterAndReportTheChangeOnce)
{
    auto* ampm = new CPanelEdit;
    ASSERT_TRUE(ampm->Create(37647, &parent, 76, 44, 19, 14, CPanelEdit::ListMode));
    ampm->SetWindowText("am\r\npm");
    struct Step {
        char ch;
        int line;
        size_t changes;
    } steps[] = {{'p', 1, 1}, {'p', 1, 1}, {'x', 1, 1}, {'A', 0, 2}, {'P', 1, 3}};
    for (const Step& s : steps) {
        ampm->SendMessage(WM_CHAR, WPARAM(s.ch));
        EXPECT_EQ(ampm->GetFirstVisibleLine(), s.line) << s.ch;
        size_t changes = 0;
        for (const auto& c : parent.commands)
            changes += c.id == 37647 && c.code == EN_CHANGE;
        EXPECT_EQ(changes, s.changes) << s.ch;
        CString text;
        ampm->GetWindowText(text);
        EXPECT_STREQ(text, "am\r\npm");   // the letter never reaches the text
    }
    ampm->SendMessage(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(ampm->GetFirstVisibleLine(), 0);
}

namespace {

// First and last rows of a window's client image that hold dark (text) pixels; -1, -1
// when none do.
std::pair<int, int> InkRows(CWnd* w)
{
    int width = 0, height = 0;
    const std::vector<DWORD> px = NXGrabWindow(w->m_hWnd, &width, &height);
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD c = px[size_t(y * width + x)];
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 96) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    return {first, last};
}

}  // namespace

TEST_F(Controls, AListFieldShowsItsLineAtTheHeightOfAnEntryFieldsText)
{
    // Two fields of the panels' size side by side, in the panels' entry font: the list
    // field's visible line stands where the entry field's text stands, whichever line
    // is shown.
    auto* entry = new CPanelEdit;
    ASSERT_TRUE(entry->Create(1, &parent, 40, 40, 30, 14, CPanelEdit::Digits));
    auto* list = new CPanelEdit;
    ASSERT_TRUE(list->Create(2, &parent, 80, 40, 30, 14, CPanelEdit::ListMode));
    for (CPanelEdit* e : {entry, list}) {
        e->SetFont(Resources().GetEditFont(), TRUE);
        e->ShowWindow(SW_SHOW);
    }
    entry->SetWindowText("10");
    list->SetWindowText("10\r\n10");
    const std::pair<int, int> expected = InkRows(entry);
    ASSERT_GE(expected.first, 0);
    EXPECT_EQ(InkRows(list), expected);
    list->SendMessage(EM_LINESCROLL, 0, 1);
    ASSERT_EQ(list->GetFirstVisibleLine(), 1);
    EXPECT_EQ(InkRows(list), expected);
}

TEST_F(Controls, AListFieldKeepsOneLineForEachChoiceWhateverItsWidth)
{
    // Choices wider than the field stay whole lines: the field never wraps one of them.
    auto* list = new CPanelEdit;
    ASSERT_TRUE(list->Create(2, &parent, 80, 40, 19, 14, CPanelEdit::ListMode));
    list->SetFont(Resources().GetEditFont(), TRUE);
    list->ShowWindow(SW_SHOW);
    parent.ShowWindow(SW_SHOW);
    list->SetWindowText("Designation numbers\r\npm");
    NXPumpMessages(5);
    EXPECT_EQ(list->GetLineCount(), 2);
    EXPECT_EQ(list->LineIndex(1), 21);
    list->LineScroll(1);
    EXPECT_EQ(list->GetFirstVisibleLine(), 1);
}

TEST_F(Controls, NumberFieldsFilterTheirCharacters)
{
    auto* digits = new CPanelEdit;
    ASSERT_TRUE(digits->Create(1, &parent, 0, 0, 30, 14, CPanelEdit::Digits));
    auto* decimal = new CPanelEdit;
    ASSERT_TRUE(decimal->Create(2, &parent, 0, 20, 30, 14, CPanelEdit::Decimal));
    struct Case {
        CPanelEdit* field;
        const char* text;
        int selStart, selEnd;
        char ch;
        bool accepted;
    } cases[] = {
        {digits, "", 0, 0, '7', true},     {digits, "", 0, 0, 'a', false},   {digits, "", 0, 0, '.', false},
        {digits, "", 0, 0, '-', false},    {digits, "", 0, 0, '\b', true},   {decimal, "12", 2, 2, '.', true},
        {decimal, "1.5", 3, 3, '.', false}, {decimal, "1.5", 1, 2, '.', true}, {decimal, "1.5", 0, 1, '.', false},
        {decimal, "", 0, 0, '+', false},   {decimal, "", 0, 0, '9', true},
    };
    for (const Case& c : cases) {
        c.field->SetWindowText(c.text);
        c.field->SetSel(c.selStart, c.selEnd);
        EXPECT_EQ(c.field->AcceptsChar(UINT(c.ch)), c.accepted) << c.text << " + " << c.ch;
    }
}

namespace {

// The columns of a window's client image that hold dark (text) pixels, left to right.
std::vector<int> InkColumns(CWnd* w, int* width = nullptr)
{
    int wide = 0, high = 0;
    const std::vector<DWORD> px = NXGrabWindow(w->m_hWnd, &wide, &high);
    std::vector<int> columns;
    for (int x = 2; x < wide - 2; ++x)   // inside the frame
        for (int y = 2; y < high - 2; ++y) {
            const DWORD c = px[size_t(y * wide + x)];
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 96) {
                columns.push_back(x);
                break;
            }
        }
    if (width)
        *width = wide;
    return columns;
}

}  // namespace

TEST_F(Controls, AChoiceFieldsTextStandsClearOfItsArrow)
{
    // The filter box's choice font, and a menu whose first label is its longest.
    CFont font;
    ASSERT_TRUE(font.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                                PROOF_QUALITY, DEFAULT_PITCH, "Arial"));
    auto make = [&](int w, BOOL arrow) {
        auto* f = new CMenuChoiceField;
        f->SetMenuId(265);
        EXPECT_TRUE(f->CreateStyled(10000, &parent, 10, 40, w, 24, arrow));
        f->SetFieldFont(&font);
        f->SetCurrentItem(0);
        f->ShowWindow(SW_SHOW);
        return f;
    };
    parent.ShowWindow(SW_SHOW);
    CMenuChoiceField* probe = make(40, TRUE);
    CString longest;
    probe->GetWindowText(longest);
    ASSERT_STREQ(longest, "Proper names");

    // At the width its items ask for, the longest label ends before the arrow: measured in
    // the field's font, and as drawn (the same field without its arrow shows where the
    // letters end).
    const int fits = probe->WidthForItems();
    CMenuChoiceField* bare = make(fits, FALSE);
    {
        CClientDC dc(bare);
        CFont* old = dc.SelectObject(&font);
        EXPECT_LT(CDropDownField::TextLeft() + dc.GetTextExtent(longest, longest.GetLength()).cx,
                  CDropDownField::ArrowLeft(fits));
        dc.SelectObject(old);
    }
    const std::vector<int> letters = InkColumns(bare);
    ASSERT_FALSE(letters.empty());
    EXPECT_LT(letters.back(), CDropDownField::ArrowLeft(fits) - 1);
    const std::vector<int> shown = InkColumns(make(fits, TRUE));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), CDropDownField::ArrowLeft(fits) + 6);   // the arrow's right corner

    // Narrower than that, the label is cut off short of the arrow: from a column before the
    // arrow to the right edge the field looks as it does with no text.
    const int narrow = fits - 20;
    CMenuChoiceField* cut = make(narrow, TRUE);
    CMenuChoiceField* empty = make(narrow, TRUE);
    empty->SetCurrentItem(9);   // no such item: no text
    int wide = 0, high = 0;
    const std::vector<DWORD> a = NXGrabWindow(cut->m_hWnd, &wide, &high);
    const std::vector<DWORD> b = NXGrabWindow(empty->m_hWnd);
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int y = 0; y < high; ++y)
        for (int x = CDropDownField::ArrowLeft(narrow) - 1; x < wide; ++x)
            differing += a[size_t(y * wide + x)] != b[size_t(y * wide + x)];
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(InkColumns(cut).empty());
}
