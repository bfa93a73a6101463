// The description records of the nine deep-sky classes as the information windows read
// them: native order, field by field as T_NonStellars::GetDescription delivers them
// (the offsets are those of the description files, sky/deepsky_file.h).
#pragma once
#include "sky/deepsky_desc.h"
#include "sky/deepsky_file.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Values at or above this mark a magnitude, colour or velocity that is not given.
constexpr float kDsMissingFrom = 9998.0f;
constexpr uint8_t kDsNoCode = 255;

#pragma pack(push, 1)
struct OpenClusterDescRecord {
    uint8_t m_catalog;        // line of the "OCL" section; 255 user object
    int16_t m_number;         // -1 user object
    char m_numberSuffix;
    uint8_t m_messier;        // 255 none
    float m_ra, m_dec;        // J2000, radians
    uint8_t m_unused13;
    float m_diameter;         // arc minutes; -1 missing
    int16_t m_distance;       // parsecs; -1 missing
    uint8_t m_concentration;  // Trumpler I..IV as 0..3
    uint8_t m_range;          // 1..3
    uint8_t m_richness;       // 0 poor, 1 moderate, 2 rich
    uint8_t m_nebulosity;     // non-zero: nebulosity
    int16_t m_stars;          // -1 missing
    float m_totalMagnitude;   // >= 9998 missing
    float m_brightestStar;    // >= 9998 missing
    char m_spectralType[3];   // hottest star observed
    int16_t m_radialVelocity; // km/s, >= 9998 missing
    float m_age;              // million years, -1 missing
    char m_name[26];
};
struct GlobularClusterDescRecord {
    uint8_t m_catalog;
    int16_t m_number;
    char m_numberSuffix;
    uint8_t m_messier;
    float m_ra, m_dec;
    uint8_t m_unused13;
    float m_diameter;           // arc minutes; -1 missing
    float m_distance;           // kiloparsecs; negative missing
    float m_magnitude;          // V
    float m_colorBV;            // >= 9998 missing
    uint8_t m_spectralCode;     // 10 x class (O..M) + digit; 255 missing
    int16_t m_radialVelocity;   // km/s, >= 9998 missing
    float m_absoluteMagnitude;  // >= 9998 missing
    float m_intrinsicBV;        // <= 0 missing
    uint8_t m_concentration;    // Shapley-Sawyer 1..12, 255 missing
    float m_metallicity;        // [Fe/H], >= 9998 missing
    char m_name[26];
};
struct GalaxyDescRecord {
    uint8_t m_catalog;
    int16_t m_number;           // -1 user object
    char m_numberSuffix;
    uint8_t m_messier;
    float m_ra, m_dec;
    uint8_t m_unused13;
    float m_unused14;
    float m_magnitude;          // V, >= 9998 missing
    float m_colorIndex;         // B-V, <= 0 missing
    float m_size1, m_size2;     // arc minutes, exactly -1 missing
    char m_hubbleType[15];
    char m_unused49[7];
    char m_nuclearClass[5];
    int16_t m_radialVelocity;   // km/s, > 9997 missing
    char m_unused63[3];
    char m_name[26];
};
struct PlanetaryNebulaDescRecord {
    uint8_t m_catalog;          // 255 user object
    char m_pkDesignation[9];
    int16_t m_number;           // negative: none
    char m_numberSuffix;
    uint8_t m_messier;
    float m_ra, m_dec;
    uint8_t m_unused22;
    int16_t m_diameter;         // arc seconds, -1 missing
    float m_magnitude;          // the nebula's, >= 9998 missing
    int16_t m_radialVelocity;   // >= 9998 missing
    uint8_t m_expansionVelocity;  // km/s, 255 missing
    uint8_t m_vvType, m_vvSecondType;  // Vorontsov-Velyaminov 0..10, 255 missing
    char m_centralStar[15];
    float m_centralStarMagnitude;
    uint8_t m_centralStarVariable;
    char m_centralStarSpectrum[10];
    float m_distance;           // kiloparsecs, negative missing
    char m_name[26];
};
struct BrightNebulaDescRecord {
    uint8_t m_catalog;
    int16_t m_number;
    char m_numberSuffix;
    uint8_t m_messier;
    float m_ra, m_dec;
    uint8_t m_unused13;
    float m_size1, m_size2;     // arc minutes, negative missing
    float m_magnitude;
    char m_starDesignation[9];
    float m_starMagnitude;
    uint8_t m_starVariable;
    char m_starSpectrum[11];
    uint8_t m_type;             // 0 emission, 1 reflection, 2 both
    uint8_t m_visibility;       // 0..7 eF .. eB
    uint8_t m_brightness;       // Lynds 1..6
    uint8_t m_color1, m_color2; // 0..6 very red .. very blue
    uint8_t m_shape;            // 0..2
    uint8_t m_structure;        // 0..2
    char m_name[26];
};
struct DarkNebulaDescRecord {
    uint8_t m_catalog;
    int16_t m_number;
    char m_numberSuffix;
    float m_ra, m_dec;
    uint8_t m_unused12;
    int16_t m_size1, m_size2;   // arc minutes, -1 none
    float m_area;               // square degrees, <= 0 none
    uint8_t m_opacity;          // 1..6
    uint8_t m_shape;            // 0..5
    uint8_t m_globule;
    char m_name[26];
};
struct RadioSourceDescRecord {
    uint8_t m_catalog;
    char m_designation[10];
    float m_ra, m_dec;
    uint8_t m_opticalId;        // 0..19
    uint8_t m_unused20;
    float m_magnitude;          // approximate optical
    float m_zShift;             // negative missing
    float m_flux[5];            // jansky at 178, 408, 1400, 2700, 5000 MHz; negative missing
    char m_name[26];
};
struct QSODescRecord {
    uint8_t m_catalog;
    char m_designation[10];
    float m_ra, m_dec;
    uint8_t m_unused19;
    float m_magnitude;
    uint8_t m_magnitudeIsB;
    uint8_t m_variable;
    float m_colorBV, m_colorUB; // >= 9998 missing
    float m_radioFlux;          // jansky, negative missing
    uint8_t m_radioFluxAt408;
    float m_zShift;             // negative missing
    uint8_t m_unused43;
    char m_name[26];
};
struct XRaySourceDescRecord {
    char m_name[12];
    float m_ra, m_dec;
    uint8_t m_catalog;
    float m_radioFlux;          // microjansky, negative missing
    float m_period;             // negative missing
    uint8_t m_periodUnit;       // 0 s, 1 min, 2 d
    char m_luminosity1[8];      // "2.5(3)"
    char m_luminosity2[6];
    float m_distance;           // kiloparsecs, negative missing
    uint8_t m_type;             // XRaySourceType 0..14
    float m_magnitude;
    uint8_t m_band;             // 0 visual, else blue
    char m_spectralType[12];
};
#pragma pack(pop)

static_assert(sizeof(OpenClusterDescRecord) == 69 && offsetof(OpenClusterDescRecord, m_age) == 39);
static_assert(sizeof(GlobularClusterDescRecord) == 72 && offsetof(GlobularClusterDescRecord, m_metallicity) == 42);
static_assert(sizeof(GalaxyDescRecord) == 92 && offsetof(GalaxyDescRecord, m_radialVelocity) == 61);
static_assert(sizeof(PlanetaryNebulaDescRecord) == 94 && offsetof(PlanetaryNebulaDescRecord, m_distance) == 64);
static_assert(sizeof(BrightNebulaDescRecord) == 84 && offsetof(BrightNebulaDescRecord, m_type) == 51);
static_assert(sizeof(DarkNebulaDescRecord) == 50 && offsetof(DarkNebulaDescRecord, m_opacity) == 21);
static_assert(sizeof(RadioSourceDescRecord) == 75 && offsetof(RadioSourceDescRecord, m_flux) == 29);
static_assert(sizeof(QSODescRecord) == 70 && offsetof(QSODescRecord, m_zShift) == 39);
static_assert(sizeof(XRaySourceDescRecord) == 66 && offsetof(XRaySourceDescRecord, m_type) == 48);

template <class R> constexpr DeepSkyDescClass DescClassOf();
template <> constexpr DeepSkyDescClass DescClassOf<OpenClusterDescRecord>() { return kDdOpenCluster; }
template <> constexpr DeepSkyDescClass DescClassOf<GlobularClusterDescRecord>() { return kDdGlobularCluster; }
template <> constexpr DeepSkyDescClass DescClassOf<GalaxyDescRecord>() { return kDdGalaxy; }
template <> constexpr DeepSkyDescClass DescClassOf<PlanetaryNebulaDescRecord>() { return kDdPlanetary; }
template <> constexpr DeepSkyDescClass DescClassOf<BrightNebulaDescRecord>() { return kDdBrightNebula; }
template <> constexpr DeepSkyDescClass DescClassOf<DarkNebulaDescRecord>() { return kDdDarkNebula; }
template <> constexpr DeepSkyDescClass DescClassOf<RadioSourceDescRecord>() { return kDdRadioSource; }
template <> constexpr DeepSkyDescClass DescClassOf<QSODescRecord>() { return kDdQuasar; }
template <> constexpr DeepSkyDescClass DescClassOf<XRaySourceDescRecord>() { return kDdXRaySource; }

// A record of the class with every field at its mark of a missing value.
template <class R> R MissingDeepSkyRecord()
{
    uint8_t buffer[kDeepSkyDescMaxSize];
    FillDeepSkyMissingMarks(DescClassOf<R>(), buffer, sizeof buffer);
    R r;
    std::memcpy(&r, buffer, sizeof r);
    return r;
}
// The record in a native description buffer.
template <class R> R DeepSkyRecordFrom(const uint8_t* buffer)
{
    R r;
    std::memcpy(&r, buffer, sizeof r);
    return r;
}
// The text of a char[N] field, never read past the field.
template <size_t N> std::string FieldText(const char (&field)[N]) { return std::string(field, strnlen(field, N)); }
