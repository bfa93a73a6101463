// Frame Work assertion box.
#include "framework/fw.h"

#include <cstdio>

void FW_Assert(const char* format, int a1, int a2, int a3)
{
    char message[512];
    if (!format)
        format = "";
    // The format comes from the program itself, never from outside input.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(message, sizeof message, format, a1, a2, a3);
#pragma GCC diagnostic pop
    std::fprintf(stderr, "Frame Work Assertion: %s\n", message);
}
