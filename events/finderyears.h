// The span of years the event finders offer when first opened: the present year and the
// three after it, by the computer's clock.
#pragma once
#include "platform/windows.h"

constexpr int kFinderFollowingYears = 3;

inline int FinderFirstYear()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now.wYear;
}
