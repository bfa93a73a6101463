// The range message boxes: wording, number formats and the OK-only box.
#include "filters/rangemessages.h"
#include "platform/afxwin.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// Checks the message wording directly, then through a hooked message box. Record keeps the text
// and type of the last box in the two globals and answers IDOK.
std::string g_text;
UINT g_type = 0xFFFF;
int Record(LPCSTR text, LPCSTR, UINT type)
{
    g_text = text;
    g_type = type;
    return IDOK;
}
}  // namespace

TEST(RangeMessages, TextsUseTheFixedAndIntegerForms)
{
    EXPECT_STREQ(RealRangeMessageText(-180, 180), "Enter a value from -180.000000 to 180.000000");
    EXPECT_STREQ(RealRangeMessageText(0, 0.99999), "Enter a value from 0.000000 to 0.999990");
    EXPECT_STREQ(IntRangeMessageText(0, 59), "Enter a value from 0 to 59");
    EXPECT_STREQ(IntRangeMessageText(-90, 90), "Enter a value from -90 to 90");
}

TEST(RangeMessages, BoxesShowTheTextWithOnlyAnOkButton)
{
    auto old = NXSetMessageBoxTestHook(Record);
    ShowIntRangeMessage(0, 180);
    EXPECT_EQ(g_text, "Enter a value from 0 to 180");
    // The low four bits hold the button set, so icon flags do not matter. The starting 0xFFFF
    // would give 15 here, not MB_OK.
    EXPECT_EQ(g_type & 0xF, (UINT)MB_OK);
    ShowRealRangeMessage(1, 2.5);
    EXPECT_EQ(g_text, "Enter a value from 1.000000 to 2.500000");
    NXSetMessageBoxTestHook(old);
}
