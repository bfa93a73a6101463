// Dialogs from templates and their controls, driven offscreen through the control
// messages and through input as the user gives it: tab order, Enter and Esc, data
// exchange, lists, edits, combo boxes, track and scroll bars, owner drawing and
// property sheets. The templates are the test tree's (data/dialogs), compiled by the
// resource compiler into a bundle.
#include "platform/afx.h"
#include "platform/core_resources.h"
#include "platform/doc_dialog.h"
#include "platform/doc_filedialog.h"
#include "platform/gui_internal.h"
#include "tests/support/gui_testing.h"
#include "tests/support/test_folder.h"
#include <QApplication>
#include <QFontMetrics>
#include <QFileDialog>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Posted by the OnInitDialog of TestDialog and TestSheet when a script is set, and handled in
// their WindowProc. Because it is posted and not sent, the script runs from the message loop after
// initialisation has returned, so it can type and click in a modal dialog while DoModal is still
// waiting.
#define WM_TEST_SCRIPT (WM_APP + 7)

// One message a TestDialog received, with fields whose meaning depends on msg. For WM_COMMAND code
// is the notification and pos stays 0; for the scroll messages code is the scroll request and pos
// the thumb position; for WM_VKEYTOITEM code is the virtual key and pos the list's caret index.
struct Note {
    UINT msg;
    int id;
    int code;
    int pos;
};

// Texts of the message boxes raised since the last clear, in order. The state is global because
// the hook is a plain function, so SetUp empties it before each fixture test, and a test that
// loops over rows must empty it for each row.
std::vector<std::string> g_boxes;
// Answers OK in place of a message box, which would otherwise wait for a user. A null text is kept
// as an empty string, since constructing a std::string from null is undefined.
int BoxHook(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

// Holds one resource bundle for the whole suite and installs it, together with the message box
// hook and the base units, around each test. These three are process-wide settings, so a test that
// changes one has to put it back if later code in the same test depends on it.
class DialogTest : public ::testing::Test {
protected:
    static NXModule* s_bundle;
    // Runs the resource compiler once for all tests of the suite. The order is fixed: the folder
    // must exist before the command writes into it, and the command must succeed before the bundle
    // is loaded. A failed ASSERT returns from here at once and leaves s_bundle null.
    static void SetUpTestSuite()
    {
        const std::string dir = MakeTestFolder("nx_dialog_test_");
        ASSERT_FALSE(dir.empty());
        const std::string out = dir + "/test.nxr";
        const std::string data = std::string(NX_TEST_DATA) + "/platform";
        const std::string cmd = std::string(NX_BUILD_DIR) + "/res/nx_resgen --bundle " + out + " " + data +
                                "/dialogs/900.txt " + data + "/dialogs/901.txt " + data + "/dialogs/902.txt " + data +
                                "/dialogs/903.txt " + data + "/bitmaps/901.bmp";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::string err;
        s_bundle = NXModule::LoadBundle(out.c_str(), &err);
        ASSERT_NE(s_bundle, nullptr) << err;
        // The bundle file goes first, because rmdir only removes an empty folder.
        std::remove(out.c_str());
        rmdir(dir.c_str());
    }
    void SetUp() override
    {
        AfxSetResourceHandle(s_bundle);
        NXSetMessageBoxTestHook(&BoxHook);
        g_boxes.clear();
        // At 8 x 16 a horizontal dialog unit is 8 / 4 = 2 pixels and a vertical one 16 / 8 = 2
        // pixels, so the expected rectangles are simply twice the template's numbers and do not
        // depend on the font of the machine.
        NXSetDialogBaseUnits(8, 16);
    }
    void TearDown() override
    {
        AfxSetResourceHandle(nullptr);
        NXSetMessageBoxTestHook(nullptr);
    }
};
NXModule* DialogTest::s_bundle = nullptr;

// An owner-drawn list that keeps a copy of each draw request and paints something a pixel check
// can recognise. The copies are good for their numbers only: the device context in them belongs to
// the paint that was going on.
class DrawnList : public CListBox {
public:
    std::vector<DRAWITEMSTRUCT> drawn;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        drawn.push_back(*dis);
        // A selected row is blue, any other row takes the low byte of its item data as red: item
        // data 40 gives RGB(40, 0, 0).
        HBRUSH b = CreateSolidBrush(dis->itemState & ODS_SELECTED ? RGB(0, 0, 255) : RGB((BYTE)dis->itemData, 0, 0));
        FillRect(dis->hDC, &dis->rcItem, b);
        DeleteObject(b);
    }
};

// The test dialog (template 900) with its members exchanged with the controls.
class TestDialog : public CDialog {
public:
    TestDialog() : CDialog(900) {}
    CString name = "Sirius";
    int count = 3;
    double angle = 1.5;
    int grid = 1;
    int dir = 1;
    DrawnList drawnList;
    std::vector<Note> log;
    // Receives each owner-drawn button request, and list requests as well while parentDraws is
    // set, so a count of one kind has to filter by CtlType.
    std::vector<DRAWITEMSTRUCT> parentDrawn;
    bool parentDraws = false;   // the dialog draws its owner-drawn list itself
    // What the dialog replies to WM_VKEYTOITEM: -1 lets the list handle the key as usual, -2 means
    // the key is dealt with and the list does nothing, and an index of 0 or more makes the list
    // select that item.
    LRESULT vkeyAnswer = -1;
    bool recordOnly = false;    // OK / Cancel are only counted
    // The dialog only hands this brush out. Whoever creates it also deletes it, and not before the
    // window that paints with it is gone.
    HBRUSH ctlBrush = nullptr;  // set: the dialog colours its static controls (and check boxes)
    COLORREF ctlText = 0;
    int oks = 0, cancels = 0;
    std::function<void(TestDialog&)> script;

    // Runs in both directions: members to controls when the dialog opens, controls to members on
    // UpdateData(TRUE). Each DDV check stands directly after the DDX call of its field, because a
    // refused value sends the focus to the control exchanged last. With the pair split, the wrong
    // control would be selected.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 111, drawnList);
        DDX_Text(pDX, 100, name);
        DDV_MaxChars(pDX, name, 10);
        DDX_Text(pDX, 101, count);
        DDV_MinMaxInt(pDX, count, 0, 100);
        DDX_Text(pDX, 102, angle);
        DDV_MinMaxDouble(pDX, angle, -90.0, 90.0);
        DDX_Check(pDX, 103, grid);
        // The id names the first button of the group and dir is the index counted from there, so
        // dir 1 is button 106 and dir 0 is button 105.
        DDX_Radio(pDX, 105, dir);
    }
    BOOL OnInitDialog() override
    {
        // The base class comes first: it runs the data exchange, so by the time the posted script
        // arrives the controls hold the members' values and drawnList is attached.
        CDialog::OnInitDialog();
        if (script)
            PostMessage(WM_TEST_SCRIPT);
        // TRUE leaves the first focus to the dialog, which gives it to the first tab stop.
        return TRUE;
    }
    void OnOK() override
    {
        oks++;
        // With recordOnly set the base class never hears of the button, so the dialog stays open
        // and the test can go on examining it after Enter or Esc.
        if (!recordOnly)
            CDialog::OnOK();
    }
    void OnCancel() override
    {
        cancels++;
        if (!recordOnly)
            CDialog::OnCancel();
    }
    // Watches the messages on their way in. Commands and scroll messages are noted and then still
    // go to the base class, which is what turns them into OnOK and OnCancel. Key questions,
    // claimed drawing, the script and coloured statics are answered here and go no further.
    LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override
    {
        switch (m) {
        case WM_COMMAND: log.push_back({m, LOWORD(wp), HIWORD(wp), 0}); break;
        case WM_HSCROLL:
        // The cast to SHORT keeps the sign of the 16-bit position; without it a position of -1
        // would be noted as 65535.
        case WM_VSCROLL: log.push_back({m, ::GetDlgCtrlID((HWND)lp), LOWORD(wp), (SHORT)HIWORD(wp)}); break;
        case WM_VKEYTOITEM: log.push_back({m, ::GetDlgCtrlID((HWND)lp), LOWORD(wp), HIWORD(wp)}); return vkeyAnswer;
        case WM_DRAWITEM: {
            auto* dis = (DRAWITEMSTRUCT*)lp;
            // Buttons are always claimed here. A list is claimed only on request; otherwise the
            // break passes the message to the base class, through which it reaches
            // DrawnList::DrawItem.
            if (dis->CtlType == ODT_BUTTON || parentDraws) {
                parentDrawn.push_back(*dis);
                return TRUE;
            }
            break;
        }
        // Calling an empty std::function throws, so this message may only be posted when a script
        // is set, as OnInitDialog makes sure of.
        case WM_TEST_SCRIPT: script(*this); return 0;
        case WM_CTLCOLORSTATIC:
            if (ctlBrush) {
                ::SetTextColor((HDC)wp, ctlText);
                // The text colour is set on the control's device context before the brush is
                // returned, as the control paints with both. Without a brush of its own the dialog
                // leaves the colours to the base class.
                return (LRESULT)ctlBrush;
            }
            break;
        default: break;
        }
        return CDialog::WindowProc(m, wp, lp);
    }
    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    std::string Text(int id) const
    {
        // Text of more than 255 characters would come back cut, since the terminator takes the
        // last place.
        char buf[256];
        ::GetWindowText(Item(id), buf, sizeof buf);
        return buf;
    }
    // Picks the notification codes of one control out of the log in the order they came. Scroll
    // and key notes of the same control are left out, because their code field means something
    // else.
    std::vector<int> Codes(int id) const
    {
        std::vector<int> v;
        for (const Note& n : log)
            if (n.id == id && n.msg == WM_COMMAND)
                v.push_back(n.code);
        return v;
    }
};

// A modeless test dialog, shown.
std::unique_ptr<TestDialog> Open()
{
    auto d = std::make_unique<TestDialog>();
    // Set before the window exists, so Enter and Esc are only counted from the start. The caller
    // owns the dialog and keeps it open for as long as it holds the pointer.
    d->recordOnly = true;
    EXPECT_TRUE(d->Create(900));
    d->ShowWindow(SW_SHOW);
    return d;
}

// Gives a child's whole window rectangle, borders included, in the parent's client coordinates.
// Both corners are converted by the same offset, so the size stays that of the child.
CRect ClientRectOf(HWND parent, HWND child)
{
    RECT r;
    ::GetWindowRect(child, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(parent, &a);
    ::ScreenToClient(parent, &b);
    return CRect(a.x, a.y, b.x, b.y);
}

} // namespace

TEST_F(DialogTest, TemplateBuildsEveryControlAtItsPlace)
{
    auto d = Open();
    char cls[64];
    const struct {
        int id;
        const char* cls;
        // For example the edit stands at (50, 6) with size 80 x 12 in the template: left 100, top
        // 12, right (50 + 80) * 2 = 260, bottom (6 + 12) * 2 = 36.
        CRect rect;   // dialog units times (2, 2) at base units 8 x 16
    } rows[] = {
        {100, "Edit", CRect(100, 12, 260, 36)},
        {103, "Button", CRect(14, 80, 174, 100)},
        {107, "ListBox", CRect(260, 80, 480, 184)},
        {112, "msctls_trackbar32", CRect(14, 264, 234, 292)},
        {1, "Button", CRect(260, 348, 360, 376)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        HWND h = d->Item(r.id);
        ASSERT_NE(h, nullptr);
        ::GetClassName(h, cls, sizeof cls);
        // Window class names are compared without regard to case, as Windows itself treats them.
        EXPECT_STRCASEEQ(cls, r.cls);
        EXPECT_EQ(ClientRectOf(d->m_hWnd, h), r.rect);
    }
    CRect client;
    d->GetClientRect(&client);
    // The template's size is that of the client area, 250 x 192 units here; caption and frame come
    // on top of it.
    EXPECT_EQ(client.Size(), CSize(500, 384));
    CString caption;
    d->GetWindowText(caption);
    EXPECT_STREQ(caption, "Control test");
    // The bitmap static takes its picture's size; the dialog font reaches the controls.
    EXPECT_EQ(ClientRectOf(d->m_hWnd, d->Item(117)).Size(), CSize(31, 21));
    EXPECT_NE(::SendMessage(d->Item(100), WM_GETFONT, 0, 0), 0);
    // OnInitDialog filled the controls and the first tab stop has the focus.
    EXPECT_EQ(d->Text(100), "Sirius");
    EXPECT_EQ(d->Text(101), "3");
    EXPECT_EQ(d->Text(102), "1.5");
    EXPECT_EQ(::SendMessage(d->Item(103), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The member dir starts as 1, which is the second button of the group that begins at 105.
    EXPECT_EQ(::SendMessage(d->Item(106), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::GetFocus(), d->Item(100));
}

TEST_F(DialogTest, GetDlgItemHandsBackAnObjectOfTheControlsClass)
{
    auto d = Open();
    const struct {
        int id;
        // A lambda without captures converts to a plain function pointer, so each row can carry
        // its own dynamic_cast. The cast checks the real type of the object, which a static_cast
        // in the lines below would take on faith.
        bool (*is)(CWnd*);
    } rows[] = {
        {100, [](CWnd* w) { return dynamic_cast<CEdit*>(w) != nullptr; }},
        {103, [](CWnd* w) { return dynamic_cast<CButton*>(w) != nullptr; }},
        {107, [](CWnd* w) { return dynamic_cast<CListBox*>(w) != nullptr; }},
        {108, [](CWnd* w) { return dynamic_cast<CComboBox*>(w) != nullptr; }},
        {112, [](CWnd* w) { return dynamic_cast<CSliderCtrl*>(w) != nullptr; }},
        {113, [](CWnd* w) { return dynamic_cast<CScrollBar*>(w) != nullptr; }},
        {117, [](CWnd* w) { return dynamic_cast<CStatic*>(w) != nullptr; }},
    };
    for (const auto& r : rows) {
        CWnd* item = d->GetDlgItem(r.id);
        ASSERT_NE(item, nullptr) << r.id;
        EXPECT_TRUE(r.is(item)) << r.id;
    }
    // The object serves as that control.
    static_cast<CEdit*>(d->GetDlgItem(100))->SetLimitText(4);
    // The limit was set through the object and is read back through the window, which shows that
    // both stand for the same control.
    EXPECT_EQ(::SendMessage(d->Item(100), EM_GETLIMITTEXT, 0, 0), 4);
    auto* list = static_cast<CListBox*>(d->GetDlgItem(107));
    list->AddString("Vega");
    EXPECT_EQ(list->GetCount(), 1);
}

// Two ways to have no usable template: the id is not in the bundle, or its data cannot be read.
// Modal creation reports -1, which differs from any button's id, and modeless creation reports
// FALSE.
TEST_F(DialogTest, MissingOrDamagedTemplateFailsTheDialog)
{
    CDialog missing(4242);
    EXPECT_EQ(missing.DoModal(), -1);
    NXModule bad;
    // The data opens like a template and then breaks off into text. The letter g is no hexadecimal
    // digit, so the second escape ends before it and stands for a single zero byte.
    const char junk[] = "NXDT\x01\x00garbage";
    bad.AddResource(RT_DIALOG, MAKEINTRESOURCE(5), junk, sizeof junk);
    AfxSetResourceHandle(&bad);
    CDialog damaged(5);
    EXPECT_FALSE(damaged.Create(5));
    // Puts the suite's bundle back while the local module still exists, so the global handle never
    // points at a destroyed object.
    AfxSetResourceHandle(s_bundle);
}

TEST_F(DialogTest, TabMovesThroughTabStopsInOrder)
{
    auto d = Open();
    // A full round starting after 100 and ending on it. The radio group counts as one stop, so 105
    // appears and 106 does not, even though 106 is the checked button. Controls that are no tab
    // stops, such as the static 117, are missing from the list.
    const std::vector<int> forward = {101, 102, 103, 105, 107, 108, 109, 110, 111, 112, 116, 1, 2, 100};
    ::SetFocus(d->Item(100));
    for (int id : forward) {
        NXTestKeyInput(::GetFocus(), VK_TAB, TRUE, "\t");
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), id);
    }
    // Backwards with Shift, skipping what is disabled or hidden.
    ::EnableWindow(d->Item(2), FALSE);
    ::ShowWindow(d->Item(116), SW_HIDE);
    ::SetFocus(d->Item(100));
    // From 100 the search wraps to the end of the order: 2 is disabled, so it lands on 1; then 116
    // is hidden, so it lands on 112; then 111.
    for (int id : {1, 112, 111}) {
        NXTestKeyInput(::GetFocus(), VK_TAB, TRUE, nullptr, TRUE);
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), id);
    }
    // Arrows move inside a radio group and choose the button.
    ::SendMessage(d->Item(105), BM_CLICK, 0, 0);
    EXPECT_EQ(::SendMessage(d->Item(106), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ::SetFocus(d->Item(105));
    // The arrow both moves the focus and checks the button it reaches, which unchecks 105, the one
    // checked by the click before.
    NXTestKeyInput(d->Item(105), VK_DOWN, TRUE, nullptr);
    EXPECT_EQ(::GetFocus(), d->Item(106));
    EXPECT_EQ(::SendMessage(d->Item(106), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessage(d->Item(105), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Moving into an edit selects its text.
    ::EnableWindow(d->Item(2), TRUE);
    ::SetFocus(d->Item(2));
    // With both parameters 0 the message means the next tab stop; from 2, the last one, that wraps
    // to the edit 100.
    d->SendMessage(WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(::GetFocus(), d->Item(100));
    // The start begins as 99 so that a message that writes nothing cannot pass for a selection
    // from 0. The text is "Sirius", six characters, hence 0 to 6.
    DWORD s = 99, e = 0;
    ::SendMessage(d->Item(100), EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 6u);
}

TEST_F(DialogTest, EnterAndEscapeReachTheDefaultAndCancelButtons)
{
    const struct {
        int focus;
        UINT key;
        int defId;   // DM_SETDEFID first (0: leave the template's)
        int command;
    } rows[] = {
        {100, VK_RETURN, 0, IDOK},     // the template's default button
        {100, VK_RETURN, 2, IDCANCEL}, // another default button
        {2, VK_RETURN, 0, IDCANCEL},   // a focused push button is pressed itself
        {109, VK_RETURN, 0, IDOK},     // multi-line edit without ES_WANTRETURN
        {107, VK_ESCAPE, 0, IDCANCEL},
        {100, VK_ESCAPE, 1, IDCANCEL},
    };
    for (const auto& r : rows) {
        // Packs focus and key into one number for the failure text: focus 100 with VK_RETURN (13)
        // shows as 100013.
        SCOPED_TRACE(r.focus * 1000 + r.key);
        // A new dialog for each row, because the default button set by one row and the counts of
        // its presses would carry over to the next.
        auto d = Open();
        if (r.defId)
            d->SetDefID(r.defId);
        // Only the low word is the button's id; the high word carries the flag that there is a
        // default button.
        EXPECT_EQ(LOWORD(d->GetDefID()), r.defId ? r.defId : 1);
        ::SetFocus(d->Item(r.focus));
        // Cleared after the focus has moved, since moving it may itself send notifications. What
        // is left must be exactly one command, so a key that pressed two buttons, or one button
        // twice, would fail the next check.
        d->log.clear();
        NXTestKeyInput(d->Item(r.focus), r.key, TRUE, nullptr);
        ASSERT_EQ(d->log.size(), 1u);
        EXPECT_EQ(d->log[0].id, r.command);
        EXPECT_EQ(d->log[0].code, BN_CLICKED);
        EXPECT_EQ(d->oks, r.command == IDOK ? 1 : 0);
        EXPECT_EQ(d->cancels, r.command == IDCANCEL ? 1 : 0);
    }
    // DM_SETDEFID moves the default frame: the old default answers as an ordinary button.
    auto d = Open();
    d->SetDefID(2);
    EXPECT_TRUE(::SendMessage(d->Item(2), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(::SendMessage(d->Item(1), WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
}

// Runs the whole modal round: the script edits the controls and presses a key, DoModal returns the
// button's id, and the members are compared after the window is gone. They must therefore have
// been filled before the window was destroyed.
TEST_F(DialogTest, ModalDialogEndsWithTheButtonsResult)
{
    TestDialog ok;
    ok.script = [](TestDialog& d) {
        ::SetWindowText(d.Item(101), "42");
        ::SetWindowText(d.Item(102), "-12.25");
        // The check box starts checked because grid is 1, so one click clears it and OK brings
        // back 0.
        NXTestControlInput(d.Item(103), NX_INPUT_CLICK, 0);
        NXTestKeyInput(d.Item(101), VK_RETURN, TRUE, nullptr);
    };
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_EQ(ok.count, 42);
    EXPECT_DOUBLE_EQ(ok.angle, -12.25);
    EXPECT_EQ(ok.grid, 0);
    EXPECT_FALSE(ok.GetSafeHwnd());

    TestDialog cancel;
    // The typed 77 is a valid count, so only the way the dialog was closed can keep it out of the
    // member.
    cancel.script = [](TestDialog& d) {
        ::SetWindowText(d.Item(101), "77");
        NXTestKeyInput(d.Item(101), VK_ESCAPE, TRUE, nullptr);
    };
    EXPECT_EQ(cancel.DoModal(), IDCANCEL);
    EXPECT_EQ(cancel.count, 3);   // Cancel keeps the members
}

TEST_F(DialogTest, DataExchangeRefusesBadValuesAndSaysWhy)
{
    // Blanks around a number are accepted, a blank inside is not. 99999999999 does not fit an int
    // and 1e999 does not fit a double, so both are refused as no number at all, while -1 and 101
    // are numbers and fail on the range. The limits belong to the range: -90 passes. "Betelgeuse
    // A" has 12 characters against a limit of 10.
    const struct {
        const char* name;
        const char* count;
        const char* angle;
        const char* message;   // nullptr: accepted
        int focus;
    } rows[] = {
        {"Vega", "42", "12.5", nullptr, 0},
        {"Vega", " 7 ", "-90", nullptr, 0},
        {"Vega", "abc", "1", "Please enter an integer.", 101},
        {"Vega", "4 2", "1", "Please enter an integer.", 101},
        {"Vega", "", "1", "Please enter an integer.", 101},
        {"Vega", "99999999999", "1", "Please enter an integer.", 101},
        {"Vega", "101", "1", "Please enter an integer between 0 and 100.", 101},
        {"Vega", "-1", "1", "Please enter an integer between 0 and 100.", 101},
        {"Vega", "5", "north", "Please enter a number.", 102},
        {"Vega", "5", "1e999", "Please enter a number.", 102},
        {"Vega", "5", "90.5", "Please enter a number between -90 and 90.", 102},
        {"Betelgeuse A", "5", "1", "Please enter no more than 10 characters.", 100},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.count) + " / " + r.angle);
        auto d = Open();
        ::SetWindowText(d->Item(100), r.name);
        ::SetWindowText(d->Item(101), r.count);
        ::SetWindowText(d->Item(102), r.angle);
        ::SetFocus(d->Item(1));
        g_boxes.clear();
        // The focus was put on the OK button just before, so finding it on an edit afterwards
        // shows that the refusal moved it there.
        const BOOL ok = d->UpdateData(TRUE);
        EXPECT_EQ(ok, r.message == nullptr);
        if (r.message) {
            // One box only: the exchange stops at the first refused value and does not go on to
            // complain about later fields.
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_EQ(g_boxes[0], r.message);
            // The refused control has the focus and its text is selected.
            EXPECT_EQ(::GetFocus(), d->Item(r.focus));
            DWORD s = 99, e = 0;
            ::SendMessage(d->Item(r.focus), EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
            EXPECT_EQ(s, 0u);
            EXPECT_EQ(e, (DWORD)d->Text(r.focus).size());
        } else {
            EXPECT_TRUE(g_boxes.empty());
            // atoi skips leading blanks and stops at the first character that is no digit, so it
            // gives 7 for " 7 " as well.
            EXPECT_EQ(d->count, std::atoi(r.count));
        }
    }
}

TEST_F(DialogTest, ListBoxSortsFindsAndSelectsByCaseInsensitivePrefix)
{
    auto d = Open();
    HWND list = d->Item(107);
    for (const char* s : {"Vega", "altair", "Deneb", "Aldebaran", "Arcturus"})
        ::SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    const char* sorted[] = {"Aldebaran", "altair", "Arcturus", "Deneb", "Vega"};
    char buf[64];
    for (int i = 0; i < 5; i++) {
        // LB_GETTEXT returns the length without the terminator.
        EXPECT_EQ(::SendMessage(list, LB_GETTEXT, i, (LPARAM)buf), (LRESULT)std::strlen(sorted[i]));
        EXPECT_STREQ(buf, sorted[i]);
    }
    // A search starts after the given index and wraps round. After 2, "A" passes Deneb and Vega
    // and comes back to Aldebaran at 0. After 4, "veg" goes full circle and finds item 4 itself.
    // After 3, "ar" passes both names at the top, which do not begin with it, and stops at
    // Arcturus, 2.
    const struct {
        UINT msg;
        int after;
        const char* key;
        int found;
    } rows[] = {
        {LB_SELECTSTRING, -1, "a", 0},  {LB_SELECTSTRING, 0, "a", 1},    {LB_SELECTSTRING, 2, "A", 0},
        {LB_SELECTSTRING, -1, "DE", 3}, {LB_SELECTSTRING, -1, "x", LB_ERR}, {LB_SELECTSTRING, 4, "veg", 4},
        {LB_FINDSTRINGEXACT, -1, "ALTAIR", 1}, {LB_FINDSTRINGEXACT, -1, "alt", LB_ERR},
        {LB_FINDSTRINGEXACT, 1, "altair", 1}, {LB_FINDSTRING, 3, "ar", 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        ::SendMessage(list, LB_SETCURSEL, 3, 0);
        EXPECT_EQ(::SendMessage(list, r.msg, (WPARAM)r.after, (LPARAM)r.key), r.found);
        // Only a successful LB_SELECTSTRING moves the selection. The find messages, and a select
        // that finds nothing, leave it on 3, where each row put it.
        const int selected = r.msg == LB_SELECTSTRING && r.found >= 0 ? r.found : 3;
        EXPECT_EQ(::SendMessage(list, LB_GETCURSEL, 0, 0), selected);
    }
    // Item data follows its item; the program's selections tell nobody, the user's do.
    ::SendMessage(list, LB_SETITEMDATA, 4, 1234);
    ::SendMessage(list, LB_DELETESTRING, 0, 0);
    // The data was given to item 4; deleting item 0 moved that item up to 3.
    EXPECT_EQ(::SendMessage(list, LB_GETITEMDATA, 3, 0), 1234);
    // An index past the end is reported as an error and also clears the selection, as the next
    // check shows.
    EXPECT_EQ(::SendMessage(list, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(::SendMessage(list, LB_GETCURSEL, 0, 0), -1);
    d->log.clear();
    ::SendMessage(list, LB_SETCURSEL, 1, 0);
    EXPECT_TRUE(d->Codes(107).empty());
    NXTestControlInput(list, NX_INPUT_SELECT, 2);
    NXTestControlInput(list, NX_INPUT_DBLCLK, 2);
    EXPECT_EQ(d->Codes(107), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
}

TEST_F(DialogTest, ListBoxAsksItsParentAboutKeys)
{
    auto d = Open();
    HWND list = d->Item(107);
    for (const char* s : {"a", "b", "c", "d", "e"})
        ::SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    // The selection starts on 1 and the key is Down. Answer -2 stops the list, which stays on 1;
    // answer 3 selects item 3; answer -1 lets the key work as usual and moves to 2.
    const struct {
        LRESULT answer;
        int selected;
    } rows[] = {{-2, 1}, {3, 3}, {-1, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.answer);
        ::SendMessage(list, LB_SETCURSEL, 1, 0);
        d->vkeyAnswer = r.answer;
        ::SetFocus(list);
        d->log.clear();
        NXTestKeyInput(list, VK_DOWN, TRUE, nullptr);
        ASSERT_FALSE(d->log.empty());
        EXPECT_EQ(d->log[0].msg, (UINT)WM_VKEYTOITEM);
        EXPECT_EQ(d->log[0].code, VK_DOWN);
        EXPECT_EQ(d->log[0].pos, 1);   // the caret
        EXPECT_EQ(::SendMessage(list, LB_GETCURSEL, 0, 0), r.selected);
        // The parent hears of a change only when there was one, so the row that stays on 1 expects
        // no notification and the others exactly one.
        EXPECT_EQ(d->Codes(107).size(), r.selected == 1 ? 0u : 1u);
    }
}

TEST_F(DialogTest, MultiLineEditCountsLinesWithTheirLineEnds)
{
    auto d = Open();
    HWND e = d->Item(109);
    d->log.clear();
    ::SetWindowText(e, "alpha\r\nbeta\r\n\r\ngamma");
    EXPECT_TRUE(d->Codes(109).empty());   // a multi-line edit says nothing about WM_SETTEXT
    EXPECT_EQ(d->Text(109), "alpha\r\nbeta\r\n\r\ngamma");
    EXPECT_EQ(::SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
    // Each line end counts as two characters: "alpha" takes 0 to 4 and its line end 5 and 6, so
    // "beta" starts at 7, the empty line at 13 and "gamma" at 15. A line that does not exist gives
    // -1.
    const struct {
        int line, index;
    } starts[] = {{0, 0}, {1, 7}, {2, 13}, {3, 15}, {4, -1}};
    for (const auto& s : starts)
        EXPECT_EQ(::SendMessage(e, EM_LINEINDEX, s.line, 0), s.index) << s.line;
    // EM_LINELENGTH takes a character index, not a line number: index 9 lies in "beta" and gives
    // 4. Index 5, on the line end, still belongs to the first line, and index 20, behind the last
    // character, to the last one.
    const struct {
        int ch, length, line;
    } chars[] = {{0, 5, 0}, {5, 5, 0}, {7, 4, 1}, {9, 4, 1}, {13, 0, 2}, {15, 5, 3}, {20, 5, 3}};
    for (const auto& c : chars) {
        EXPECT_EQ(::SendMessage(e, EM_LINELENGTH, c.ch, 0), c.length) << c.ch;
        EXPECT_EQ(::SendMessage(e, EM_LINEFROMCHAR, c.ch, 0), c.line) << c.ch;
    }
    // EM_GETLINE reads the room available from the first word of the buffer, so that word has to
    // be written before the call. It does not terminate the text either, which is why the string
    // is built with the returned length.
    char buf[16] = {};
    *(WORD*)buf = sizeof buf;
    EXPECT_EQ(::SendMessage(e, EM_GETLINE, 3, (LPARAM)buf), 5);
    EXPECT_EQ(std::string(buf, 5), "gamma");
    *(WORD*)buf = 3;
    // With room for three characters, the five of "alpha" are cut to three.
    EXPECT_EQ(::SendMessage(e, EM_GETLINE, 0, (LPARAM)buf), 3);
    EXPECT_EQ(::SendMessage(e, EM_GETLINE, 9, (LPARAM)buf), 0);
    ::SendMessage(e, EM_SETSEL, 7, 11);
    DWORD s = 0, en = 0;
    ::SendMessage(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&en);
    EXPECT_EQ(s, 7u);
    EXPECT_EQ(en, 11u);
    ::SendMessage(e, EM_REPLACESEL, 0, (LPARAM)"BETA");
    EXPECT_EQ(d->Text(109), "alpha\r\nBETA\r\n\r\ngamma");
    // Typing marks the text modified and tells the parent.
    EXPECT_FALSE(::SendMessage(e, EM_GETMODIFY, 0, 0));
    NXTestTypeText(e, "!");
    EXPECT_TRUE(::SendMessage(e, EM_GETMODIFY, 0, 0));
    // The log was last cleared before the text was set, so this exact match also shows that
    // EM_REPLACESEL told the parent nothing; both codes come from the typed character.
    EXPECT_EQ(d->Codes(109), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    ::SendMessage(e, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(::SendMessage(e, EM_GETMODIFY, 0, 0));
}

// A single-line edit's margins count from the control's edge: a frameless field the width
// of its text plus its margins shows the text whole, its first ink at the left margin.
TEST_F(DialogTest, AFramelessEditsTextStandsAtItsMarginsFromTheEdge)
{
    auto d = Open();
    for (const int margin : {0, 2, 5}) {
        SCOPED_TRACE(margin);
        // Starts 60 pixels wide; the width is set again below, once the font that the control
        // really uses can be measured.
        HWND e = ::CreateWindowEx(0, "EDIT", "hm", WS_CHILD | WS_VISIBLE | ES_READONLY, 0, 0, 60, 20, d->m_hWnd,
                                  (HMENU)121, nullptr, nullptr);
        ASSERT_NE(e, nullptr);
        ::SendMessage(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(margin, margin));
        QWidget* w = NXWin(e)->widget;
        // Measured with the widget's own font, so the expected positions follow whatever font the
        // machine provides.
        const QFontMetrics metrics(w->font());
        const QRect ink = metrics.boundingRect(QStringLiteral("hm"));
        // The advance is the space the text takes in a line, while the ink rectangle covers only
        // the drawn pixels. The control's width comes from the first, the expected columns from
        // the second.
        const int width = margin + metrics.horizontalAdvance(QStringLiteral("hm")) + margin;
        ::MoveWindow(e, 0, 0, width, 20, TRUE);
        ::SetWindowText(e, "hm");
        const QImage picture = w->grab().toImage();
        // Scans column by column for dark pixels. One is enough for a column, hence the break;
        // first keeps the leftmost such column and last ends on the rightmost. A first that is
        // still -1 means that nothing was drawn.
        int first = -1, last = -1;
        for (int x = 0; x < picture.width(); ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (qGray(picture.pixel(x, y)) < 96) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        ASSERT_GE(first, 0) << "no text drawn";
        // One pixel of play allows for smoothed glyph edges, whose outermost column may be lighter
        // or darker than the threshold.
        EXPECT_NEAR(first, margin + ink.left(), 1);
        EXPECT_LT(last, width) << "the text is cut at the right";
        EXPECT_NEAR(last, margin + ink.right(), 1);
        ::DestroyWindow(e);
    }
}

// Keys typed on the keyboard reach an edit's own key handling; in a multi-line edit that
// wants Enter, Enter types a new line instead of pressing the default button.
TEST_F(DialogTest, EnterTypesANewLineInAMultiLineEditThatWantsIt)
{
    auto d = Open();
    HWND e = ::CreateWindowEx(0, "EDIT", "ab", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 0, 0,
                              100, 40, d->m_hWnd, (HMENU)120, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    ::SetFocus(e);
    ::SendMessage(e, EM_SETSEL, 2, 2);
    d->log.clear();
    // The key arrives with the character "\r" alone, yet the text gains a full "\r\n". The caret
    // was set behind "ab", so the new line and the "c" follow it.
    NXTestKeyInput(e, VK_RETURN, TRUE, "\r");
    NXTestKeyInput(e, 'C', TRUE, "c");
    EXPECT_EQ(d->Text(120), "ab\r\nc");
    EXPECT_EQ(d->oks, 0);
}

TEST_F(DialogTest, SingleLineEditLimitsTypingButNotTheProgram)
{
    auto d = Open();
    HWND e = d->Item(100);
    ::SetWindowText(e, "");
    ::SendMessage(e, EM_LIMITTEXT, 5, 0);
    d->log.clear();
    NXTestTypeText(e, "abcdefg");
    EXPECT_EQ(d->Text(100), "abcde");
    std::vector<int> codes = d->Codes(100);
    // Seven characters against a limit of five: a to e each change the text, f and g are each
    // refused with EN_MAXTEXT.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 5);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 2);
    ::SetWindowText(e, "longer than five");
    EXPECT_EQ(d->Text(100), "longer than five");
    ::SendMessage(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(3, 4));
    // The left margin is the low word and the right margin the high word, both in pixels.
    EXPECT_EQ(::SendMessage(e, EM_GETMARGINS, 0, 0), MAKELONG(3, 4));
}

TEST_F(DialogTest, ListModeEditShowsOneLineAsItsValue)
{
    auto d = Open();
    CEdit edit;
    // Attach only borrows the dialog's control. The Detach at the end is needed because the
    // wrapper would otherwise still hold the window when it goes out of scope.
    edit.Attach(d->Item(110));
    edit.SetWindowText("one\r\ntwo\r\nthree");
    EXPECT_EQ(edit.GetFirstVisibleLine(), 0);
    const struct {
        int scroll, first;
    } rows[] = {{2, 2}, {5, 2}, {-1, 1}, {-10, 0}, {1, 1}};
    char buf[16];
    for (const auto& r : rows) {
        edit.LineScroll(r.scroll);
        EXPECT_EQ(edit.GetFirstVisibleLine(), r.first) << r.scroll;
    }
    int n = edit.GetLine(edit.GetFirstVisibleLine(), buf, sizeof buf);
    EXPECT_EQ(std::string(buf, (size_t)n), "two");
    RECT rc{2, 1, 50, 10}, back{};
    edit.SetRect(&rc);
    edit.GetRect(&back);
    EXPECT_TRUE(::EqualRect(&rc, &back));
    edit.Detach();
}

TEST_F(DialogTest, ComboBoxTellsOfTheUsersChoiceOnly)
{
    auto d = Open();
    CComboBox combo;
    combo.Attach(d->Item(108));
    for (const char* s : {"Horizon", "Equatorial", "Ecliptic"})
        combo.AddString(s);
    d->log.clear();
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_TRUE(d->Codes(108).empty());
    NXTestControlInput(combo, NX_INPUT_SELECT, 2);
    // The list keeps the order of adding, so index 2 is "Ecliptic". A choice by the user sends the
    // change first and then the confirmation.
    EXPECT_EQ(d->Codes(108), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK}));
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(d->Text(108), "Ecliptic");
    d->log.clear();
    NXTestControlInput(combo, NX_INPUT_SELECT, 2);
    // Choosing the entry that is already selected changes nothing, so only the confirmation is
    // sent.
    EXPECT_EQ(d->Codes(108), (std::vector<int>{CBN_SELENDOK}));
    // SelectString matches the beginning and ignores case, so "eq" finds "Equatorial" at 1;
    // FindStringExact needs the whole text but ignores case too.
    EXPECT_EQ(combo.SelectString(-1, "eq"), 1);
    EXPECT_EQ(combo.FindStringExact(-1, "ECLIPTIC"), 2);
    EXPECT_EQ(combo.SetCurSel(7), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), -1);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    combo.Detach();
}

TEST_F(DialogTest, OwnerDrawnListDrawsItsVisibleItems)
{
    auto d = Open();
    HWND list = d->Item(111);
    ASSERT_EQ(d->drawnList.m_hWnd, list);   // attached by DDX_Control
    // A list without strings keeps item data: AddString takes it and finding compares it.
    for (ULONG_PTR v : {40, 80, 120, 160, 200})
        EXPECT_GE(d->drawnList.AddString((LPCSTR)v), 0);
    // The pointer argument is the value itself and is never followed as a string: 120 was added
    // third and is found at index 2.
    EXPECT_EQ(d->drawnList.FindStringExact(-1, (LPCSTR)(ULONG_PTR)120), 2);
    EXPECT_EQ(d->drawnList.GetItemData(4), 200u);
    d->drawnList.SetItemHeight(0, 20);
    d->drawnList.SetCurSel(1);
    // Forgets the requests from earlier paints, so the count below belongs to this one grab.
    d->drawnList.drawn.clear();
    int w = 0, h = 0;
    std::vector<DWORD> px = NXGrabWindow(list, &w, &h);
    ASSERT_EQ(h, 64);
    // 64 pixels of 20-pixel rows: four items are (partly) visible.
    ASSERT_EQ(d->drawnList.drawn.size(), 4u);
    for (UINT i = 0; i < 4; i++) {
        const DRAWITEMSTRUCT& dis = d->drawnList.drawn[i];
        EXPECT_EQ(dis.CtlType, (UINT)ODT_LISTBOX);
        EXPECT_EQ(dis.itemID, i);
        EXPECT_EQ(dis.itemData, 40u * (i + 1));
        EXPECT_EQ(dis.rcItem.top, (LONG)(20 * i));
        EXPECT_EQ(dis.rcItem.bottom - dis.rcItem.top, 20);
        EXPECT_EQ((dis.itemState & ODS_SELECTED) != 0, i == 1);
    }
    // Pixel (5, 5) lies in row 0 and (5, 25) in row 1. Grabbed pixels have red in the high byte,
    // unlike a COLORREF: item data 40 is 0x28 and shows as 0x280000, and the blue of the selected
    // row as 0x0000FF.
    EXPECT_EQ(px[(size_t)(5 * w + 5)], 0x280000u);   // item 0 in its own red
    EXPECT_EQ(px[(size_t)(25 * w + 5)], 0x0000FFu);  // the selected item
    // The user's click selects and tells the parent.
    ::SetFocus(list);
    d->log.clear();
    NXTestControlInput(list, NX_INPUT_SELECT, 2);
    EXPECT_EQ(d->drawnList.GetCurSel(), 2);
    EXPECT_EQ(d->Codes(111), (std::vector<int>{LBN_SELCHANGE}));
    // A parent that draws the items itself is asked instead of the list.
    d->parentDraws = true;
    d->drawnList.drawn.clear();
    ::InvalidateRect(list, nullptr, TRUE);
    NXGrabWindow(list);
    EXPECT_TRUE(d->drawnList.drawn.empty());
    // Only list requests are counted, because owner-drawn buttons put theirs into the same vector.
    // The number is again that of the visible rows.
    EXPECT_EQ(std::count_if(d->parentDrawn.begin(), d->parentDrawn.end(),
                            [](const DRAWITEMSTRUCT& x) { return x.CtlType == ODT_LISTBOX; }),
              4);
}

TEST_F(DialogTest, OwnerDrawnButtonIsDrawnByItsParent)
{
    auto d = Open();
    HWND b = d->Item(116);
    NXGrabWindow(b);
    ASSERT_FALSE(d->parentDrawn.empty());
    // Grabbing the button makes it paint, and the last request is the one of that paint; earlier
    // ones may date from showing the dialog.
    EXPECT_EQ(d->parentDrawn.back().CtlType, (UINT)ODT_BUTTON);
    EXPECT_EQ(d->parentDrawn.back().CtlID, 116u);
    EXPECT_EQ(d->parentDrawn.back().itemState & ODS_SELECTED, 0u);
    ::EnableWindow(b, FALSE);
    NXGrabWindow(b);
    EXPECT_NE(d->parentDrawn.back().itemState & ODS_DISABLED, 0u);
    ::EnableWindow(b, TRUE);
    d->log.clear();
    NXTestControlInput(b, NX_INPUT_CLICK, 5);
    EXPECT_EQ(d->Codes(116), (std::vector<int>{BN_CLICKED}));
}

TEST_F(DialogTest, TrackBarReportsEachStepAndTheEndOfTracking)
{
    auto d = Open();
    CSliderCtrl track;
    track.Attach(d->Item(112));
    track.SetRange(0, 50);
    track.SetPos(10);
    d->log.clear();
    NXTestControlInput(track, NX_INPUT_DRAG, 30);
    NXTestControlInput(track, NX_INPUT_RELEASE, 0);
    NXTestControlInput(track, NX_INPUT_STEP, 1);
    // The drag reports its position while it moves, the release repeats it as final and then ends
    // the tracking. A step reports the new position, 31, and also ends the tracking. The end
    // itself carries no position, so 0 is noted.
    const std::vector<std::pair<int, int>> expected = {
        {TB_THUMBTRACK, 30}, {TB_THUMBPOSITION, 30}, {TB_ENDTRACK, 0}, {TB_LINEDOWN, 31}, {TB_ENDTRACK, 0}};
    std::vector<std::pair<int, int>> got;
    for (const Note& n : d->log)
        if (n.msg == WM_HSCROLL && n.id == 112)
            got.emplace_back(n.code, n.pos);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(track.GetPos(), 31);
    track.Detach();
}

TEST_F(DialogTest, ScrollBarControlWaitsForItsParentToMove)
{
    auto d = Open();
    CScrollBar bar;
    bar.Attach(d->Item(113));
    // In order: size, mask, minimum 0, maximum 100, page 10, position 20, track position.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 20, 0};
    bar.SetScrollInfo(&si);
    d->log.clear();
    NXTestControlInput(bar, NX_INPUT_STEP, 1);
    ASSERT_EQ(d->log.size(), 1u);
    EXPECT_EQ(d->log[0].code, SB_LINEDOWN);
    // The step is only a request. The position stays on 20 until the parent sets another one,
    // unlike the track bar, which moves by itself.
    EXPECT_EQ(bar.GetScrollPos(), 20);
    bar.SetScrollPos(500);
    // The page has to fit behind the position, so 500 is cut to 100 - 10 + 1 = 91.
    EXPECT_EQ(bar.GetScrollPos(), 91);   // max - page + 1
    bar.Detach();
    // PBM_SETPOS returns the position before the call, here the initial 0.
    EXPECT_EQ(::SendMessage(d->Item(114), PBM_SETPOS, 40, 0), 0);
    EXPECT_EQ(::SendMessage(d->Item(114), PBM_GETPOS, 0, 0), 40);
}

TEST_F(DialogTest, CheckBoxesAndRadioButtonsKeepTheirOwnState)
{
    auto d = Open();
    d->log.clear();
    NXTestControlInput(d->Item(103), NX_INPUT_CLICK, 0);
    EXPECT_EQ(::SendMessage(d->Item(103), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    NXTestControlInput(d->Item(105), NX_INPUT_CLICK, 0);
    EXPECT_EQ(::SendMessage(d->Item(105), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessage(d->Item(106), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // One click each, one notification each: button 106 loses its check as a result of the click
    // on 105, without the user having clicked it.
    EXPECT_EQ(d->Codes(103), (std::vector<int>{BN_CLICKED}));
    EXPECT_EQ(d->Codes(105), (std::vector<int>{BN_CLICKED}));
    ASSERT_TRUE(d->UpdateData(TRUE));
    EXPECT_EQ(d->grid, 0);
    // Button 105 is the first of its group, so its index 0 replaces the initial 1.
    EXPECT_EQ(d->dir, 0);
}

TEST_F(DialogTest, DisabledCheckBoxRadioAndGroupLabelDrawTheirTextInTheDisabledColour)
{
    auto d = Open();
    // Pixels near the disabled (grey) text colour and near the button face in a picture of
    // the control as the toolkit draws it.
    auto count = [](HWND h, COLORREF colour) {
        const QImage picture = NXWin(h)->widget->grab().toImage();
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // A pixel counts when red, green and blue each lie less than 16 from the wanted
                // colour; the comparison yields 0 or 1 and is added up.
                n += std::abs(c.red() - GetRValue(colour)) < 16 && std::abs(c.green() - GetGValue(colour)) < 16 &&
                     std::abs(c.blue() - GetBValue(colour)) < 16;
            }
        return n;
    };
    const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
    for (int id : {103, 104, 105}) {
        SCOPED_TRACE(id);
        HWND h = d->Item(id);
        ::EnableWindow(h, FALSE);
        // Coloured by the dialog (WM_CTLCOLORSTATIC) or not: the text shows, greyed.
        NXWin(h)->widget->repaint();
        EXPECT_GT(count(h, grey), 10);
    }
    // Enabled again, the text is black once more.
    const int greyed = count(d->Item(103), grey);
    ::EnableWindow(d->Item(103), TRUE);
    // Half and not zero, because the smoothed edges of black text pass through greys that count as
    // well.
    EXPECT_LT(count(d->Item(103), grey), greyed / 2);
    EXPECT_GT(count(d->Item(103), RGB(0, 0, 0)), 10);
}

// A dialog that colours its controls white on the system's own grey: a disabled control's
// text cannot be drawn in that grey, and shows in a colour apart from the background.
TEST_F(DialogTest, DisabledTextShowsOnABackgroundOfTheSystemsGrey)
{
    const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
    TestDialog d;
    d.recordOnly = true;
    d.ctlBrush = ::CreateSolidBrush(grey);
    // The dialog asks for white text, but the brush is the very grey in which disabled text is
    // normally drawn, so a control that used that grey regardless would show nothing.
    d.ctlText = RGB(255, 255, 255);
    ASSERT_TRUE(d.Create(900));
    d.ShowWindow(SW_SHOW);
    // Brightness from 0 to 255 in whole numbers; the weights add up to 1000, so white gives 255.
    auto luma = [](int r, int g, int b) { return (299 * r + 587 * g + 114 * b) / 1000; };
    const int back = luma(GetRValue(grey), GetGValue(grey), GetBValue(grey));
    for (int id : {103, 105}) {
        SCOPED_TRACE(id);
        HWND h = d.Item(id);
        ::EnableWindow(h, FALSE);
        // The first picture paints with the colours the control had; painting, it asks the
        // dialog for its own.
        NXWin(h)->widget->grab();
        const QImage picture = NXWin(h)->widget->grab().toImage();
        // The top right corner is free of text and mark, so it shows the background. It must be
        // the dialog's brush, or the comparison of brightness below would be against the wrong
        // colour.
        EXPECT_EQ(picture.pixelColor(picture.width() - 1, 0), QColor(GetRValue(grey), GetGValue(grey), GetBValue(grey)));
        // The text, right of the check mark's box: pixels that stand out of the background.
        int shown = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 24; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // A difference of 24 in brightness in either direction counts, since the text may
                // be lighter or darker than the background.
                shown += std::abs(luma(c.red(), c.green(), c.blue()) - back) >= 24;
            }
        EXPECT_GT(shown, 10);
    }
    // The window goes before the brush, because each paint of its static controls may ask for the
    // brush again.
    d.DestroyWindow();
    ::DeleteObject(d.ctlBrush);
}

// ---------------------------------------------------------------- property sheets
namespace {
// A page that counts how often it is shown and confirmed, and that can veto being left:
// OnKillActive returning FALSE makes the sheet stay on it.
class TestPage : public CPropertyPage {
public:
    explicit TestPage(UINT id) : CPropertyPage(id) {}
    bool refuseLeaving = false;
    int activations = 0, oks = 0;
    BOOL OnSetActive() override
    {
        activations++;
        return TRUE;
    }
    BOOL OnKillActive() override { return !refuseLeaving; }
    void OnOK() override { oks++; }
};

class TestSheet : public CPropertySheet {
public:
    using CPropertySheet::CPropertySheet;
    std::function<void(TestSheet&)> script;
    BOOL OnInitDialog() override
    {
        CPropertySheet::OnInitDialog();
        // The same arrangement as in TestDialog: the script is posted, so it finds the first page
        // already made and the modal loop running.
        if (script)
            PostMessage(WM_TEST_SCRIPT);
        return TRUE;
    }
    LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override
    {
        if (m == WM_TEST_SCRIPT) {
            script(*this);
            return 0;
        }
        return CPropertySheet::WindowProc(m, wp, lp);
    }
};
} // namespace

TEST_F(DialogTest, ModalSheetSwitchesPagesAndClosesWithOk)
{
    TestPage one(901), two(902);
    TestSheet sheet("Options", nullptr, 5);   // a start page beyond the pages starts on the first
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    // The checks inside the script would silently count for nothing if it were never called, so
    // the flag is tested after DoModal.
    bool ran = false;
    sheet.script = [&](TestSheet& s) {
        ran = true;
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_TRUE(one.GetSafeHwnd());
        EXPECT_FALSE(two.GetSafeHwnd());   // pages are made when first shown
        HWND tab = s.GetTabControl()->m_hWnd;
        EXPECT_EQ(::SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 2);
        NXTestControlInput(tab, NX_INPUT_SELECT, 1);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_TRUE(two.IsWindowVisible());
        EXPECT_FALSE(one.IsWindowVisible());
        // A page that refuses to be left keeps its tab.
        two.refuseLeaving = true;
        NXTestControlInput(tab, NX_INPUT_SELECT, 0);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        // The veto holds for the program as well as for a click on a tab; in both cases the tab
        // control must not run ahead of the page.
        EXPECT_FALSE(s.SetActivePage(0));
        two.refuseLeaving = false;
        EXPECT_TRUE(s.SetActivePage(0));
        EXPECT_EQ(::SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
        // Tab goes from the page's controls on to the sheet's buttons; Enter is OK.
        ::SetFocus(::GetDlgItem(one.m_hWnd, 201));
        NXTestKeyInput(::GetFocus(), VK_TAB, TRUE, nullptr);
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDOK);
        NXTestKeyInput(::GetDlgItem(one.m_hWnd, 200), VK_RETURN, TRUE, nullptr);
    };
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(one.oks, 1);
    // Page two is hidden when OK is pressed but has been made, so it is confirmed too.
    EXPECT_EQ(two.oks, 1);
    // Once when the sheet opened and once on the way back from page two. The two refused attempts
    // do not count.
    EXPECT_EQ(one.activations, 2);
}

TEST_F(DialogTest, ModelessSheetSitsOnAHiddenFrameOfItsDialog)
{
    CDialog host(903);
    ASSERT_TRUE(host.Create(903));
    host.ShowWindow(SW_SHOW);
    TestPage one(901), two(902);
    CPropertySheet sheet("Inside");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE, 0));
    // Taken in the host's client coordinates, which are also the ones a child window is placed in,
    // so it can be used for SetWindowPos as it is.
    const CRect frame = ClientRectOf(host.m_hWnd, ::GetDlgItem(host.m_hWnd, 401));
    // Placed after the frame in z-order, the sheet takes the frame's place in the tab order too.
    sheet.SetWindowPos(CWnd::FromHandle(::GetDlgItem(host.m_hWnd, 401)), frame.left, frame.top, frame.Width(),
                       frame.Height(), 0);
    EXPECT_EQ(ClientRectOf(host.m_hWnd, sheet.m_hWnd), frame);
    EXPECT_EQ(::GetParent(sheet.m_hWnd), host.m_hWnd);
    EXPECT_FALSE(::GetDlgItem(sheet.m_hWnd, IDOK));   // no buttons of its own
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // Only the indexes 0 and 1 exist; a page beyond them is refused.
    EXPECT_FALSE(sheet.SetActivePage(2));
    // The dialog's tab order runs through the sheet's tabs and the shown page.
    ::SetFocus(::GetDlgItem(host.m_hWnd, 400));
    std::vector<HWND> order;
    // Four presses make the full circle: from 400 to the sheet's tabs, to the control of the shown
    // page two, to the host's OK button and back to 400.
    for (int i = 0; i < 4; i++) {
        NXTestKeyInput(::GetFocus(), VK_TAB, TRUE, nullptr);
        order.push_back(::GetFocus());
    }
    EXPECT_EQ(order[0], sheet.GetTabControl()->m_hWnd);
    EXPECT_EQ(order[1], ::GetDlgItem(two.m_hWnd, 300));
    EXPECT_EQ(order[2], ::GetDlgItem(host.m_hWnd, IDOK));
    EXPECT_EQ(order[3], ::GetDlgItem(host.m_hWnd, 400));
    // The sheet is a child of the host, so it is destroyed first, while its parent still exists.
    sheet.DestroyWindow();
    host.DestroyWindow();
}

// ---------------------------------------------------------------- dialog units
TEST_F(DialogTest, DialogUnitsFollowTheBaseUnits)
{
    const struct {
        int bx, by;
        CRect expect;   // edit 100 at (50, 6) size 80 x 12 dialog units
    } rows[] = {{8, 16, CRect(100, 12, 260, 36)}, {10, 20, CRect(125, 15, 325, 45)}, {6, 13, CRect(75, 10, 195, 30)}};
    for (const auto& r : rows) {
        // Must precede Open, because the template is converted to pixels when the dialog is
        // created.
        NXSetDialogBaseUnits(r.bx, r.by);
        auto d = Open();
        EXPECT_EQ(ClientRectOf(d->m_hWnd, d->Item(100)), r.expect) << r.bx;
    }
    NXSetDialogBaseUnits(8, 16);
}

// ---------------------------------------------------------------- common dialogs

TEST(FileDialog, AGivenNameIsOfferedInTheInitialFolder)
{
    const struct {
        const char* name;
        const char* folder;
        const char* start;
    } rows[] = {
        {"MOVIE1.AVI", "/home/u/", "/home/u/MOVIE1.AVI"},
        {"MOVIE1.AVI", "/home/u", "/home/u/MOVIE1.AVI"},
        {"MOVIE1.AVI", nullptr, "MOVIE1.AVI"},
        {"/data/Tours/Moon.gtr", "/home/u/", "/home/u/Moon.gtr"},   // a path of its own: the folder wins, the name stays
        {nullptr, "/home/u/", "/home/u/"},
    };
    for (const auto& r : rows) {
        CFileDialog dlg(FALSE, "AVI", r.name, OFN_OVERWRITEPROMPT, "Movie (*.AVI)|*.AVI||");
        if (r.folder)
            dlg.m_strInitialDir = r.folder;
        // StartPath is asked directly, without running a dialog. A missing slash after the folder
        // is added, one already there is not doubled, and without a name the folder alone is
        // offered.
        EXPECT_STREQ(dlg.StartPath(), r.start) << (r.name ? r.name : "(none)");
    }
}

TEST(FileDialog, ChosenNamesWithoutExtensionGetTheDefaultOne)
{
    // Static, because the hook is a plain function pointer: a lambda converts to one only without
    // captures, and a static variable can be used without capturing it.
    static const char* answer = nullptr;
    NXSetFileDialogHook([](CFileDialog* d) {
        d->m_strPath = answer;
        return IDOK;
    });
    const struct {
        const char* defExt;
        const char* chosen;
        const char* path;
    } rows[] = {
        {"NX3", "/home/u/Charts/Orion", "/home/u/Charts/Orion.NX3"},
        {".NX3", "/home/u/Charts/Orion", "/home/u/Charts/Orion.NX3"},
        {"NX3", "/home/u/Charts/Orion.txt", "/home/u/Charts/Orion.txt"},
        {"NX3", "/home/u/v1.2/Orion", "/home/u/v1.2/Orion.NX3"},   // a dot in a folder does not count
        {nullptr, "/home/u/Orion", "/home/u/Orion"},
    };
    for (const auto& r : rows) {
        answer = r.chosen;
        CFileDialog dlg(FALSE, r.defExt, nullptr, OFN_OVERWRITEPROMPT, "Settings (*.NX3)|*.NX3||");
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_STREQ(dlg.GetPathName(), r.path) << r.chosen;
    }
    // The hook is global and outlives the test; the next one requires that none is installed.
    NXSetFileDialogHook(nullptr);
}

TEST(FileDialog, TheToolkitsDialogShowsTheCallersTitleElseItsOwn)
{
    // Without a test hook the toolkit's dialog runs: its title is read as it shows, and it
    // is cancelled.
    ASSERT_EQ(NXSetFileDialogHook(nullptr), nullptr);
    // The timer and the widgets below need an application object to exist first.
    NXEnsureApplication();
    const struct {
        BOOL open;
        const char* title;   // m_ofn.lpstrTitle
        const char* shows;
    } rows[] = {
        {TRUE, "Add Objects From File To USER_CATALOG", "Add Objects From File To USER_CATALOG"},
        {FALSE, "Save the recording", "Save the recording"},
        {TRUE, nullptr, "Open"},
        {FALSE, nullptr, "Save As"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shows);
        QString shown;
        // DoModal does not return until the dialog closes, so the check has to come from within
        // its event loop. The timer fires there every 20 ms until it finds the visible dialog,
        // reads the title and only then cancels it, which DoModal reports as IDCANCEL.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                    shown = d->windowTitle();
                    d->reject();
                }
        });
        poll.start(20);
        CFileDialog dlg(r.open, nullptr, nullptr, OFN_HIDEREADONLY, "Add File (*.ctl)|*.ctl||");
        // Set after construction and before DoModal. A null title leaves the choice to the dialog,
        // which is "Open" or "Save As" depending on the first constructor argument.
        dlg.m_ofn.lpstrTitle = r.title;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(shown.toStdString(), r.shows);
    }
}
