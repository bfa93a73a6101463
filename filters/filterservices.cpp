/*
 * Supplies the default services: a place search that drops the found name, and no handler for a
 * missing index.
 */
#include "filters/filterservices.h"
#include "filters/findlocation.h"

namespace {

int RunFindPlace(CWnd* parent, double& lon, double& lat, double& height)
{
    CString name;
    return RunFindLocationDialog(parent, -1, lon, lat, height, name);
}

}  // namespace

FilterServices g_FilterServices = {
    .findPlace = RunFindPlace,
    .indexMissing = nullptr,
};
