// The present year by the C library's clock, independent of the program's own time code.
#pragma once
#include <ctime>

inline int ThisYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}
