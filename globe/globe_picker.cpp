#include "globe/globe_picker.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "framework/skyviewstate.h"
#include <algorithm>
#include <cmath>

PickerProjection& GetPickerProjection()
{
    static PickerProjection projection;
    return projection;
}

int PickerProjection::SetGlobeProjectionForRadius(double radius, double distance, const double frame[9],
                                                  double angle, int16_t* screenRadius)
{
    // A half angle of a right angle or more has no usable tangent either.
    const double half = angle / 2;
    if (!(std::tan(half) > 0) || !(half < kPi / 2 - 1e-12) || !g_pSkyViewState) return 0;
    return SetWithScale(radius, distance, frame, g_pSkyViewState->m_projectionScale, screenRadius);
}

int PickerProjection::SetWithScale(double radius, double distance, const double frame[9], double projectionScale,
                                   int16_t* screenRadius)
{
    if (!(radius > 0) || !(distance > 0)) return 0;
    const double q = radius / distance;
    if (!(q <= 1)) return 0;  // the eye inside the body
    const double h = std::fabs(projectionScale / 2);
    const double rad = h * q * std::sqrt(1 - q * q);
    // The screen radius is kept in 16 bits: 32768 itself would not fit, so it fails too.
    if (!(rad >= 0) || rad >= 32768) return 0;
    if (screenRadius) *screenRadius = static_cast<int16_t>(rad);
    // The planets layer draws a body's disc with the radius h q (h sin of the half angle it
    // is seen under) and the globe inside it in perspective: the projection's scale is the
    // one whose outline h' tan(alpha) is that radius, h' = h cos(alpha). With h itself the
    // picked place would lie nearer the centre than the one clicked, by the factor
    // cos(alpha) (0.79 four thousand kilometres above the Earth).
    const double* m = frame;
    m_k = distance / radius;
    const double p[3][4] = {{m[0], m[3], m[6], 0},
                            {-m[1], -m[4], -m[7], 0},
                            {-m[2], -m[5], -m[8], -m_k}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m_p[r][c] = p[r][c];
    m_s = h * std::sqrt(1 - q * q);
    m_threshold = 1 / m_k;
    m_valid = true;
    return 1;
}

int PickerProjection::ProjectLonLat(double longitude, double coLatitude, int16_t* x, int16_t* y) const
{
    const double st = std::sin(coLatitude);
    const double u[3] = {std::cos(longitude) * st, std::sin(longitude) * st, std::cos(coLatitude)};
    const double xi = m_p[0][0] * u[0] + m_p[0][1] * u[1] + m_p[0][2] * u[2];
    const double eta = m_p[1][0] * u[0] + m_p[1][1] * u[1] + m_p[1][2] * u[2];
    const double zeta = m_p[2][0] * u[0] + m_p[2][1] * u[1] + m_p[2][2] * u[2];
    const double d = zeta + m_p[2][3];
    auto pixel = [](double v) {
        v = std::trunc(v + 0.5);
        if (!(v > -32768)) return int16_t(-32768);  // behind-the-eye or degenerate values
        if (v > 32767) return int16_t(32767);
        return static_cast<int16_t>(v);
    };
    if (x) *x = pixel(m_s * xi / d);
    if (y) *y = pixel(m_s * eta / d);
    return zeta > m_threshold ? 1 : 0;
}

int PickerProjection::SolveLinearSystem(int n, double* a, double* b, double* x)
{
    for (int i = 0; i < n; ++i) {
        int pivot = i;
        for (int r = i + 1; r < n; ++r)
            if (std::fabs(a[r * n + i]) > std::fabs(a[pivot * n + i])) pivot = r;
        if (a[pivot * n + i] == 0) return 0;
        if (pivot != i) {
            for (int c = i; c < n; ++c) std::swap(a[i * n + c], a[pivot * n + c]);
            std::swap(b[i], b[pivot]);
        }
        for (int r = i + 1; r < n; ++r) {
            const double f = a[r * n + i] / a[i * n + i];
            for (int c = i; c < n; ++c) a[r * n + c] -= f * a[i * n + c];
            b[r] -= f * b[i];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int c = i + 1; c < n; ++c) sum -= a[i * n + c] * x[c];
        x[i] = sum / a[i * n + i];
    }
    return 1;
}

// One intersection of the line of sight with the sphere: solves for the body vector and
// checks it. 0 when a domain check fails (the operation then ends with 0).
int PickerProjection::Candidate(double xi, double eta, double zeta, double* longitude, double* coLatitude,
                                int* faces) const
{
    double a[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r * 3 + c] = m_p[r][c];
    double b[3] = {xi, eta, zeta}, u[3];
    if (!SolveLinearSystem(3, a, b, u)) return 0;
    // A point of the unit sphere: a component a rounding beyond 1 is 1.
    if (!(std::fabs(u[2]) <= 1 + 1e-9)) return 0;
    u[2] = std::clamp(u[2], -1.0, 1.0);
    const double theta = std::acos(u[2]);
    *coLatitude = theta;
    if (std::fabs(u[2]) == 1) {
        // A pole: longitude 0. It ends the search only when it faces the eye; the far
        // intersection of a line of sight through a pole is the other pole, which is not
        // the place under the pixel.
        *longitude = 0;
        *faces = m_p[2][2] * u[2] > m_threshold ? 1 : 0;
        return 1;
    }
    // The longitude from both components: on a meridian through the centre one of them is
    // (nearly) 0 and the other's ratio to sin(theta) can round past 1, which acos alone
    // would refuse.
    if (!std::isfinite(u[0]) || !std::isfinite(u[1])) return 0;
    double lambda = std::atan2(u[1], u[0]);
    if (lambda <= 0) lambda += 2 * kPi;
    *longitude = lambda;
    *faces = m_p[2][0] * u[0] + m_p[2][1] * u[1] + m_p[2][2] * u[2] > m_threshold ? 1 : 0;
    return 1;
}

int PickerProjection::ScreenToLonLat(int16_t x, int16_t y, double* longitude, double* coLatitude) const
{
    if (!m_valid || !(m_s > 0)) return 0;   // the eye on the surface sees no disc
    // In units of the scale: the line of sight through (X, Y, 1) meets the sphere at
    // depth d from its centre's plane.
    const double X = x / m_s, Y = y / m_s;
    const double rho2 = X * X + Y * Y;
    const double t = 1 + rho2;
    const double disc = t - m_k * m_k * rho2;
    if (disc < 0) return 0;
    const double q = std::sqrt(disc);
    for (int pass = 0; pass < 2; ++pass) {
        const double d = (-m_k + (pass == 0 ? -q : q)) / t;
        const double xi = X * d, eta = Y * d, zeta = d + m_k;
        int faces = 0;
        const int r = Candidate(xi, eta, zeta, longitude, coLatitude, &faces);
        if (r == 0) return 0;
        if (faces) return 1;
    }
    return 0;
}
