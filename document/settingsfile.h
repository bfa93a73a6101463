// Settings files (.nx3): a six-byte header, the display-settings block in file byte
// order, then the viewing state, little-endian, without gaps: 1106 bytes in all.
#pragma once
#include "framework/displaysettings.h"
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kSettingsHeaderSize = 6;
constexpr size_t kSettingsFileSize = 1106;
constexpr uint16_t kSettingsVersion = 0x300;
constexpr uint16_t kPreviousSettingsVersion = 0x200;
constexpr int16_t kSettingsFileType = 2;
constexpr int16_t kSettingsMagic = 'N' | ('X' << 8);  // the characters "NX"

struct SettingsHeader {
    int16_t m_magic;
    uint16_t m_version;
    int16_t m_type;
};

// The viewing state as a settings file stores it, in file order.
struct SettingsFileBody {
    int32_t m_jd;
    double m_dayFraction;
    int16_t m_timeDisplayMode;
    double m_timeStep;
    int16_t m_timeUnit;
    int16_t m_timeActivity;
    int16_t m_positionType;
    int16_t m_ownerType;
    int32_t m_ownerIndex;
    double m_positionValue[3];
    int16_t m_distanceUnit;
    double m_positionStep;
    double m_distanceStep;
    int16_t m_distanceStepUnit;
    int16_t m_centerOnType;
    int32_t m_centerOnIndex;
    int16_t m_azmAltEntry;
    double m_azimuth;
    double m_altitude;
    double m_directionStep;
    double m_directionLon;
    double m_directionLat;
    double m_fieldOfView;
    int16_t m_directionType;
    int32_t m_controlledQuantity;
    int16_t m_rollRefPlane;
    int32_t m_rollAngleDeg;
    double m_rollStep;
    int16_t m_rollLock;
    double m_rollAngle;
    double m_frameRoll;
    double m_zoom;
    double m_zoomStep;
    int32_t m_directionCoordSys;
    int32_t m_positionCoordSys;
};

enum class SettingsReadResult {
    Ok,
    BadHeader,   // wrong magic or a version above the current one
    OldFormat,   // a previous-version file: read by the import
    Short,       // the file ends before the body does
    Damaged,     // a value no viewing state can hold (not finite, code out of range)
};

// Reads the six header bytes; false when the data is shorter.
bool ReadSettingsHeader(const uint8_t* data, size_t size, SettingsHeader& header);

// Classifies a header: Ok for the current version, OldFormat below it, BadHeader else.
SettingsReadResult CheckSettingsHeader(const SettingsHeader& header);

// Decodes a whole current-version file. The outputs are written only on Ok.
SettingsReadResult DecodeSettingsFile(const uint8_t* data, size_t size, DisplaySettings& display,
                                      SettingsFileBody& body);

// Checks the codes and values of a decoded body.
bool IsSettingsBodyValid(const SettingsFileBody& body);

// Writes a whole current-version file.
std::vector<uint8_t> EncodeSettingsFile(const DisplaySettings& display, const SettingsFileBody& body);

// Little-endian reading of a byte buffer with bounds checks.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Bytes(void* out, size_t n);
    bool I16(int16_t& v) { return Bytes(&v, 2); }
    bool U16(uint16_t& v) { return Bytes(&v, 2); }
    bool I32(int32_t& v) { return Bytes(&v, 4); }
    bool F64(double& v) { return Bytes(&v, 8); }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }
private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};
