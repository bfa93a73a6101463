// The dialogs' entry fields: toggle and choice words, number filters, the search field's
// partner, and the field messages they post.
#include "panels/fieldedits.h"
#include "platform/core_resources.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests create real child edit controls under a FieldParent window, send them key and
// character messages, and check the text shown, the choice kept and what the parent received.
// FieldParent stores the field messages and key presses in got. Got() pumps the queue, then
// returns the stored messages and empties the store, so a check sees just what arrived since the
// previous call. The number filter is a static function and is tested without a window.
class FieldParent : public CWnd {
public:
    struct Msg {
        UINT message;
        WPARAM id;
        LPARAM value;
    };
    std::vector<Msg> got;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // WM_KEYDOWN is caught too, because the search field passes its navigation keys on as
        // plain key presses.
        if ((message >= UM_FIELD_UP && message <= UM_FIELD_NEXT) || message == WM_KEYDOWN) {
            got.push_back({message, wParam, lParam});
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

class Fields : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static initializer runs once per process, so the menu is added a single time
        // although SetUp runs before each test.
        static bool added = [] {
            const std::string words = "POPUP Words\n    ITEM 1 West\n    ITEM 2 East\n    ITEM 3 North\nEND\n";
            NXProgramModule()->AddResource(RT_MENU, MAKEINTRESOURCE(31500), words.data(), DWORD(words.size()));
            return true;
        }();
        (void)added;
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    }
    void TearDown() override { parent.DestroyWindow(); }
    std::vector<FieldParent::Msg> Got()
    {
        // Posted messages reach got only when the queue is pumped, so this must come before the
        // copy.
        NXPumpMessages(5);
        auto g = parent.got;
        parent.got.clear();
        return g;
    }
    FieldParent parent;
};

}  // namespace

TEST_F(Fields, AToggleFieldShowsItsWordsByHotLetterOrArrow)
{
    CToggleEdit e;
    ASSERT_TRUE(e.Create(WS_CHILD, CRect(0, 0, 40, 14), &parent, 7));
    e.SetMenuId(31500);
    e.SetHotLetters('w', 'e');
    e.SetChoice(0);
    e.SendMessage(WM_CHAR, 'e');
    CString text;
    e.GetWindowText(text);
    EXPECT_STREQ(text, "East");
    auto g = Got();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].message, UINT(UM_FIELD_DOWN));
    EXPECT_EQ(g[0].id, WPARAM(7));
    e.SendMessage(WM_CHAR, 'x');   // neither word: nothing, and no character shows
    e.GetWindowText(text);
    EXPECT_STREQ(text, "East");
    EXPECT_TRUE(Got().empty());
    e.SendMessage(WM_KEYDOWN, VK_UP);
    e.GetWindowText(text);
    EXPECT_STREQ(text, "West");
    g = Got();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].message, UINT(UM_FIELD_UP));
    // 0x84 is DLGC_WANTCHARS (0x80) with DLGC_WANTALLKEYS (0x04): the dialog manager leaves the
    // keys to the field.
    EXPECT_EQ(e.SendMessage(WM_GETDLGCODE), LRESULT(0x84));
}

TEST_F(Fields, AChoiceFieldClampsAndTheFirstMatchingLetterWins)
{
    CChoiceEdit e;
    ASSERT_TRUE(e.Create(WS_CHILD, CRect(0, 0, 40, 14), &parent, 8));
    static const char letters[3] = {'W', 'E', 'W'};
    e.SetMenuId(31500);
    e.SetHotLetters(3, letters);
    e.SetChoice(0);
    e.SendMessage(WM_KEYDOWN, VK_UP);   // at 0: stays, still reported
    auto g = Got();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].message, UINT(UM_FIELD_CHOICE));
    EXPECT_EQ(g[0].value, 0);
    e.SendMessage(WM_KEYDOWN, 'E');
    EXPECT_EQ(e.GetChoice(), 1);
    e.SendMessage(WM_KEYDOWN, 'W');   // two words have W: the first
    EXPECT_EQ(e.GetChoice(), 0);
    // Three presses from 0 would give 3, but with three words the last index is 2.
    e.SendMessage(WM_KEYDOWN, VK_DOWN);
    e.SendMessage(WM_KEYDOWN, VK_DOWN);
    e.SendMessage(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(e.GetChoice(), 2);   // no wrap
    CString text;
    e.GetWindowText(text);
    EXPECT_STREQ(text, "North");
    // Drops the messages of the earlier keys, so that the next Got() holds just the one for Enter.
    Got();
    e.SendMessage(WM_KEYDOWN, VK_RETURN);
    g = Got();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].message, UINT(UM_FIELD_ENTER));
}

TEST(NumberEdit, FilterModes)
{
    struct Case {
        int mode;
        char ch;
        bool accepted;
    } cases[] = {{0, 'x', true}, {1, '5', true}, {1, '-', false}, {1, '\b', true}, {2, '-', true},
                 {2, '.', false}, {3, '.', true}, {3, '+', false}, {4, '.', true}, {4, '+', true},
                 {5, '1', false}, {4, 'e', false}};
    // Neighbouring modes differ by one character: '-' enters at 2, '.' at 3 and '+' at 4.
    for (const Case& c : cases)
        EXPECT_EQ(CNumberEdit::Accepts(c.mode, UINT(c.ch)), c.accepted) << c.mode << " " << c.ch;
}

TEST_F(Fields, TheSearchFieldHandsTheNavigationKeysToItsList)
{
    CListSearchEdit e;
    ASSERT_TRUE(e.Create(WS_CHILD, CRect(0, 0, 40, 14), &parent, 9));
    e.SendMessage(WM_KEYDOWN, VK_NEXT);   // no partner: swallowed
    EXPECT_TRUE(Got().empty());
    e.SetPartner(&parent);
    e.SendMessage(WM_KEYDOWN, VK_NEXT);
    auto g = Got();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].message, UINT(WM_KEYDOWN));
    EXPECT_EQ(g[0].id, WPARAM(VK_NEXT));
    // The key was sent with an lParam of 0, so this 1, a repeat count of one, comes from the
    // field.
    EXPECT_EQ(g[0].value, 1);
}
