#include "sky/orbits.h"
#include "framework/constants.h"

#include "ephemeris/kosmil32.h"

#include <algorithm>
#include <cmath>

CentralBody CentralBodyOf(int b)
{
    if (b >= 0 && b <= 8)
        return {10, GetPlanetGravity(10), 0};
    if (b == 9)
        return {2, GetPlanetGravity(2), -11};
    if (b == 11 || b == 12)
        return {3, 9.54956314917535e-11, 4};
    if (b >= 13 && b <= 28)
        return {4, GetPlanetGravity(4), 5};
    if (b >= 29 && b <= 37)
        return {5, GetPlanetGravity(5), 6};
    if (b >= 38 && b <= 42)
        return {6, GetPlanetGravity(6), 7};
    if (b == 43 || b == 44)
        return {7, GetPlanetGravity(7), 8};
    if (b == 45)
        return {8, GetPlanetGravity(8), 9};
    return {-1, 0.0, 0};
}

int ShadowCandidates(int b, int out[6])
{
    auto range = [&](int first, int last) {
        int n = 0;
        for (int k = first; k <= last; ++k)
            out[n++] = k;
        return n;
    };
    switch (b) {
    case 2: return range(9, 9);
    case 3: return range(11, 12);
    case 4: return range(13, 17);
    case 5: return range(29, 34);
    case 6: return range(38, 42);
    case 7: return range(43, 44);
    case 8: return range(45, 45);
    case 9: return range(2, 2);
    default: break;
    }
    if (b == 11 || b == 12)
        return range(3, 3);
    if (b >= 13 && b <= 17)
        return range(4, 4);
    if (b >= 29 && b <= 34)
        return range(5, 5);
    if (b >= 38 && b <= 42)
        return range(6, 6);
    if (b == 43 || b == 44)
        return range(7, 7);
    if (b == 45)
        return range(8, 8);
    return 0;
}

int ShadowTestGeometry(int fill, double Rc, double Rr, double Rs, const double caster[3], const double receiver[3],
                       const Matrix3& B, ShadowRecord* out)
{
    constexpr double A = kAuKm;
    const double dc = std::sqrt(caster[0] * caster[0] + caster[1] * caster[1] + caster[2] * caster[2]);
    const double dr = std::sqrt(receiver[0] * receiver[0] + receiver[1] * receiver[1] + receiver[2] * receiver[2]);
    if (!(dr >= dc) || dc <= 0.0 || Rr <= 0.0 || Rs <= Rc)
        return 0;
    const double s = (caster[0] * receiver[0] + caster[1] * receiver[1] + caster[2] * receiver[2]) / dc;
    double rho = std::sqrt(std::max(0.0, dr * dr - s * s)) * A;
    int state = 0;
    bool axisMeets = false, endsShort = false;
    const double L = dc * Rs / (Rs - Rc);
    if (rho <= Rr) {
        state = 1;
        axisMeets = true;
        endsShort = L < s - Rr / A;
    } else {
        rho -= Rr;
    }
    const double P = (Rs + Rc) * s / dc - Rs;
    const double penumbra = P / Rr;
    if (!axisMeets && rho * rho < P * P)
        state = 2;
    double umbra;
    if (endsShort) {
        umbra = ((s - L) - Rr / A) * Rs / (Rr * L);
    } else {
        const double U = Rs - (Rs - Rc) * s / dc;
        umbra = U / Rr;
        if (!axisMeets && rho * rho < U * U)
            state = 1;
    }
    if (state != 0 && fill && out) {
        const Vector3 n = {caster[0] / dc, caster[1] / dc, caster[2] / dc};
        const Vector3 off = {(n.x * s - receiver[0]) * A / Rr, (n.y * s - receiver[1]) * A / Rr,
                             (n.z * s - receiver[2]) * A / Rr};
        const Vector3 axis = Matrix3TransposeMulVector(B, n);  // row vector times matrix
        const Vector3 o = Matrix3TransposeMulVector(B, off);
        out->state = int16_t(state);
        out->umbraRatio = umbra;
        out->penumbraRatio = penumbra;
        out->axis[0] = axis.x;
        out->axis[1] = axis.y;
        out->axis[2] = axis.z;
        out->offset[0] = o.x;
        out->offset[1] = o.y;
        out->offset[2] = o.z;
    }
    return state;
}
