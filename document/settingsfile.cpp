// Reading and writing the bytes of settings files.
#include "document/settingsfile.h"
#include "framework/codes.h"
#include <cmath>
#include <cstring>
#include <type_traits>

// Copies all n bytes or none, and a refused read leaves the position where it was. The test
// subtracts from the size because m_pos + n could wrap for a huge n; it relies on m_pos never
// exceeding m_size.
bool ByteReader::Bytes(void* out, size_t n)
{
    if (n > m_size - m_pos)
        return false;
    std::memcpy(out, m_data + m_pos, n);
    m_pos += n;
    return true;
}

namespace {

// Visits the body's fields in file order; the same list serves reading and writing.
template <class Body, class V>
bool VisitBody(Body& b, V&& v)
{
    // This order is the file layout: moving, adding or retyping a field here changes the format
    // for reader and writer alike. The && chain stops at the first visitor that returns false,
    // which is how a short file ends the reading.
    return v(b.m_jd) && v(b.m_dayFraction) && v(b.m_timeDisplayMode) && v(b.m_timeStep) &&
           v(b.m_timeUnit) && v(b.m_timeActivity) && v(b.m_positionType) && v(b.m_ownerType) &&
           v(b.m_ownerIndex) && v(b.m_positionValue[0]) && v(b.m_positionValue[1]) &&
           v(b.m_positionValue[2]) && v(b.m_distanceUnit) && v(b.m_positionStep) &&
           v(b.m_distanceStep) && v(b.m_distanceStepUnit) && v(b.m_centerOnType) &&
           v(b.m_centerOnIndex) && v(b.m_azmAltEntry) && v(b.m_azimuth) && v(b.m_altitude) &&
           v(b.m_directionStep) && v(b.m_directionLon) && v(b.m_directionLat) &&
           v(b.m_fieldOfView) && v(b.m_directionType) && v(b.m_controlledQuantity) &&
           v(b.m_rollRefPlane) && v(b.m_rollAngleDeg) && v(b.m_rollStep) && v(b.m_rollLock) &&
           v(b.m_rollAngle) && v(b.m_frameRoll) && v(b.m_zoom) && v(b.m_zoomStep) &&
           v(b.m_directionCoordSys) && v(b.m_positionCoordSys);
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

bool ReadSettingsHeader(const uint8_t* data, size_t size, SettingsHeader& header)
{
    ByteReader r(data, size);
    return r.I16(header.m_magic) && r.U16(header.m_version) && r.I16(header.m_type);
}

// Checks the magic number before anything is made of the version: a version above the current one
// counts as a bad header, a lower one as an old format.
SettingsReadResult CheckSettingsHeader(const SettingsHeader& header)
{
    if (header.m_magic != kSettingsMagic || header.m_version > kSettingsVersion)
        return SettingsReadResult::BadHeader;
    if (header.m_version < kSettingsVersion)
        return SettingsReadResult::OldFormat;
    return SettingsReadResult::Ok;
}

bool IsSettingsBodyValid(const SettingsFileBody& b)
{
    bool finite = true;
    // The visitor returns true even after a bad value, so the verdict travels in finite; integer
    // fields pass through untested.
    VisitBody(b, [&](const auto& f) {
        if constexpr (std::is_floating_point_v<std::remove_cvref_t<decltype(f)>>)
            finite = finite && std::isfinite(f);
        return true;
    });
    if (!finite)
        return false;
    const int act = b.m_timeActivity;
    if (!(act == -1 || act == 0 || act == 1 || act == 5 || act == 6))
        return false;
    if (!InRange(b.m_timeDisplayMode, 0, 2) || !InRange(b.m_timeUnit, 0, 3) ||
        !InRange(b.m_positionType, 0, 3) || !InRange(b.m_ownerType, 0, 7) ||
        !InRange(b.m_distanceUnit, 0, 4) || !InRange(b.m_distanceStepUnit, 0, 4) ||
        !InRange(b.m_centerOnType, 0, 7) || !InRange(b.m_directionType, 0, 2) ||
        !InRange(b.m_controlledQuantity, 0, 4) || !InRange(b.m_rollRefPlane, 0, 5) ||
        !InRange(b.m_directionCoordSys, 0, 2))
        return false;
    // Sun, planets and moons are indices into tables of 46 bodies.
    if (b.m_ownerType == OBJ_BODY && !InRange(b.m_ownerIndex, 0, kBodyCount - 1))
        return false;
    // Unlike an owner, a centred body may have index -1, which stands for no object: with 46
    // bodies, -1 to 45 pass and 46 fails.
    if (b.m_centerOnType == OBJ_BODY && !InRange(b.m_centerOnIndex, -1, kBodyCount - 1))
        return false;
    // The zoom is derived by dividing by the field of view.
    if (!(b.m_fieldOfView > 0.0))
        return false;
    return true;
}

// Works on local copies and assigns display and body only after every check has passed, so on
// failure the caller keeps its old settings. Bytes beyond the last field are ignored.
SettingsReadResult DecodeSettingsFile(const uint8_t* data, size_t size, DisplaySettings& display,
                                      SettingsFileBody& body)
{
    SettingsHeader h;
    if (!ReadSettingsHeader(data, size, h))
        return SettingsReadResult::Short;
    const SettingsReadResult hr = CheckSettingsHeader(h);
    if (hr != SettingsReadResult::Ok)
        return hr;
    ByteReader r(data, size);
    uint8_t skip[kSettingsHeaderSize];
    r.Bytes(skip, sizeof skip);
    DisplaySettings d;
    SettingsFileBody b;
    if (!r.Bytes(&d, sizeof d))
        return SettingsReadResult::Short;
    const bool complete = VisitBody(b, [&](auto& f) { return r.Bytes(&f, sizeof f); });
    if (!complete)
        return SettingsReadResult::Short;
    if (!IsSettingsBodyValid(b))
        return SettingsReadResult::Damaged;
    // The limits are applied to the swapped record, the form the program uses in memory, so this
    // must come before LimitDisplaySettings.
    SwapDisplaySettings(d);
    if (!LimitDisplaySettings(d))
        return SettingsReadResult::Damaged;
    display = d;
    body = b;
    return SettingsReadResult::Ok;
}

std::vector<uint8_t> EncodeSettingsFile(const DisplaySettings& display, const SettingsFileBody& body)
{
    std::vector<uint8_t> out;
    out.reserve(kSettingsFileSize);
    // Appends a field's raw bytes without padding between fields. It has to return true, or
    // VisitBody would stop and leave the rest of the body out.
    auto put = [&](const auto& f) {
        const auto* p = reinterpret_cast<const uint8_t*>(&f);
        out.insert(out.end(), p, p + sizeof f);
        return true;
    };
    const SettingsHeader h{kSettingsMagic, kSettingsVersion, kSettingsFileType};
    put(h.m_magic);
    put(h.m_version);
    put(h.m_type);
    // The swap works in place, so it is done on a copy and the caller's settings stay as they are.
    DisplaySettings d = display;
    SwapDisplaySettings(d);
    put(d);
    VisitBody(body, put);
    return out;
}
