// Frame Work regions over the platform's region handles.
#include "framework/fw.h"
#include "platform/windows.h"

// Creates, hit-tests and deletes platform regions: a new region starts as the unit square at the
// origin, a null rectangle gives a null region, and the caller gives each region back through
// FW_RegionDelete.
FWRegion FW_RegionNew()
{
    return ::CreateRectRgn(0, 0, 1, 1);
}

FWRegion FW_RegionFromRect(const FWRect* r)
{
    return r ? ::CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

FWRegion FW_RegionFromOval(const FWRect* r)
{
    return r ? ::CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

int FW_RegionContains(FWRegion region, int32_t x, int32_t y)
{
    return region && ::PtInRegion(region, x, y) ? 1 : 0;
}

void FW_RegionDelete(FWRegion region)
{
    if (region)
        ::DeleteObject(region);
}
