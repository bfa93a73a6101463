/*
 * Builds the text for a pair of out-of-range message boxes from two string resources and the
 * formatted limits, and shows it with an OK button.
 */
#include "filters/rangemessages.h"
#include "platform/afxwin.h"

namespace {
constexpr UINT IDS_ENTER_VALUE_FROM = 155;
constexpr UINT IDS_RANGE_TO = 156;

CString Compose(const std::string& low, const std::string& high)
{
    CString from, to;
    from.LoadString(IDS_ENTER_VALUE_FROM);
    to.LoadString(IDS_RANGE_TO);
    // The formatted limits bring their own spaces: string 155, " 1 ", string 156, " 12".
    return CString(std::string(from.Str()) + low + to.Str() + high);
}
}  // namespace

CString RealRangeMessageText(double low, double high)
{
    return Compose(NXFormatString(" %f ", low), NXFormatString(" %f", high));
}

CString IntRangeMessageText(int low, int high)
{
    return Compose(NXFormatString(" %d ", low), NXFormatString(" %d", high));
}

void ShowRealRangeMessage(double low, double high)
{
    AfxMessageBox(RealRangeMessageText(low, high), MB_OK);
}

void ShowIntRangeMessage(int low, int high)
{
    AfxMessageBox(IntRangeMessageText(low, high), MB_OK);
}
