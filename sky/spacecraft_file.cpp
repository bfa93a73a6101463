#include "sky/spacecraft_file.h"
#include "framework/byteorder.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Sequential big-endian field access over one record; the offsets are those of the
// file layout, so the cursor never leaves the record.
class Fields {
public:
    explicit Fields(const uint8_t* p) : m_p(p) {}
    int16_t S(size_t at) const { return ReadShortBE(m_p + at); }
    int32_t L(size_t at) const { return ReadLongBE(m_p + at); }
    double D(size_t at) const { return ReadDoubleBE(m_p + at); }

private:
    const uint8_t* m_p;
};

}  // namespace

int16_t MissionOfRecord(const uint8_t raw[kSpacecraftMissionRecordSize]) { return ReadShortBE(raw + 82); }

void EncodeMissionRecord(const char* name, int16_t mission, uint8_t raw[kSpacecraftMissionRecordSize])
{
    std::memset(raw, 0, kSpacecraftMissionRecordSize);
    if (name)
        std::memcpy(raw, name, std::min<size_t>(std::strlen(name), 81));
    WriteShortBE(raw + 82, mission);
}

int16_t MissionOfSegment(const uint8_t raw[kTrajectorySegmentRecordSize]) { return ReadShortBE(raw + 82); }

void DecodeTrajectorySegment(const uint8_t raw[kTrajectorySegmentRecordSize], TrajectorySegment& s)
{
    const Fields f(raw);
    std::memcpy(s.name, raw, sizeof s.name);
    s.name[sizeof s.name - 1] = 0;
    s.kind = f.S(80);
    s.mission = f.S(82);
    s.hasPrevious = f.S(112);
    s.hasNext = f.S(114);
    s.centralBody = f.S(116);
    s.basePlane = f.S(118);
    s.distanceCode = f.S(120);
    s.anomalyCode = f.S(122);
    s.distanceUnit = f.S(124);
    s.angleUnit = f.S(126);
    s.furtherCode = f.S(128);
    s.equinox = f.D(130);
    s.validFrom = f.D(138);
    s.validTo = f.D(146);
    s.distance = f.D(154);
    s.e = f.D(162);
    s.i = f.D(170);
    s.node = f.D(178);
    s.peri = f.D(186);
    s.anomaly = f.D(194);
    s.epochDay = f.L(202);
    s.epochFraction = f.D(206);
    s.optionF = f.S(214);
    s.optionG = f.D(216);
    s.optionH = f.D(224);
    s.further232 = f.D(232);
    s.optionA = f.S(240);
    s.optionC = f.S(242);
    s.optionD = f.S(244);
    s.optionE = f.S(246);
    s.optionI = f.S(248);
    s.optionJ = f.D(250);
    s.optionK = f.S(258);
    s.further260 = f.D(260);
    for (int b = 0; b < 11; ++b)
        s.perturbers[b] = f.S(268 + 2 * size_t(b));
}

void EncodeTrajectorySegment(const TrajectorySegment& s, uint8_t raw[kTrajectorySegmentRecordSize])
{
    std::memset(raw, 0, kTrajectorySegmentRecordSize);
    std::memcpy(raw, s.name, sizeof s.name);
    raw[79] = 0;
    WriteShortBE(raw + 80, s.kind);
    WriteShortBE(raw + 82, s.mission);
    WriteShortBE(raw + 112, s.hasPrevious);
    WriteShortBE(raw + 114, s.hasNext);
    WriteShortBE(raw + 116, s.centralBody);
    WriteShortBE(raw + 118, s.basePlane);
    WriteShortBE(raw + 120, s.distanceCode);
    WriteShortBE(raw + 122, s.anomalyCode);
    WriteShortBE(raw + 124, s.distanceUnit);
    WriteShortBE(raw + 126, s.angleUnit);
    WriteShortBE(raw + 128, s.furtherCode);
    WriteDoubleBE(raw + 130, s.equinox);
    WriteDoubleBE(raw + 138, s.validFrom);
    WriteDoubleBE(raw + 146, s.validTo);
    WriteDoubleBE(raw + 154, s.distance);
    WriteDoubleBE(raw + 162, s.e);
    WriteDoubleBE(raw + 170, s.i);
    WriteDoubleBE(raw + 178, s.node);
    WriteDoubleBE(raw + 186, s.peri);
    WriteDoubleBE(raw + 194, s.anomaly);
    WriteLongBE(raw + 202, s.epochDay);
    WriteDoubleBE(raw + 206, s.epochFraction);
    WriteShortBE(raw + 214, s.optionF);
    WriteDoubleBE(raw + 216, s.optionG);
    WriteDoubleBE(raw + 224, s.optionH);
    WriteDoubleBE(raw + 232, s.further232);
    WriteShortBE(raw + 240, s.optionA);
    WriteShortBE(raw + 242, s.optionC);
    WriteShortBE(raw + 244, s.optionD);
    WriteShortBE(raw + 246, s.optionE);
    WriteShortBE(raw + 248, s.optionI);
    WriteDoubleBE(raw + 250, s.optionJ);
    WriteShortBE(raw + 258, s.optionK);
    WriteDoubleBE(raw + 260, s.further260);
    for (int b = 0; b < 11; ++b)
        WriteShortBE(raw + 268 + 2 * size_t(b), s.perturbers[b]);
}

int32_t EquinoxCodeOf(double jd)
{
    if (!std::isfinite(jd))
        return -1;
    const double whole = std::floor(jd);
    if (whole == kEquinoxB1950Day)
        return 0;
    if (whole == kEquinox1975Day)
        return 1;
    if (whole == kEquinoxJ2000Day)
        return 2;
    return -1;
}

bool EquinoxOfCode(int32_t code, double& jd)
{
    switch (code) {
    case 0: jd = kEquinoxB1950Day + 0.42345904985; return true;
    case 1: jd = kEquinox1975Day + 0.478429; return true;
    case 2: jd = kEquinoxJ2000Day + 0.0; return true;
    default: return false;
    }
}

void DescriptionFromSegment(const TrajectorySegment& s, SpacecraftDescription& d)
{
    std::memset(&d, 0, sizeof d);
    std::memcpy(d.name, s.name, sizeof s.name);
    d.name[sizeof s.name - 1] = 0;
    d.id = s.mission;
    d.kind = s.kind;
    d.hasPrevious = s.hasPrevious;
    d.hasNext = s.hasNext;
    d.basePlane = s.basePlane;
    d.distanceCode = s.distanceCode;
    d.anomalyCode = s.anomalyCode;
    d.distanceUnit = s.distanceUnit;
    d.angleUnit = s.angleUnit;
    d.furtherCode = s.furtherCode;
    d.centralBody = s.centralBody == 0 ? 10 : s.centralBody - 1;
    d.equinoxCode = EquinoxCodeOf(s.equinox);
    d.validFrom = s.validFrom;
    d.validTo = s.validTo;
    d.distance = s.distance;
    d.e = s.e;
    d.i = s.i;
    d.node = s.node;
    d.peri = s.peri;
    d.anomaly = s.anomaly;
    d.epochDay = s.epochDay;
    d.epochFraction = s.epochFraction;
    d.optionF = s.optionF;
    d.optionG = s.optionG;
    d.optionH = s.optionH;
    d.further256 = s.further232;
    d.optionA = s.optionA;
    d.optionC = s.optionC;
    d.optionD = s.optionD;
    d.optionE = s.optionE;
    d.optionI = s.optionI;
    d.optionJ = s.optionJ;
    d.optionK = s.optionK;
    d.further284 = s.further260;
    for (int b = 0; b < 11; ++b)
        d.perturbers[b] = s.perturbers[b];
}
