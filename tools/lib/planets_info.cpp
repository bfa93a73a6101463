#include "tools/lib/planets_info.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plinfo {

namespace {

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return f;
        start = tab + 1;
    }
}

bool Number(const std::string& s, double& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(v) && std::fabs(v) < 3.0e38;
}

bool Int16(const std::string& s, int& v)
{
    double d;
    if (!Number(s, d) || d != std::trunc(d) || d < -32768 || d > 32767)
        return false;
    v = int(d);
    return true;
}

void Put16(uint8_t* p, int v)
{
    const auto u = uint16_t(int16_t(v));
    p[0] = uint8_t(u >> 8);
    p[1] = uint8_t(u);
}

void PutFloat(uint8_t* p, double v)
{
    const float f = float(v);
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int k = 0; k < 4; ++k)
        p[k] = uint8_t(u >> (24 - 8 * k));
}

}  // namespace

bool ParseTable(const std::string& text, std::vector<Body>& out, std::string* why)
{
    out.clear();
    std::istringstream in(text);
    std::string line;
    bool header = false;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (!header) {
            header = true;
            continue;
        }
        const auto f = Split(line);
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (f.size() != 18) {
            *why = where + "18 columns expected";
            return false;
        }
        Body b;
        double v[14];
        const int numeric[] = {2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
        if (!Int16(f[0], b.index) || !Int16(f[4], b.tilt[0]) || !Int16(f[5], b.tilt[1]) || !Int16(f[6], b.tilt[2]) ||
            !Int16(f[7], b.central)) {
            *why = where + "bad integer";
            return false;
        }
        for (int k = 0; k < 12; ++k)
            if (!Number(f[size_t(numeric[k])], v[k])) {
                *why = where + "bad number in column " + std::to_string(numeric[k] + 1);
                return false;
            }
        b.name = f[1];
        b.sidereal = v[0];
        b.rotation = v[1];
        b.massRatio = v[2];
        b.albedo = v[3];
        b.density = v[4];
        b.diameter = v[5];
        b.f44 = v[6];
        b.f48 = v[7];
        b.gravity = v[8];
        b.synodic = v[9];
        b.semiMajorAxis = v[10];
        b.eccentricity = v[11];
        if (b.index != int(out.size())) {
            *why = where + "bodies out of order";
            return false;
        }
        if (b.name.empty() || b.name.size() > 9) {
            *why = where + "a name has 1 to 9 characters";
            return false;
        }
        if (b.diameter <= 0) {
            *why = where + "every body has a diameter";
            return false;
        }
        out.push_back(b);
    }
    if (out.size() != size_t(kBodies)) {
        *why = "46 bodies expected, " + std::to_string(out.size()) + " found";
        return false;
    }
    return true;
}

bool ReadTable(const char* path, std::vector<Body>& out, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseTable(ss.str(), out, why);
}

std::vector<uint8_t> Encode(const std::vector<Body>& bodies)
{
    std::vector<uint8_t> out(bodies.size() * kRecordBytes, 0);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Body& b = bodies[i];
        uint8_t* r = &out[i * kRecordBytes];
        Put16(r + 0, b.index);
        std::memcpy(r + 2, b.name.data(), std::min<size_t>(b.name.size(), 9));
        PutFloat(r + 12, b.sidereal);
        PutFloat(r + 16, b.rotation);
        Put16(r + 20, b.tilt[0]);
        Put16(r + 22, b.tilt[1]);
        Put16(r + 24, b.tilt[2]);
        Put16(r + 26, b.central);
        PutFloat(r + 28, b.massRatio);
        PutFloat(r + 32, b.albedo);
        PutFloat(r + 36, b.density);
        PutFloat(r + 40, b.diameter);
        PutFloat(r + 44, b.f44);
        PutFloat(r + 48, b.f48);
        PutFloat(r + 52, b.gravity);
        PutFloat(r + 56, b.synodic);
        PutFloat(r + 60, b.semiMajorAxis);
        PutFloat(r + 64, b.eccentricity);
    }
    return out;
}

}  // namespace plinfo
