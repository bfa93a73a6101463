// Mapping of previous-version settings and data blocks onto the current state.
#include "document/oldsettings.h"
#include "framework/codes.h"
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// Copies the bytes out rather than casting the pointer, because the old blocks are packed: a
// double at offset 74 or an int at 54 is not aligned. Nothing checks the offset, so the caller
// must supply the whole block.
template <class T>
T Get(const uint8_t* p, size_t off)
{
    T v;
    std::memcpy(&v, p + off, sizeof v);
    return v;
}

int16_t I16(const uint8_t* p, size_t off) { return Get<int16_t>(p, off); }
int32_t I32(const uint8_t* p, size_t off) { return Get<int32_t>(p, off); }
double F64(const uint8_t* p, size_t off) { return Get<double>(p, off); }

// Signed 16.16 and 2.30 fixed point, the raw value first increased by 'add'
// (two's-complement wrap as the old program's arithmetic did).
double Fixed(const uint8_t* p, size_t off, uint32_t add = 0)
{
    // The sum is made unsigned because signed overflow is undefined. Raw 98304 gives 1.5; raw
    // 65535 with add 1 gives exactly 1.0.
    return int32_t(uint32_t(I32(p, off)) + add) / 65536.0;
}
double Fract(const uint8_t* p, size_t off, uint32_t add = 0)
{
    return int32_t(uint32_t(I32(p, off)) + add) / 1073741824.0;
}

bool ObserverValid(const OldObserver& o)
{
    if (!std::isfinite(o.m_latitude) || !std::isfinite(o.m_longitude) || !std::isfinite(o.m_distance))
        return false;
    // Planet indexes count from 1 and MapOldOwner subtracts 1, so 0 would become -1. Indexes of
    // other owners are not checked here.
    if ((o.m_ownerCode == 0 || o.m_ownerCode == 1) && (o.m_ownerIndex < 1 || o.m_ownerIndex > kBodyCount))
        return false;
    return true;
}

// Writers by byte offset into the block.
struct Block {
    // Not owned: points at the object being rewritten. Offsets are not bounds-checked and may be
    // odd (251 takes a 16-bit value), hence the memcpy in the writers.
    uint8_t* b;
    void W16(size_t off, int v) { const int16_t x = int16_t(v); std::memcpy(b + off, &x, 2); }
    void W8(size_t off, int v) { b[off] = uint8_t(v); }
    void F32(size_t off, double v) { const float x = float(v); std::memcpy(b + off, &x, 4); }
    int16_t R16(size_t off) const { return I16(b, off); }
};

}  // namespace

// Fills the output before checking it, so after a false return it holds unusable values and must
// be ignored.
bool DecodeOldDataBlock(const uint8_t* p, OldDataBlock& o)
{
    o.m_ra = F64(p, 0);
    o.m_dec = F64(p, 8);
    o.m_azimuth = F64(p, 16);
    o.m_altitude = F64(p, 24);
    o.m_zoomTimesWidth = I32(p, 54);
    o.m_directionStep = F64(p, 74);
    o.m_jd = I32(p, 924);
    o.m_dayFraction = F64(p, 928);
    o.m_observer.m_latitude = F64(p, 972);
    o.m_observer.m_longitude = F64(p, 980);
    o.m_observer.m_distance = F64(p, 988);
    o.m_observer.m_ownerCode = I16(p, 996);
    o.m_observer.m_ownerIndex = I16(p, 998);
    o.m_onSurface = I16(p, 1186);
    o.m_rollRef = I16(p, 1194);
    // Only the floating-point values can be non-finite; the integers, such as the zoom and the day
    // number, are passed on unchecked.
    for (double v : {o.m_ra, o.m_dec, o.m_azimuth, o.m_altitude, o.m_directionStep, o.m_dayFraction})
        if (!std::isfinite(v))
            return false;
    return ObserverValid(o.m_observer);
}

bool DecodeOldSettingsBlock(const uint8_t* p, OldSettingsBlock& o)
{
    o.m_rollRef = p[10];
    o.m_positionType = int8_t(p[26]);
    o.m_observer.m_latitude = F64(p, 1124);
    o.m_observer.m_longitude = F64(p, 1132);
    o.m_observer.m_distance = F64(p, 1140);
    o.m_observer.m_ownerCode = I16(p, 1148);
    o.m_observer.m_ownerIndex = I16(p, 1150);
    // Borrowed, not copied: the caller's buffer must outlive the decoded block for as long as the
    // raw pointer is used.
    o.m_raw = p;
    const bool planet = o.m_observer.m_ownerCode == 0 || o.m_observer.m_ownerCode == 1;
    // The stored position type matters for planet owners only, since MapOldOwner gives the other
    // owners a fixed one.
    if (planet && (o.m_positionType < PositionType::Surface || o.m_positionType > PositionType::Heliocentric))
        return false;
    return ObserverValid(o.m_observer);
}

OldOwnerMapping MapOldOwner(const OldObserver& o, int32_t planetPositionType)
{
    switch (o.m_ownerCode) {
    case 0:
    case 1:
        // From one-based to zero-based: old index 1 becomes body 0. The other owners keep their
        // index as it is.
        return {6, o.m_ownerIndex - 1, planetPositionType};
    case 2:
        return {4, o.m_ownerIndex, 2};
    case 3:
        return {3, o.m_ownerIndex, 2};
    case 4:
        return {7, o.m_ownerIndex, 2};
    default:
        return {0, o.m_ownerIndex, 3};
    }
}

void ApplyOldDisplaySettings(DisplaySettings& settings, const uint8_t* old)
{
    // Starts from the current settings so that fields not written below keep their values. All
    // writes go by byte offset, so a change to the layout of DisplaySettings must be matched here.
    DisplaySettings copy = settings;
    Block d{reinterpret_cast<uint8_t*>(&copy)};
    auto o16 = [&](size_t off) { return I16(old, off); };
    auto u8 = [&](size_t off) { return int(old[off]); };
    auto s8 = [&](size_t off) { return int(int8_t(old[off])); };
    auto low = [&](size_t off) { return int(uint8_t(o16(off) & 0xFF)); };

    // Sun, planets and moons.
    d.W16(492, o16(125));
    for (int i = 0; i <= 10; ++i) {
        d.W8(588 + i, u8(127 + i));
        d.W16(496 + 2 * i, o16(369 + 2 * i));
        d.W8(634 + i, 1);
        // A zero switch word leaves the current per-body bytes alone; otherwise each one takes the
        // low byte of its old 16-bit word.
        if (o16(273))
            d.W8(680 + i, low(275 + 2 * i));
        if (o16(179))
            d.W8(726 + i, low(181 + 2 * i));
    }
    // The remaining bodies come from a second set of old tables. The bases are offset for i
    // starting at 11: the first reads are at 729, 910, 838 and 766.
    for (int i = 11; i < kBodyCount; ++i) {
        d.W8(588 + i, u8(718 + i));
        d.W16(496 + 2 * i, o16(888 + 2 * i));
        if (o16(836))
            d.W8(680 + i, low(816 + 2 * i));
        if (o16(764))
            d.W8(726 + i, low(744 + 2 * i));
    }
    d.W16(900, o16(173));
    d.W16(902, o16(175));
    d.W16(494, o16(727));

    // Globe guides of the planet and moon pages.
    auto page = [&](int option, size_t a, size_t b, size_t c) {
        // Option 0 gives 0, 0, 0 for a, b, c; option 1 gives 1, 0, 1; anything else gives 1, 1, 1.
        const int v1 = option == 0 ? 0 : 1;
        const int v2 = option == 0 || option == 1 ? 0 : 1;
        d.W16(a, v1);
        d.W16(b, v2);
        d.W16(c, v1);
    };
    d.W16(864, s8(368));
    page(u8(367), 868, 876, 870);
    for (size_t off : {872, 874, 878, 880})
        d.W16(off, 0);
    d.W16(866, s8(909));
    page(u8(908), 882, 890, 884);
    for (size_t off : {886, 888, 892, 894})
        d.W16(off, 0);

    // Asteroids.
    d.W16(384, o16(461));
    d.W16(418, o16(503) == 1 ? 0 : 10);
    // Depends on the word at 418 written just above: nonzero picks the old value at 491, zero the
    // one at 487.
    d.F32(436, d.R16(418) != 0 ? Fixed(old, 491, 1) : Fixed(old, 487, 1));
    d.F32(424, Fixed(old, 487, 1));
    d.F32(420, Fixed(old, 491, 1));
    d.F32(432, Fract(old, 495, 1));
    d.F32(428, Fract(old, 499, 1));
    const size_t groupsNew[] = {388, 390, 392, 394, 396, 398, 400, 402, 404, 406, 408, 412};
    const size_t groupsOld[] = {485, 469, 467, 465, 463, 477, 475, 479, 471, 473, 481, 483};
    for (size_t i = 0; i < 12; ++i)
        d.W16(groupsNew[i], o16(groupsOld[i]));
    d.W16(410, 0);
    d.W16(386, 1);

    // Comets.
    d.W16(326, o16(505));
    const int cl = o16(507);
    // Old 1 becomes 10, 2 and 3 both become 11, and any other value 0. The next line reads this
    // result back.
    d.W16(330, cl == 1 ? 10 : (cl == 2 || cl == 3) ? 11 : 0);
    d.F32(348, d.R16(330) != 0 ? Fixed(old, 515) : Fixed(old, 519));
    d.F32(336, Fixed(old, 515));
    d.F32(332, Fixed(old, 519));
    d.F32(344, Fixed(old, 523) / 10);
    d.F32(340, Fixed(old, 527) / 10);
    d.W16(352, o16(509));
    d.W16(354, o16(511));
    d.W16(356, o16(513));
    d.W16(328, 1);

    // Stars.
    d.W16(248, o16(53));
    const int cat = u8(55);
    // Old values 0 to 2 become 3 to 5; a larger one leaves the current setting.
    if (cat <= 2)
        d.W8(250, 3 + cat);
    const int label = s8(60);
    int a = 0;
    switch (label) {
    case 1: a = 10; break;
    case 2: a = 11; break;
    case 4: a = 13; break;
    case 5: a = 14; break;
    case 6: a = 15; break;
    case 7: a = 16; break;
    case 8: a = 17; break;
    default: break;
    }
    // Labels 1, 2 and 4 to 8 take old byte 62; label 3 and all others take byte 61.
    d.W8(255, a ? u8(62) : u8(61));
    d.W8(254, u8(62));
    d.W8(253, u8(61));
    d.W8(257, u8(63));
    d.W8(256, u8(64));
    d.W8(259, u8(69));
    d.W8(258, u8(70));
    d.W8(261, u8(65));
    d.W8(260, u8(67));
    // Scales the word to a percentage. It is read as unsigned so that values above 32767 do not
    // turn negative: 32767 gives 50 and 65534 gives 100.
    d.W8(262, int(uint16_t(o16(73))) * 100 / 65534);
    d.W16(251, o16(77) == 0 ? 1 : 3);
    // Labels 1 to 4 become 10 to 13, all others 0.
    d.W8(263, label >= 1 && label <= 4 ? 9 + label : 0);

    // Deep sky.
    d.W16(200, o16(79));
    // The word at 202 is not written in this function, so the current setting decides which old
    // byte is used.
    d.W8(246, d.R16(202) != 0 ? u8(122) : u8(121));
    d.W8(245, u8(122));
    d.W8(244, u8(121));
    const size_t classNew[] = {212, 214, 216, 218, 220, 222, 224, 226, 228, 230, 232, 234, 236, 238};
    const size_t classOld[] = {93, 95, 97, 83, 85, 87, 89, 99, 101, 109, 113, 115, 111, 117};
    for (size_t i = 0; i < 14; ++i)
        d.W16(classNew[i], o16(classOld[i]));
    const bool flag124 = old[124] != 0;
    auto anyOne = [&](size_t from, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (d.R16(from + 2 * i) == 1)
                return true;
        return false;
    };
    // With some class shown the result is 3 or 4, with none 0 or 1; the lower of each pair applies
    // when old byte 124 is nonzero.
    auto style = [&](bool any) { return any ? (flag124 ? 3 : 4) : (flag124 ? 0 : 1); };
    // The groups are tested on the new class words, so the copy loop above must run first. Only a
    // value of exactly 1 counts as shown.
    d.W16(204, style(anyOne(212, 3)));
    d.W16(206, style(anyOne(218, 4)));
    d.W16(208, style(anyOne(226, 3)));
    d.W16(210, anyOne(232, 4) ? 3 : 0);

    // Constellations.
    d.W16(14, o16(544));
    for (int i = 0; i < kConstellationCount; ++i)
        d.W16(16 + 2 * i, o16(546 + 2 * i));
    d.W16(192, o16(724));
    d.W16(194, o16(722));
    const int names = u8(726);
    d.W16(198, names == 1 ? 12 : names == 2 ? 11 : names == 3 ? 13 : 3);
    d.W16(196, 1);

    // Guides.
    d.W16(264, o16(31));
    d.W16(268, o16(49));
    d.W16(274, o16(49));
    d.W16(270, o16(28) != 0 ? s8(30) : 0);
    for (size_t off : {272, 276, 278})
        d.W16(off, 0);
    // On when either guide of the group is on; it reads the word at 268, so it must follow that
    // write.
    d.W16(266, (o16(28) != 0 || d.R16(268) == 1) ? 1 : 0);
    d.W16(282, o16(47));
    d.W16(288, o16(41));
    d.W16(290, o16(37));
    d.W16(292, o16(39));
    for (size_t off : {284, 286, 294})
        d.W16(off, 0);
    // The group switch is derived from its four members and must come after them.
    d.W16(280, (d.R16(282) == 1 || d.R16(288) == 1 || d.R16(290) == 1 || d.R16(292) == 1) ? 1 : 0);
    d.W16(298, o16(45));
    // One new switch stands for two old ones, so it is on if either was.
    d.W16(300, o16(35) | o16(531));
    d.W16(302, o16(531));
    d.W16(306, o16(531));
    d.W16(308, o16(534));
    d.W16(296, (d.R16(298) == 1 || d.R16(300) == 1 || d.R16(302) == 1 || d.R16(306) == 1 ||
                d.R16(308) == 1) ? 1 : 0);
    for (size_t off = 310; off <= 324; off += 2)
        d.W16(off, 0);

    // The caller's settings change only here, in one assignment, once every derived field has been
    // worked out in the copy.
    settings = copy;
}
