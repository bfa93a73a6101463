// What the location pickers and the filter box's lists ask outside their own windows, in
// one place: the defaults run the program's own dialogs and boxes; tests answer instead.
#pragma once
#include "platform/afx.h"

struct FilterServices {
    // The map panel's Find button: the Find location dialog over every place set. IDOK
    // with the place in radians and its height in au.
    int (*findPlace)(CWnd* parent, double& lon, double& lat, double& height);
    // The asteroid list cannot read the built-in index (its path as the list names it).
    // Null: the standard "Cannot open the file" box.
    void (*indexMissing)(const char* path);
};
extern FilterServices g_FilterServices;
