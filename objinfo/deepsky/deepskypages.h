// What the pages of the deep-sky windows show, without any window: the fields of each
// page (control id -> text and visibility), the rows its tables mark and the values its
// pictures mark, and which pages a record has.
#pragma once
#include "objinfo/deepsky/deepskyrecords.h"
#include "objinfo/infotext.h"
#include <string>
#include <vector>

// ---------------------------------------------------------------- POSITION IN SPACE
struct DeepSkyPositionModel {
    StripFields fields;          // J2000 position, and the type's velocity, distance or area
    int distanceIndex = 0;       // the view it opens on: 0 "1 kpc", 1 "10 kpc"
    bool placed = false;         // the object is drawn at its distance
    double position[3] = {0, 0, 0};  // parsecs, equatorial J2000
    double ra = 0, dec = 0;      // J2000, radians: the direction line
    std::string name;
};
DeepSkyPositionModel OpenClusterPosition(const OpenClusterDescRecord& r);
DeepSkyPositionModel GlobularClusterPosition(const GlobularClusterDescRecord& r);
DeepSkyPositionModel GalaxyPosition(const GalaxyDescRecord& r);
DeepSkyPositionModel PlanetaryNebulaPosition(const PlanetaryNebulaDescRecord& r);
DeepSkyPositionModel BrightNebulaPosition(const BrightNebulaDescRecord& r);
DeepSkyPositionModel DarkNebulaPosition(const DarkNebulaDescRecord& r);
DeepSkyPositionModel RadioSourcePosition(const RadioSourceDescRecord& r);
DeepSkyPositionModel QSOPosition(const QSODescRecord& r);
DeepSkyPositionModel XRaySourcePosition(const XRaySourceDescRecord& r);

// ---------------------------------------------------------------- shared pieces
// A marked row of an explanation table: +n underlines row n, -n points an arrow at it,
// 0 marks nothing. Codes outside a table give 0.
using TableMarks = std::vector<int>;
// "HD 12345" when the text is only digits and '-', else the text itself.
std::string StarDesignationText(const std::string& text);
// The spectral value a spectral mark picture takes: ParseSpectralType + 10.
int SpectralMarkValue(const std::string& spectralType);
// A magnitude as "%+.2f", empty when not given.
std::string SignedMagnitude(float magnitude);

// ---------------------------------------------------------------- dark nebula
bool DarkNebulaHasTypePage(const DarkNebulaDescRecord& r);
struct DarkNebulaTypeModel {
    StripFields fields;  // 1945 description, 1538 globule sentence
    TableMarks opacity, shape;
};
DarkNebulaTypeModel DarkNebulaType(const DarkNebulaDescRecord& r);

// ---------------------------------------------------------------- bright nebula
bool BrightNebulaHasTypePage(const BrightNebulaDescRecord& r);
bool BrightNebulaHasStarPage(const BrightNebulaDescRecord& r);
struct BrightNebulaTypeModel {
    StripFields fields;  // 1943 type, 1945 description
    TableMarks visibility, type, brightness, colour, shape, structure;
};
BrightNebulaTypeModel BrightNebulaType(const BrightNebulaDescRecord& r);
struct IlluminatingStarModel {
    StripFields fields;
    float magnitude = 9999;  // the magnitude mark
    int spectral = 265;      // the spectral mark's value
    bool swatch = false;
};
IlluminatingStarModel IlluminatingStar(const BrightNebulaDescRecord& r);

// ---------------------------------------------------------------- galaxy
bool GalaxyHasTypePage(const GalaxyDescRecord& r);
// The tuning-fork class 0-10 of a Hubble type text, -1 none.
int HubbleClassOf(const std::string& type);
// The nucleus size row (1 L, 2 S, 3 VS, 4 ES; 0 none) and central brightness row (1-5,
// 0 none) of a nuclear class such as "3ES".
int NucleusSizeRow(const std::string& nuclear);
int CentralBrightnessRow(const std::string& nuclear);
struct GalaxyTypeModel {
    StripFields fields;
    int hubbleClass = -1;
    TableMarks size, brightness;
    bool swatches = false;
    bool diffuseGrey = true, seyfertGrey = true;
};
GalaxyTypeModel GalaxyType(const GalaxyDescRecord& r);

// ---------------------------------------------------------------- clusters
bool OpenClusterHasColourPage(const OpenClusterDescRecord& r);
bool OpenClusterHasStructurePage(const OpenClusterDescRecord& r);
struct ClusterColourModel {
    StripFields fields;
    float first = 9999, second = 9999;  // marks of the two magnitude columns
    int spectral = 265;                 // open clusters: the HR diagram's mark
    bool rows = false;                  // globulars: the light-transmission rows are drawn
};
ClusterColourModel OpenClusterColour(const OpenClusterDescRecord& r);
// "II 3 M N": concentration, range, richness, nebulosity.
std::string TrumplerText(const OpenClusterDescRecord& r);
struct OpenClusterStructureModel {
    StripFields fields;
    int concentrationRow = -1, rangeRow = -1, richnessRow = -1;  // 0-based rows, -1 none
    bool nebulosity = false;
};
OpenClusterStructureModel OpenClusterStructure(const OpenClusterDescRecord& r);

bool GlobularClusterHasColourPage(const GlobularClusterDescRecord& r);
bool GlobularClusterHasStructurePage(const GlobularClusterDescRecord& r);
ClusterColourModel GlobularClusterColour(const GlobularClusterDescRecord& r);
struct GlobularStructureModel {
    StripFields fields;
    int concentration = 0;  // 1-12, 0 none: the arrow
};
GlobularStructureModel GlobularClusterStructure(const GlobularClusterDescRecord& r);
// The arrow's height over a concentration picture of height h at top, or -1.
int ConcentrationArrowY(int concentration, int top, int h);

// ---------------------------------------------------------------- planetary nebula
bool PlanetaryHasVisibilityPage(const PlanetaryNebulaDescRecord& r);
bool PlanetaryHasTypePage(const PlanetaryNebulaDescRecord& r);
IlluminatingStarModel PlanetaryVisibility(const PlanetaryNebulaDescRecord& r);
struct PlanetaryTypeModel {
    StripFields fields;          // 1870 / 2112 expansion velocity, 1873 classes
    std::vector<int> underlined;  // class codes 0-10 whose descriptions are underlined
};
PlanetaryTypeModel PlanetaryType(const PlanetaryNebulaDescRecord& r);

// ---------------------------------------------------------------- QSO, radio, X-ray
bool QSOHasEmissionPage(const QSODescRecord& r);
struct EmissionModel {
    StripFields fields;
    float magnitude = 9999;
    bool bars = false;
    int markedRow1 = 0, markedRow2 = 0;   // X-ray type rows; radio: identified row
    int unidentifiedRow = 0;              // radio sources
};
EmissionModel QSOEmission(const QSODescRecord& r);
EmissionModel RadioSourceType(const RadioSourceDescRecord& r);
EmissionModel XRaySourceType(const XRaySourceDescRecord& r);
// A luminosity text "2.5(3)": mantissa and exponent; split is false when the text is
// not of that form (then mantissa holds it whole).
struct LuminosityParts {
    std::string mantissa, exponent;
    bool split = false;
};
LuminosityParts SplitLuminosity(const std::string& text);
