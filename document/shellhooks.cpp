#include "document/shellhooks.h"

ShellHooks g_ShellHooks = {
    .refreshInfoWindow = nullptr,
    .closeInfoWindow = nullptr,
    .panelTooltips = nullptr,
};
