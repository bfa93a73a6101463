// Loading, shutdown and the callbacks of the ephemeris library. The theories,
// the ET-UT table and the physical data are compiled in; the load functions
// check them and set the library up, so nothing has to be read from files.
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<K32OpenProc> g_open{nullptr};
std::atomic<K32ErrorProc> g_error{nullptr};
// Error codes already reported: each is reported once until the handler is
// set again or the library is shut down, so that a caller that keeps asking
// with a bad argument does not flood the user with messages.
std::atomic<unsigned> g_reported{0};
}  // namespace

void SetCheckOnHDProc(K32OpenProc proc) { g_open.store(proc); }
void SetErrorHandlerProc(K32ErrorProc proc)
{
    g_error.store(proc);
    g_reported.store(0);
}

void K32ReportError(int code, int detail)
{
    unsigned bit = (code >= 0 && code < 32) ? (1u << code) : 0u;
    if (bit && (g_reported.fetch_or(bit) & bit)) return;
    if (K32ErrorProc p = g_error.load()) p(code, detail);
}

int K32OpenDataFile(const char* virtualName, int mode)
{
    K32OpenProc p = g_open.load();
    int h = (p && virtualName) ? p(virtualName, mode) : -1;
    if (h < 0) K32ReportError(K32_ERR_NO_FILE, 0);
    return h;
}

int load_polynomials_header(int which) { return (which == 0 || which == 1) ? 1 : 0; }

int load_coefficients()
{
    // The theories are evaluated on demand; a spot check that they answer.
    double p[3];
    if (!k32::TheoryPosition(3, 2451545.0, p) || !std::isfinite(p[0])) {
        K32ReportError(K32_ERR_BAD_FILE, 3);
        return 0;
    }
    return 1;
}

int load_ET_UT()
{
    double v = ET_UT(2451544, 0.5);
    if (!(v > 60.0 && v < 70.0)) {
        K32ReportError(K32_ERR_BAD_FILE, 0);
        return 0;
    }
    return 1;
}

int load_planet_globals() { return GetPlanetGravity(10) > 0.0 && GetPlanetRadius(45) > 0.0 ? 1 : 0; }
int load_GalSatcoefficients() { return 1; }
int load_MarSatcoefficients() { return 1; }
int AllocGalSatCoefficients() { return 1; }
int AllocMarSatCoefficients() { return 1; }

void PlanetShuts()
{
    k32::ClearPositionCaches();
    g_reported.store(0);
}
