// Where the polygon module's one-time reports go.
#include "framework/poly.h"
#include <cstdio>

void PolyShowMessage(const char* text) { std::fprintf(stderr, "%s\n", text); }
