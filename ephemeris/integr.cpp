// Small-body orbit integration: a 15th-order Gauss-Radau integrator with
// adaptive steps (Everhart's scheme with a global error estimate), point-mass
// perturbers from the planetary ephemeris, optional non-gravitational and
// post-Newtonian terms. All running state lives in the IntegrationRecord.
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/integr_bodies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Carries a small body from its start vectors to a target date, forwards or backwards.
// FillIntegrationData must succeed before Integr, which loops over steps: PredictNext guesses the
// force polynomial, TryStep refines it against Forces at the Gauss-Radau nodes and judges the
// error, and an accepted step is published and shown to the callback. The polynomial and the
// natural step length stay in the record, so a later call with another target goes on where the
// last one ended. A failed step clears m_ready, and the record must then be filled again.
constexpr int kMaxStepsPerCall = 1000000;
constexpr double kMinStep = 1e-8;          // days; below this the orbit is given up
constexpr double kDefaultEpsilon = 1e-8;
// Tighter tolerances than 1e-12 only chase the interpolation noise of the
// perturbers' positions.
constexpr int kTightestAccuracy = 12;
// Serves twice: a step whose growth factor falls below 0.25 is rejected, and the inverse, 4, caps
// the growth.
constexpr double kSafety = 0.25;
constexpr double kSpeedOfLight = 173.14463267424034;   // AU/day

// Gauss-Radau spacings on [0, 1] (first node fixed at 0).
constexpr double kNodes[8] = {0.0,
                              0.0562625605369221464656521910318,
                              0.180240691736892364987579942780,
                              0.352624717113169637373907769648,
                              0.547153626330555383001448554766,
                              0.734210177215410531523210605558,
                              0.885320946839095768090359771030,
                              0.977520613561287501891174488626};

// Row j of c turns a Newton-form coefficient g[j] into powers of t: t(t - t1) gives c[1][0] =
// -0.05626 and c[1][1] = 1. The diagonal is 1 throughout, which lets GFromB do without a division.
struct Tables {
    double c[7][7];   // t * prod_{m=1..j} (t - t_m) = sum_k c[j][k] t^(k+1)
    double binom[9][9];
    Tables()
    {
        std::memset(c, 0, sizeof c);
        c[0][0] = 1.0;
        for (int j = 1; j < 7; ++j) {
            for (int k = 0; k <= j; ++k) {
                double prev = (k <= j - 1) ? c[j - 1][k] : 0.0;
                double lower = (k >= 1) ? c[j - 1][k - 1] : 0.0;
                // Multiplies the previous row by (t - t_j): the shifted coefficient, less the node
                // times the unshifted one.
                c[j][k] = lower - kNodes[j] * prev;
            }
        }
        std::memset(binom, 0, sizeof binom);
        for (int n = 0; n < 9; ++n) {
            binom[n][0] = 1.0;
            for (int k = 1; k <= n; ++k) binom[n][k] = binom[n - 1][k - 1] + (k <= n - 1 ? binom[n - 1][k] : 0.0);
        }
    }
};
const Tables kTables;

bool Finite3(const double v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

double Norm(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// What the force function needs for one step.
struct Forces {
    const IntegrationRecord* rec;
    // A code is a BodyIndex plus one, so 3 means index 2, the Earth.
    int central;                 // 0 Sun, else code 1-10
    double mu;
    bool nongrav;
    bool relativity;
    int count = 0;               // perturbers in use
    int body[11];                // BodyIndex of each perturber
    double gm[11];
    // perturber positions relative to the central body at the 8 nodes
    double at[8][11][3];

    // Runs once per Integr call, so a callback that changes the perturber flags or m_mu has no
    // effect on the forces until the next call.
    bool Setup(const IntegrationRecord* r)
    {
        rec = r;
        central = r->m_centralBody;
        mu = r->m_mu;
        nongrav = central == 0 && r->m_optionF == 1;
        relativity = central == 0 && r->m_optionK == 1;
        count = 0;
        if (r->m_optionI != 1) return true;
        bool moonOn = r->m_perturbers[9] != 0;
        for (int b = 0; b <= 10; ++b) {
            if (!r->m_perturbers[b]) continue;
            if (b + 1 == central) continue;          // the central body itself
            // The Sun has index 10 but central code 0, so the test above does not catch it.
            if (b == 10 && central == 0) continue;   // the Sun as central body
            double g = IntegrationBodyGM(b);
            // With the Moon off its mass goes to the Earth: 8.8877e-10 + 0.1093e-10 = 8.9970e-10.
            if (b == 2 && !moonOn) g += IntegrationBodyGM(9);   // Earth stands for Earth + Moon
            if (!(g > 0.0)) continue;
            body[count] = b;
            gm[count] = g;
            ++count;
        }
        return true;
    }

    // Fill the perturber positions for the node times of a step.
    bool Prepare(double t0, double h)
    {
        // The node times do not change while TryStep iterates, so positions are looked up once per
        // attempt and Eval only reads them.
        if (count == 0) return true;
        for (int n = 0; n < 8; ++n) {
            double t = t0 + h * kNodes[n];
            // Floor, not truncation, keeps the fraction in [0, 1) before the start day too: t =
            // -0.25 becomes day -1 and fraction 0.75.
            double day = std::floor(t);
            const int64_t jd64 = static_cast<int64_t>(rec->m_startDay) + static_cast<int64_t>(day);
            if (jd64 < INT32_MIN || jd64 > INT32_MAX) return false;
            const int32_t jd = static_cast<int32_t>(jd64);
            double frac = t - day;
            double centre[3] = {0, 0, 0};
            if (central != 0 && !IntegrationBodyHelio(central - 1, jd, frac, centre)) return false;
            for (int i = 0; i < count; ++i) {
                double p[3];
                if (!IntegrationBodyHelio(body[i], jd, frac, p)) return false;
                for (int k = 0; k < 3; ++k) at[n][i][k] = p[k] - centre[k];
            }
        }
        return true;
    }

    void Eval(int node, const double x[3], const double v[3], double a[3]) const
    {
        double r2 = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
        double r = std::sqrt(r2);
        double f = -mu / (r2 * r);
        for (int k = 0; k < 3; ++k) a[k] = f * x[k];
        for (int i = 0; i < count; ++i) {
            const double* s = at[node][i];
            double d[3] = {s[0] - x[0], s[1] - x[1], s[2] - x[2]};
            double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            double s2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
            double fd = gm[i] / (d2 * std::sqrt(d2));
            double fs = gm[i] / (s2 * std::sqrt(s2));
            // The origin is the central body, which the perturber also pulls; fs takes that
            // acceleration away from the direct pull fd.
            for (int k = 0; k < 3; ++k) a[k] += fd * d[k] - fs * s[k];
        }
        if (relativity) {
            double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            double rv = x[0] * v[0] + x[1] * v[1] + x[2] * v[2];
            double g = mu / (kSpeedOfLight * kSpeedOfLight * r2 * r);
            for (int k = 0; k < 3; ++k) a[k] += g * ((4.0 * mu / r - v2) * x[k] + 4.0 * rv * v[k]);
        }
        if (nongrav) {
            // Marsden-Sekanina water-ice sublimation law, normalised at 1 AU.
            const double alpha = 0.1112620426, r0 = 2.808, m = 2.15, n = 5.093, kk = 4.6142;
            double q = r / r0;
            double g = alpha * std::pow(q, -m) * std::pow(1.0 + std::pow(q, n), -kk);
            double hv[3] = {x[1] * v[2] - x[2] * v[1], x[2] * v[0] - x[0] * v[2], x[0] * v[1] - x[1] * v[0]};
            double hn = Norm(hv);
            // On a purely radial path there is no orbital plane to define the transverse and
            // normal directions, so the whole term is left out, its radial part included.
            if (hn > 0.0) {
                double rh[3] = {x[0] / r, x[1] / r, x[2] / r};
                double nh[3] = {hv[0] / hn, hv[1] / hn, hv[2] / hn};
                double th[3] = {nh[1] * rh[2] - nh[2] * rh[1], nh[2] * rh[0] - nh[0] * rh[2], nh[0] * rh[1] - nh[1] * rh[0]};
                for (int k = 0; k < 3; ++k)
                    a[k] += g * (rec->m_optionG * rh[k] + rec->m_optionH * th[k] + rec->m_optionJ * nh[k]);
            }
        }
    }
};

// Position and velocity at fraction t of a step from the force polynomial.
void Predict(double t, double h, const double x0[3], const double v0[3], const double a0[3], const double b[7][3],
             double x[3], double v[3])
{
    for (int k = 0; k < 3; ++k) {
        // Horner evaluation of the force integrated twice. b[j] belongs to t^(j+1), hence the
        // divisors (j+2)(j+3): 6 for b[0], 72 for b[6]. The velocity below is the single integral,
        // with divisors j+2.
        double px = b[6][k] / 72.0;
        px = b[5][k] / 56.0 + t * px;
        px = b[4][k] / 42.0 + t * px;
        px = b[3][k] / 30.0 + t * px;
        px = b[2][k] / 20.0 + t * px;
        px = b[1][k] / 12.0 + t * px;
        px = b[0][k] / 6.0 + t * px;
        px = a0[k] / 2.0 + t * px;
        x[k] = x0[k] + h * t * (v0[k] + h * t * px);
        double pv = b[6][k] / 8.0;
        pv = b[5][k] / 7.0 + t * pv;
        pv = b[4][k] / 6.0 + t * pv;
        pv = b[3][k] / 5.0 + t * pv;
        pv = b[2][k] / 4.0 + t * pv;
        pv = b[1][k] / 3.0 + t * pv;
        pv = b[0][k] / 2.0 + t * pv;
        pv = a0[k] + t * pv;
        v[k] = v0[k] + h * t * pv;
    }
}

// Inverse of BFromG, solved from the highest coefficient down because g[j] needs every g[m] with m
// > j.
void GFromB(const double b[7][3], double g[7][3])
{
    for (int k = 0; k < 3; ++k) {
        for (int j = 6; j >= 0; --j) {
            double s = b[j][k];
            for (int m = j + 1; m < 7; ++m) s -= kTables.c[m][j] * g[m][k];
            g[j][k] = s;
        }
    }
}

void BFromG(const double g[7][3], double b[7][3])
{
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 7; ++j) {
            double s = 0.0;
            for (int m = j; m < 7; ++m) s += kTables.c[m][j] * g[m][k];
            b[j][k] = s;
        }
}

// Force polynomial of the next step (ratio q of the step lengths), from the
// polynomial of the step just taken re-expanded about its end.
void PredictNext(const double b[7][3], double q, double out[7][3])
{
    for (int k = 0; k < 3; ++k) {
        double qp = q;
        for (int j = 0; j < 7; ++j) {
            double s = 0.0;
            // Puts t = 1 + q*s into the old polynomial; t^(m+1) then yields binom(m+1, j+1)
            // q^(j+1) s^(j+1). With only b[0] and b[1] set and q = 0.5, out[0] = 0.5 b[0] + b[1]
            // and out[1] = 0.25 b[1]. The constant term is dropped, since TryStep evaluates a0
            // afresh.
            for (int m = j; m < 7; ++m) s += kTables.binom[m + 1][j + 1] * b[m][k];
            out[j][k] = qp * s;
            qp *= q;
        }
    }
}

// Rejected asks for another try with the shorter hNext; Failed ends the Integr call.
enum class StepResult { Accepted, Rejected, Failed };

// One attempted step of length h from the record's state. On acceptance the
// state moves on and hNext is the suggested next step.
StepResult TryStep(IntegrationRecord* rec, Forces& forces, double h, double b[7][3], double& hNext, double epsilon)
{
    if (!forces.Prepare(rec->m_time, h)) return StepResult::Failed;
    double a0[3];
    forces.Eval(0, rec->m_x, rec->m_v, a0);
    if (!Finite3(a0)) return StepResult::Failed;
    double F[8][3];
    std::memcpy(F[0], a0, sizeof a0);
    double g[7][3];
    // g has to match the predicted b before the first pass: BFromG sums all seven rows after each
    // node, and the rows of later nodes still hold the prediction.
    GFromB(b, g);
    double prevErr = 1e300;
    double amax = 0.0;
    for (int iter = 0; iter < 12; ++iter) {
        double b6old[3] = {b[6][0], b[6][1], b[6][2]};
        amax = 0.0;
        // Each node refreshes b at once, so the next node is already predicted with the improved
        // polynomial.
        for (int n = 1; n < 8; ++n) {
            double x[3], v[3];
            Predict(kNodes[n], h, rec->m_x, rec->m_v, a0, b, x, v);
            forces.Eval(n, x, v, F[n]);
            if (!Finite3(F[n])) return StepResult::Failed;
            for (int k = 0; k < 3; ++k) {
                double tmp = (F[n][k] - a0[k]) / kNodes[n];
                // Divided differences over the earlier nodes. For n = 2 this is ((F2 - a0) / t2 -
                // g[0]) / (t2 - t1).
                for (int m = 0; m < n - 1; ++m) tmp = (tmp - g[m][k]) / (kNodes[n] - kNodes[m + 1]);
                g[n - 1][k] = tmp;
                amax = std::max(amax, std::fabs(F[n][k]));
            }
            BFromG(g, b);
        }
        double d = 0.0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(b[6][k] - b6old[k]));
        double err = amax > 0.0 ? d / amax : 0.0;
        // Stops at rounding level, or from the third pass on when the change no longer shrinks;
        // more passes would only stir the noise.
        if (err < 1e-16 || (iter > 1 && err >= prevErr)) break;
        prevErr = err;
    }
    double b6 = std::max({std::fabs(b[6][0]), std::fabs(b[6][1]), std::fabs(b[6][2])});
    double ratio = amax > 0.0 ? b6 / amax : 0.0;
    // The last coefficient, relative to the largest force component, is the error measure and
    // varies as the seventh power of h. With epsilon 1e-8 a ratio of 1.28e-6 gives (1/128)^(1/7) =
    // 0.5: the step is accepted and the next is half as long.
    double grow = ratio > 0.0 ? std::pow(epsilon / ratio, 1.0 / 7.0) : 1.0 / kSafety;
    if (!std::isfinite(grow)) return StepResult::Failed;
    grow = std::min(grow, 1.0 / kSafety);
    // Set before the rejection test because the caller retries with this length.
    hNext = h * grow;
    if (grow < kSafety) return StepResult::Rejected;
    double x[3], v[3];
    Predict(1.0, h, rec->m_x, rec->m_v, a0, b, x, v);
    if (!Finite3(x) || !Finite3(v)) return StepResult::Failed;
    // The record's vectors are written only here, so a rejected or failed attempt leaves the start
    // state intact. Integr advances m_time.
    std::memcpy(rec->m_x, x, sizeof x);
    std::memcpy(rec->m_v, v, sizeof v);
    return StepResult::Accepted;
}

bool ValidCentralBody(int code)
{
    return code >= 0 && code <= 10;
}

// Copies the working state into the fields m_position and m_velocity; it must run before the step
// callback for that to see the new state.
void Publish(IntegrationRecord* rec)
{
    std::memcpy(rec->m_position, rec->m_x, sizeof rec->m_x);
    std::memcpy(rec->m_velocity, rec->m_v, sizeof rec->m_v);
}

}  // namespace

// The caller owns the record and releases it with IntegrationShuts. Null means no memory; a fresh
// record is not yet ready for Integr.
IntegrationRecord* InitIntegration()
{
    auto* rec = new (std::nothrow) IntegrationRecord;
    if (!rec) return nullptr;
    std::memset(static_cast<void*>(rec), 0, sizeof *rec);
    InitDefaultIntegrationData(rec);
    return rec;
}

int InitDefaultIntegrationData(IntegrationRecord* rec)
{
    if (!rec) return 0;
    std::memset(static_cast<void*>(rec), 0, sizeof *rec);
    rec->m_restart = 1;
    rec->m_direction = 1.0;
    rec->m_optionI = 1;
    // Planets 0 to 8 are on, the Moon and the Sun off, so by default the Earth carries the Moon's
    // mass.
    for (int b = 0; b <= 8; ++b) rec->m_perturbers[b] = 1;
    rec->m_anyPerturber = 1;
    return 1;
}

int FillIntegrationData(IntegrationRecord* rec)
{
    if (!rec) return 0;
    // Cleared first, so that a refused start leaves a record Integr will not run.
    rec->m_ready = 0;
    rec->m_predictorValid = 0;
    rec->m_stepCount = 0;
    rec->m_lastStep = 0.0;
    rec->m_tableCountLess1 = 0;
    std::memset(rec->m_b, 0, sizeof rec->m_b);
    // The start vectors sit at offsets that are not 8-byte aligned: copy them out.
    double start[3], startV[3];
    std::memcpy(start, rec->m_startPosition, sizeof start);
    std::memcpy(startV, rec->m_startVelocity, sizeof startV);
    const double r = Norm(start);
    const double v = Norm(startV);
    // A zero velocity is accepted, a zero distance is not, as the central force divides by it.
    bool ok = std::isfinite(rec->m_mu) && rec->m_mu > 0.0 && Finite3(start) &&
              Finite3(startV) && r > 0.0 && std::isfinite(rec->m_startFraction) &&
              std::fabs(rec->m_startFraction) < 1e6 && ValidCentralBody(rec->m_centralBody);
    if (!ok) {
        rec->m_lastResult = kIntegrFailed;
        return 0;
    }
    std::memcpy(rec->m_x, start, sizeof rec->m_x);
    std::memcpy(rec->m_v, startV, sizeof rec->m_v);
    rec->m_time = rec->m_startFraction;
    Publish(rec);
    // A usable first step: the caller's, else a fraction of the orbital time scale.
    double scale = 2.0 * k32::kPi * std::sqrt(r * r * r / rec->m_mu) / 40.0;
    if (v > 0.0) scale = std::min(scale, 0.25 * r / v * 4.0);
    double step = rec->m_step;
    // Zero, negative and NaN steps fall back to the scale. The step is a plain length; Integr
    // takes the sign from the target.
    if (!(std::isfinite(step) && step > kMinStep)) step = scale;
    step = std::min(step, std::max(scale * 4.0, kMinStep * 10.0));
    if (!(std::isfinite(step) && step > kMinStep)) step = 1.0;
    rec->m_step = step;
    rec->m_ready = 1;
    rec->m_restart = 0;   // a failed start leaves it set: the record still needs filling
    rec->m_lastResult = kIntegrReached;
    return 1;
}

int Integr(IntegrationRecord* rec)
{
    if (!rec || rec->m_ready != 1) return kIntegrFailed;
    // The record may have been written over since it was filled (it is a
    // plain block that callers copy back and forth): check what is read.
    if (!std::isfinite(rec->m_time) || std::fabs(rec->m_time) > 1e9 || !Finite3(rec->m_x) || !Finite3(rec->m_v) ||
        !(Norm(rec->m_x) > 0) || !std::isfinite(rec->m_mu) || !(rec->m_mu > 0) || !std::isfinite(rec->m_step) ||
        !(rec->m_step >= kMinStep) || !ValidCentralBody(rec->m_centralBody) ||
        (rec->m_predictorValid && !std::isfinite(rec->m_lastStep))) {
        rec->m_lastResult = kIntegrFailed;
        return kIntegrFailed;
    }
    Forces forces;
    forces.Setup(rec);
    double epsilon = kDefaultEpsilon;
    // m_optionA counts decimal digits: 10 gives 1e-10, 15 is held at 1e-12, and values below 1
    // keep the default.
    if (rec->m_optionA >= 1) epsilon = std::pow(10.0, -std::min<int>(rec->m_optionA, kTightestAccuracy));
    int result = kIntegrReached;
    bool finishing = false;   // the callback asked to stop near the target: no more callbacks
    for (int steps = 0;; ++steps) {
        // Worked out anew on every pass because the callback may move the target. The difference
        // is taken in 64 bits so that distant day numbers cannot overflow.
        double target = static_cast<double>(static_cast<int64_t>(rec->m_targetDay) - rec->m_startDay) +
                        rec->m_targetFraction;
        if (!std::isfinite(target) || std::fabs(target) > 1e9) {
            result = kIntegrFailed;
            break;
        }
        double remaining = target - rec->m_time;
        if (std::fabs(remaining) <= 1e-11) {
            rec->m_time = target;
            break;
        }
        if (steps >= kMaxStepsPerCall) {
            result = kIntegrFailed;
            break;
        }
        double dir = remaining > 0 ? 1.0 : -1.0;
        double natural = rec->m_step;
        double h = dir * natural;
        bool truncated = false;
        if (std::fabs(h) >= std::fabs(remaining)) {
            h = remaining;
            truncated = true;
        }
        double b[7][3];
        if (rec->m_predictorValid && rec->m_lastStep != 0.0) {
            // q is negative when the direction has turned since the last step; the expansion still
            // holds. Beyond 8 step lengths the extrapolation is dropped and the iteration starts
            // from zero.
            double q = h / rec->m_lastStep;
            if (std::fabs(q) <= 8.0)
                PredictNext(rec->m_b, q, b);
            else
                std::memset(b, 0, sizeof b);
        } else {
            std::memset(b, 0, sizeof b);
        }
        double hNext = h;
        StepResult sr;
        for (;;) {
            double bTry[7][3];
            // TryStep overwrites its polynomial even when it rejects, so it gets a copy and b
            // stays usable for the rescaling.
            std::memcpy(bTry, b, sizeof b);
            sr = TryStep(rec, forces, h, bTry, hNext, epsilon);
            if (sr == StepResult::Accepted) {
                std::memcpy(b, bTry, sizeof b);
                break;
            }
            if (sr == StepResult::Failed) break;
            // Rejected: shorter step from the same start, polynomial rescaled.
            double q = hNext / h;
            // From an unchanged start, coefficient j scales as q^(j+1): q = 0.2 multiplies b[0] by
            // 0.2 and b[1] by 0.04.
            double qp = q;
            for (int j = 0; j < 7; ++j, qp *= q)
                for (int k = 0; k < 3; ++k) b[j][k] *= qp;
            h = hNext;
            // The shortened step no longer ends on the target, so the time must advance by h
            // instead of jumping there.
            truncated = false;
            if (std::fabs(h) < kMinStep) {
                sr = StepResult::Failed;
                break;
            }
        }
        if (sr != StepResult::Accepted) {
            result = kIntegrFailed;
            rec->m_ready = 0;
            break;
        }
        // Taking the target itself keeps rounding errors out of the final time.
        rec->m_time = truncated ? target : rec->m_time + h;
        std::memcpy(rec->m_b, b, sizeof b);
        rec->m_lastStep = h;
        rec->m_predictorValid = 1;
        double next = std::fabs(hNext);
        if (truncated) {
            // a step cut short to land on the target says little about the
            // natural step, unless the error asks for a shorter one
            if (next < std::fabs(h)) rec->m_step = std::max(next, kMinStep * 10.0);
        } else
            rec->m_step = std::max(next, kMinStep * 10.0);
        ++rec->m_stepCount;
        Publish(rec);
        if (!finishing && rec->m_stepProc && rec->m_stepProc(rec) != 0) {
            finishing = true;
            double newTarget = static_cast<double>(static_cast<int64_t>(rec->m_targetDay) - rec->m_startDay) +
                               rec->m_targetFraction;
            // A target within one step of the present time is still run to, without further
            // callbacks. Otherwise, NaN included, the call stops here; m_ready stays set, so the
            // integration can be resumed.
            if (!(std::fabs(newTarget - rec->m_time) <= rec->m_step)) {
                result = kIntegrStopped;
                break;
            }
        }
    }
    Publish(rec);
    rec->m_lastResult = static_cast<int16_t>(result);
    return result;
}

void IntegrationShuts(IntegrationRecord* rec)
{
    delete rec;
}
