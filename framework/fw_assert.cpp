// Frame Work assertion box.
#include "framework/fw.h"
#include "platform/windows.h"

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
    // The box is shown and the program goes on: there is no debugger to break into.
    ::MessageBox(nullptr, message, "Frame Work Assertion", MB_OK | MB_TASKMODAL);
}
