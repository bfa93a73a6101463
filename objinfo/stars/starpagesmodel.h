// What the star window's pages show, without any window: the position page's texts,
// the colour and luminosity page's texts, marks and colour name, and the multiple-star
// structure page's table and diagram geometry.
#pragma once
#include "objinfo/infotext.h"
#include "objinfo/stars/starrecord.h"
#include "sky/stars_orbits.h"
#include <cstdint>
#include <string>
#include <vector>

// Parsecs of a parallax in radians (0 when there is none).
double StarDistanceParsecs(double parallax);

// ---- POSITION IN SPACE (template 192) -------------------------------------------------
enum StarPositionControl : int {
    IDC_SPOS_CAPTION = 2078,
    IDC_SPOS_RA_LABEL = 1017,
    IDC_SPOS_RA = 1591,
    IDC_SPOS_PM_RA = 1587,
    IDC_SPOS_DEC_LABEL = 1010,
    IDC_SPOS_DEC = 1588,
    IDC_SPOS_PM_DEC = 1589,
    IDC_SPOS_PARALLAX_LABEL = 1675,
    IDC_SPOS_PARALLAX = 1574,
    IDC_SPOS_DISTANCE_LABEL = 1674,
    IDC_SPOS_DISTANCE = 1575,
    IDC_SPOS_RADIAL = 1590,
    IDC_SPOS_VIEW_LABEL = 1593,
    IDC_SPOS_DISTANCE_FIELD = 1011,
    IDC_SPOS_AXES = 1541,
    IDC_SPOS_AXES_LABEL = 2097,
    IDC_SPOS_LABELS = 1542,
    IDC_SPOS_DENSITY = 1543,
    IDC_SPOS_WINDOW = 1540,
};
StripFields StarPositionFields(const StarInfoRecord& r);
// The distance menu's first choice (0 10 pc, 1 100 pc, 2 1000 pc) for a parallax.
int StarStartDistance(double parallax);

// ---- COLOR & LUMINOSITY (template 191) ------------------------------------------------
enum StarColorControl : int {
    IDC_SCOL_APPARENT = 1563,
    IDC_SCOL_ABSOLUTE = 1564,
    IDC_SCOL_V = 1565,
    IDC_SCOL_B = 1566,
    IDC_SCOL_BV = 1568,
    IDC_SCOL_B_LABEL = 1680,
    IDC_SCOL_BV_LABEL = 1682,
    IDC_SCOL_SPECTRUM = 1570,
    IDC_SCOL_COLOUR = 1572,
    IDC_SCOL_VARTYPE_LABEL = 2079,
    IDC_SCOL_VARTYPE = 2080,
};
// The spectral code of a spectral type text: 10 x the class letter's index in
// "OBAFGKMSRNC" + the digit after it; 110 for a text without a class letter, 255 for
// an empty one.
int StarSpectralCode(const std::string& text);
// Absolute magnitude of a magnitude in hundredths at d parsecs; 0 without a distance.
double StarAbsoluteMagnitude(int magnitudeHundredths, double parsecs);
// The HR diagram's spectral value less 10 for a spectral code: 80-89 become 62,
// 90-109 54, 110 and above 74 (S, R/N and C or no class placed among K, G and M).
int StarHRCode(int spectralCode);
// The colour name's string id (120 "Light Blue" ... 126 "Red") of a spectral code,
// 0 when there is no spectral type.
unsigned StarColourNameId(int spectralCode);
// The page's texts; lines: "Catalogs:VarTypes.doc" (line n describes type n).
StripFields StarColorFields(const StarInfoRecord& r, const std::vector<std::string>& varTypes);

// ---- STRUCTURE (template 193) ---------------------------------------------------------
struct StarComponent {
    int32_t hipparcos = -1;
    uint8_t count = 0;
    char letter = 0, reference = 0;
    float angle = 0, separation = 0;  // degrees, arcseconds at 1991.25
    float angleChange = 9999, separationChange = 9999;  // per year; 9998 or more: none
    const VisualOrbit* orbit = nullptr;  // its published orbit about the primary, if any
};
// The components of a multiple-star block (25-byte records in machine order): the
// first record's count, at least 1 and at most the four a block holds. A companion with
// a published orbit about the block's primary gets the orbit, and its 1991.25 measure
// from it.
std::vector<StarComponent> ReadStarComponents(const uint8_t* block);
// Position angle in whole degrees 0..359 in the year; separation in the year: on its
// orbit at the year's start for a companion with one, else moved evenly from 1991.25 by
// the yearly changes. With limit set (the table) the even motion's separation is at least
// 0, and at most 99" for a companion within 99" at 1991.25; one farther out keeps its
// extrapolated figure.
constexpr double kTableSeparationLimit = 99.0;
int ComponentAngleInYear(const StarComponent& c, int year);
double ComponentSeparationInYear(const StarComponent& c, int year, bool limit);
// Arcseconds that a diagram's width stands for.
float StructureScale(float maxSeparation);
// The component that is the star itself: the primary when two or more carry its
// Hipparcos number, the one that does, -1 when none does.
int CurrentStarComponent(const std::vector<StarComponent>& c, int32_t hipparcos);
// Texts of the table (rows of up to three companions, unused rows hidden).
StripFields StarStructureFields(const std::vector<StarComponent>& c, int year);
// Diagram positions (pixels) of the components in a diagram of width W centred at
// (cx, cy): 1991.25 values (current = false) or those of the year; a companion whose
// reference letter matches no placed component is measured from the primary.
std::vector<std::pair<int, int>> StructureDiagramPoints(const std::vector<StarComponent>& c, bool current, int year,
                                                        int W, float scale, int cx, int cy);
// The reference component index of each companion (0 for the primary itself).
std::vector<int> StructureReferences(const std::vector<StarComponent>& c);
