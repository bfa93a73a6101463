/*
 * Reads bounded integers from the private profile: the key reader copies a value into a fixed
 * buffer, then the text parser converts and clamps it.
 */
#include "document/profilenumbers.h"
#include "platform/winkernel.h"
#include <cstdlib>

long ProfileNumber(const char*& text, long lo, long hi, long fallback)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);  // saturates on overflow
    if (end == text)
        return fallback;
    text = end;
    // Clamping precedes the narrowing cast, so saturated input becomes a bound.
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return long(v);
}

long ProfileKeyNumber(const char* key, long fallback, long lo, long hi)
{
    char buffer[64];
    GetPrivateProfileString("Nimbolux 3", key, "", buffer, sizeof buffer, "TOLVAR.INI");
    const char* p = buffer;
    return ProfileNumber(p, lo, hi, fallback);
}
