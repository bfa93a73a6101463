// The body of the lane placers (included by stars_place.cpp once for each width).
// Before including: V and M the double and mask vector types, N the lanes,
// NX_LANES_NAME the function's name, NX_LANES_TARGET its attributes and
// NX_LANES_SQRT(v) the lane-wise square root.
NX_LANES_TARGET void NX_LANES_NAME(const StarRecord* const* r, const Frame& f, int* x, int* y, bool* ok, Vector3* unit)
{
    V dx, dy, dz, mx, my, mz, par;
    M moves;
    bool any = false;
    for (int i = 0; i < N; ++i) {
        dx[i] = double(r[i]->dir[0]);
        dy[i] = double(r[i]->dir[1]);
        dz[i] = double(r[i]->dir[2]);
        mx[i] = double(r[i]->motion[0]);
        my[i] = double(r[i]->motion[1]);
        mz[i] = double(r[i]->motion[2]);
        par[i] = double(r[i]->parallax);
        const bool m = r[i]->motion[0] || r[i]->motion[1] || r[i]->motion[2];
        moves[i] = m ? -1LL : 0LL;
        any = any || m;
    }
    // The value in every lane (v - 0 is v for every v, -0 included).
#define all(v) ((v) - V{})
    const V full = all(32767.0);
    dx = dx / full;
    dy = dy / full;
    dz = dz / full;
    if (any) {
        const V t = all(f.motionT);
        const V p = par * all(kParallaxUnit);
        const double* P = f.observer;
        const V sx = P ? p * all(P[0]) : all(0.0);
        const V sy = P ? p * all(P[1]) : all(0.0);
        const V sz = P ? p * all(P[2]) : all(0.0);
        dx = moves ? dx + (t * mx - sx) : dx;
        dy = moves ? dy + (t * my - sy) : dy;
        dz = moves ? dz + (t * mz - sz) : dz;
    }
    const T_Stars::Aberration& ab = f.aberration;
    if (ab.valid) {
        const V vx = all(ab.v.x), vy = all(ab.v.y), vz = all(ab.v.z), g = all(ab.g), one = all(1.0);
        const V t = dx * vx + dy * vy + dz * vz;
        const V k = t / (one + g);
        const V q = one / (one + t);
        dx = q * (vx + g * dx + vx * k);
        dy = q * (vy + g * dy + vy * k);
        dz = q * (vz + g * dz + vz * k);
    }
    // Unit length; a vector too short to have a direction points along z.
    const V len2 = dx * dx + dy * dy + dz * dz;
    const M sound = len2 > all(1e-18);
    const V l = NX_LANES_SQRT(len2);
    dx = sound ? dx / l : all(0.0);
    dy = sound ? dy / l : all(0.0);
    dz = sound ? dz / l : all(1.0);
    if (unit)
        for (int i = 0; i < N; ++i)
            unit[i] = {dx[i], dy[i], dz[i]};
    const Matrix3& m = f.view;
    const SkyViewState& vs = *f.state;
    const M inside = dx * all(m.m20) + dy * all(m.m21) + dz * all(m.m22) > all(vs.m_cosFieldOfView);
    const V rx = all(m.m00) * dx + all(m.m01) * dy + all(m.m02) * dz;
    const V ry = all(m.m10) * dx + all(m.m11) * dy + all(m.m12) * dz;
    const V rz = all(m.m20) * dx + all(m.m21) * dy + all(m.m22) * dz;
    const V d = all(vs.m_projectionScale) / (all(double(vs.m_fixedUnit)) + all(32767.0) * rz);
    const V px = all(32767.0) * d * rx, py = all(32767.0) * d * ry;
    const int32_t cx = vs.m_screenSize[0] / 2, cy = vs.m_screenSize[1] / 2;
    for (int i = 0; i < N; ++i) {
        ok[i] = inside[i] != 0;
        x[i] = FixedClampSat(int64_t(cx) - FixedTruncSat(px[i]));
        y[i] = FixedClampSat(int64_t(cy) - FixedTruncSat(py[i]));
    }
#undef all
}
