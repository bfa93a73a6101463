// Builds ephemeris/outer_orbits_table.inc: the orbits of Uranus and Pluto
// integrated with the library's own integrator under the Sun (with the mass
// of the inner planets) and the giant planets of the library's series, and
// stored as Chebyshev fits over fixed segments.
//
// The start state of each body at J2000 is found by least squares on the
// reference positions of a ten-year arc around that epoch (epoch_arc.txt,
// made by make_epoch_arc.sh); from there the orbit is integrated forwards
// and backwards over the whole range of the table.
//
//   nx_make_outer_orbits tools/outer_orbits/epoch_arc.txt ephemeris/outer_orbits_table.inc
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/kosmil32_integr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kJ2000 = 2451545.0;
using k32::kPi;

struct BodySetup {
    int code;              // library code
    const char* name;
    double length;         // segment length, days
    int count;             // Chebyshev coefficients per coordinate
};

// The table covers at least JD -40,000 (4823 BC) to JD 5,750,000 (AD 11,030),
// in whole segments counted from J2000.
constexpr double kFirstDay = -40000.0 - kJ2000;
constexpr double kLastDay = 5750000.0 - kJ2000;

const BodySetup kBodies[] = {
    {7, "Uranus", 8192.0, 21},
    {9, "Pluto", 8192.0, 20},
};

struct ArcPoint {
    double t;  // days from J2000
    double p[3];
};

// One integration started from a state at J2000, advanced through times that
// all lie on one side of the epoch, in order away from it.
class Orbit {
public:
    Orbit(const BodySetup& body, const double state[6])
        : r_(k32::NewOuterOrbitIntegration(body.code, state)), ok_(r_ != nullptr)
    {
    }
    ~Orbit() { IntegrationShuts(r_); }
    Orbit(const Orbit&) = delete;
    Orbit& operator=(const Orbit&) = delete;

    // Position and velocity at t days from J2000.
    bool At(double t, double pos[3], double vel[3])
    {
        if (!ok_) return false;
        double jd = kJ2000 + t;
        int32_t day = static_cast<int32_t>(std::floor(jd));
        double fraction = jd - std::floor(jd);
        r_->m_targetDay = day;
        std::memcpy(&r_->m_targetFraction, &fraction, sizeof fraction);
        if (Integr(r_) != kIntegrReached) {
            double step, time, last;
            std::memcpy(&step, &r_->m_step, sizeof step);
            std::memcpy(&time, &r_->m_time, sizeof time);
            std::memcpy(&last, &r_->m_lastStep, sizeof last);
            std::fprintf(stderr, "integration stopped at day %.3f (step %.3g, last %.3g, %d steps)\n", time, step,
                         last, r_->m_stepCount);
            return ok_ = false;
        }
        std::memcpy(pos, r_->m_position, 3 * sizeof(double));
        if (vel) std::memcpy(vel, r_->m_velocity, 3 * sizeof(double));
        return true;
    }

private:
    IntegrationRecord* r_;
    bool ok_ = false;
};

// Positions at the arc's times (forwards and backwards from the epoch).
bool ArcPositions(const BodySetup& body, const double state[6], const std::vector<ArcPoint>& arc,
                  std::vector<double>& out)
{
    out.assign(arc.size() * 3, 0.0);
    for (int dir : {1, -1}) {
        Orbit orbit(body, state);
        std::vector<size_t> order;
        for (size_t i = 0; i < arc.size(); ++i)
            if ((dir > 0) == (arc[i].t >= 0)) order.push_back(i);
        if (dir < 0) std::reverse(order.begin(), order.end());
        for (size_t i : order)
            if (!orbit.At(arc[i].t, &out[i * 3], nullptr)) return false;
    }
    return true;
}

bool Solve6(double a[6][6], double b[6])
{
    for (int i = 0; i < 6; ++i) {
        int piv = i;
        for (int r = i + 1; r < 6; ++r)
            if (std::fabs(a[r][i]) > std::fabs(a[piv][i])) piv = r;
        if (a[piv][i] == 0.0) return false;
        std::swap(a[i], a[piv]);
        std::swap(b[i], b[piv]);
        for (int r = 0; r < 6; ++r) {
            if (r == i) continue;
            double f = a[r][i] / a[i][i];
            for (int c = i; c < 6; ++c) a[r][c] -= f * a[i][c];
            b[r] -= f * b[i];
        }
    }
    for (int i = 0; i < 6; ++i) b[i] /= a[i][i];
    return true;
}

// Least-squares start state at J2000 from the arc (Gauss-Newton with
// numerical partial derivatives).
bool FitStartState(const BodySetup& body, const std::vector<ArcPoint>& arc, double state[6])
{
    // First guess: the arc point nearest the epoch and the mean motion around it.
    size_t k = 0;
    for (size_t i = 0; i < arc.size(); ++i)
        if (std::fabs(arc[i].t) < std::fabs(arc[k].t)) k = i;
    if (k == 0 || k + 1 >= arc.size()) return false;
    for (int c = 0; c < 3; ++c) {
        state[3 + c] = (arc[k + 1].p[c] - arc[k - 1].p[c]) / (arc[k + 1].t - arc[k - 1].t);
        state[c] = arc[k].p[c] - state[3 + c] * arc[k].t;
    }
    std::vector<double> base, moved;
    for (int iter = 0; iter < 6; ++iter) {
        if (!ArcPositions(body, state, arc, base)) return false;
        double rms = 0;
        for (size_t i = 0; i < arc.size(); ++i)
            for (int c = 0; c < 3; ++c) rms += std::pow(arc[i].p[c] - base[i * 3 + c], 2);
        rms = std::sqrt(rms / (3.0 * arc.size()));
        std::fprintf(stderr, "%s: iteration %d, rms residual %.3e AU\n", body.name, iter, rms);
        std::vector<std::vector<double>> partial(6);
        for (int j = 0; j < 6; ++j) {
            double s[6];
            std::memcpy(s, state, sizeof s);
            double h = j < 3 ? 1e-6 : 1e-9;
            s[j] += h;
            if (!ArcPositions(body, s, arc, moved)) return false;
            partial[j].resize(moved.size());
            for (size_t i = 0; i < moved.size(); ++i) partial[j][i] = (moved[i] - base[i]) / h;
        }
        double a[6][6] = {}, b[6] = {};
        for (size_t i = 0; i < arc.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                double res = arc[i].p[c] - base[i * 3 + c];
                for (int p = 0; p < 6; ++p) {
                    b[p] += partial[p][i * 3 + c] * res;
                    for (int q = 0; q < 6; ++q) a[p][q] += partial[p][i * 3 + c] * partial[q][i * 3 + c];
                }
            }
        if (!Solve6(a, b)) return false;
        for (int j = 0; j < 6; ++j) state[j] += b[j];
    }
    return true;
}

struct Segment {
    double start;
    std::vector<double> c;  // x coefficients, then y, then z
};

// Integrates over the whole table and fits every segment; reports the largest
// difference between the fits and the integration at points between the nodes.
bool BuildSegments(const BodySetup& body, const double state[6], std::vector<Segment>& segments)
{
    const double L = body.length;
    const int n = body.count;
    const long first = static_cast<long>(std::floor(kFirstDay / L));
    const long last = static_cast<long>(std::floor(kLastDay / L));
    segments.assign(last - first + 1, Segment{});
    double worstFit = 0.0;
    constexpr int kChecks = 9;
    for (int dir : {1, -1}) {
        Orbit orbit(body, state);
        for (long key = dir > 0 ? 0 : -1; dir > 0 ? key <= last : key >= first; key += dir) {
            Segment& seg = segments[key - first];
            seg.start = key * L;
            // Nodes and check points, in the direction of integration.
            struct Sample {
                double t;
                bool node;
                int index;
                double p[3];
            };
            std::vector<Sample> samples;
            // Chebyshev extrema, both ends included: neighbouring segments share
            // the integrated position at their join.
            for (int j = 0; j < n; ++j) {
                double x = std::cos(kPi * j / (n - 1));
                samples.push_back({seg.start + (x + 1.0) * 0.5 * L, true, j, {}});
            }
            for (int j = 0; j < kChecks; ++j)
                samples.push_back({seg.start + (j + 0.5) / kChecks * L, false, j, {}});
            std::sort(samples.begin(), samples.end(),
                      [dir](const Sample& a, const Sample& b) { return dir > 0 ? a.t < b.t : a.t > b.t; });
            for (Sample& s : samples)
                if (!orbit.At(s.t, s.p, nullptr)) {
                    std::fprintf(stderr, "%s: integration failed at day %.1f\n", body.name, s.t);
                    return false;
                }
            std::vector<double> values(n * 3);
            for (const Sample& s : samples)
                if (s.node)
                    for (int c = 0; c < 3; ++c) values[s.index * 3 + c] = s.p[c];
            seg.c.assign(3 * n, 0.0);
            for (int k = 0; k < n; ++k)
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int j = 0; j < n; ++j)
                        sum += values[j * 3 + c] * std::cos(kPi * k * j / (n - 1)) * (j == 0 || j == n - 1 ? 0.5 : 1.0);
                    seg.c[c * n + k] = sum * (k == 0 || k == n - 1 ? 1.0 : 2.0) / (n - 1);
                }
            for (const Sample& s : samples) {
                if (s.node) continue;
                double x = 2.0 * (s.t - seg.start) / L - 1.0;
                double d2 = 0;
                for (int c = 0; c < 3; ++c) {
                    double t0 = 1, t1 = x, v = seg.c[c * n] + seg.c[c * n + 1] * x;
                    for (int k = 2; k < n; ++k) {
                        double t2 = 2 * x * t1 - t0;
                        v += seg.c[c * n + k] * t2;
                        t0 = t1;
                        t1 = t2;
                    }
                    d2 += (v - s.p[c]) * (v - s.p[c]);
                }
                worstFit = std::max(worstFit, std::sqrt(d2));
            }
        }
    }
    std::fprintf(stderr, "%s: %zu segments, largest fit error %.2e AU\n", body.name, segments.size(), worstFit);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s epoch_arc.txt outer_orbits_table.inc\n", argv[0]);
        return 2;
    }
    // The giants pull with their series positions, whatever table is built in.
    k32::SetOuterOrbitsEnabled(false);
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<ArcPoint> arcs[10];
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        int code;
        double jd;
        ArcPoint a;
        if (!(ls >> code >> jd >> a.p[0] >> a.p[1] >> a.p[2]) || code < 1 || code > 9) {
            std::fprintf(stderr, "bad line: %s\n", line.c_str());
            return 1;
        }
        a.t = jd - kJ2000;
        arcs[code].push_back(a);
    }
    std::string out;
    out += "// Generated by tools/outer_orbits (nx_make_outer_orbits) from tools/outer_orbits/epoch_arc.txt.\n";
    out += "// Do not edit: run the tool again.\n";
    char buf[160];
    for (const BodySetup& body : kBodies) {
        double state[6];
        if (arcs[body.code].size() < 20 || !FitStartState(body, arcs[body.code], state)) {
            std::fprintf(stderr, "%s: no start state\n", body.name);
            return 1;
        }
        std::fprintf(stderr, "%s: state at J2000 %.15f %.15f %.15f %.15e %.15e %.15e\n", body.name, state[0],
                     state[1], state[2], state[3], state[4], state[5]);
        std::vector<Segment> segments;
        if (!BuildSegments(body, state, segments)) return 1;
        std::snprintf(buf, sizeof buf, "\n// %s: start state at J2000 (AU, AU/day)\nconstexpr double k%sStart[6] = {",
                      body.name, body.name);
        out += buf;
        for (int i = 0; i < 6; ++i) {
            std::snprintf(buf, sizeof buf, "%.17g%s", state[i], i < 5 ? ", " : "};");
            out += buf;
        }
        std::snprintf(buf, sizeof buf, "\nconstexpr double k%sFirst = %.1f, k%sLength = %.1f;\n", body.name,
                      segments.front().start, body.name, body.length);
        out += buf;
        std::snprintf(buf, sizeof buf, "constexpr int k%sCount = %d, k%sSegments = %zu;\n", body.name, body.count,
                      body.name, segments.size());
        out += buf;
        std::snprintf(buf, sizeof buf, "const double k%sCoefficients[] = {\n", body.name);
        out += buf;
        for (const Segment& seg : segments) {
            for (size_t i = 0; i < seg.c.size(); ++i) {
                // digits down to 1e-11 AU, far below what the fits reach
                double mag = std::fabs(seg.c[i]);
                int digits = mag > 1e-11 ? static_cast<int>(std::ceil(std::log10(mag / 1e-11))) : 1;
                digits = std::clamp(digits, 1, 14);
                std::snprintf(buf, sizeof buf, "%.*g,%s", digits, seg.c[i], (i + 1) % 6 == 0 ? "\n" : " ");
                out += buf;
            }
            if (seg.c.size() % 6) out += "\n";
        }
        out += "};\n";
    }
    FILE* f = std::fopen(argv[2], "w");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr, "wrote %s (%zu bytes)\n", argv[2], out.size());
    return 0;
}
