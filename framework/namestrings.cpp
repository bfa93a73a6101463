/*
 * Loads strings through a replaceable loader, emptying the buffer first and clamping the returned
 * length to 0 through size - 1, so the terminator always fits.
 */
#include "framework/namestrings.h"

#include "platform/windows.h"

namespace {
int ProgramStrings(unsigned id, char* buffer, int size)
{
    return LoadString(AfxGetResourceHandle(), id, buffer, size);
}

NameStringLoader g_loader = nullptr;
}  // namespace

void SetNameStringLoader(NameStringLoader loader) { g_loader = loader; }

int LoadNameString(unsigned id, char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    int n = (g_loader ? g_loader : ProgramStrings)(id, buffer, size);
    if (n < 0) n = 0;
    if (n >= size) n = size - 1;
    buffer[n] = 0;
    return n;
}
