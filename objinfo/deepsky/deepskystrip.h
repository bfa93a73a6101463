// What the strips of the nine deep-sky windows show: one filler for the fields they
// share (position of date, dimensions, designation, constellation) and one function a
// class for its own fields. Control id -> text and visibility, without any window.
#pragma once
#include "objinfo/deepsky/deepskyrecords.h"
#include "objinfo/infotext.h"
#include <functional>
#include <string>

// Strip controls of the deep-sky templates.
enum DeepSkyStripControl : int {
    IDC_DS_RA_LABEL = 1017,
    IDC_DS_RA = 1019,
    IDC_DS_DEC_LABEL = 1010,
    IDC_DS_DEC = 1020,
    IDC_DS_CONSTELLATION = 2075,
    IDC_DS_MAG_LABEL = 2010,
    IDC_DS_MAG = 2011,
    IDC_DS_SIZE_LABEL = 2004,
    IDC_DS_SIZE = 2005,
    IDC_DS_DIST_LABEL = 2006,
    IDC_DS_DISTANCE = 2007,
    IDC_DS_NAME_LABEL = 1915,
    IDC_DS_DESIGNATION = 2008,
    IDC_DS_DESIGNATION_LABEL = 2009,   // quasars and radio sources
    IDC_DS_RADIO_DESIGNATION = 2170,   // radio sources
    IDC_DS_XRAY_NAME = 2146,           // X-ray sources
};

// The text of a field that only shows or hides its control (a label keeps its own).
inline const char* const kKeepText = "\x01";

struct DeepSkyStripInput {
    int32_t id = 0;           // the object id (a user object has bit 31)
    double ra = 0, dec = 0;   // apparent place of the date, radians
    // The constellation 0-87 at a direction, -1 none; and its abbreviation.
    std::function<int(double ra, double dec)> constellationAt;
    std::function<std::string(int index)> abbreviation;
    // The line of catalogue code `code` in a section of CATALOGS.TAB, "" when there is none.
    std::function<std::string(const char* section, int code)> cataloguePrefix;
};

// Two sizes in arc minutes, either of which may be absent, as "30' x 59'" or
// "0.5° x 1.5°": one unit for both, degrees when the second size (else the only one) is
// 60' or more; whole arc minutes or one decimal. Empty when neither is given.
std::string DeepSkySizePair(double a, bool hasA, double b, bool hasB, bool wholeMinutes);
// A distance in parsecs as light years: whole hundreds above 1000 ("4800 l.y."), else
// the whole number ("998 l.y.").
std::string LightYearsText(double parsecs);
// "M 44, " before a catalogue designation when the object has both a name and a
// Messier number (an unnamed one already goes by its Messier number).
std::string MessierPrefix(uint8_t messier, const std::string& name);
// A magnitude as "%.2f", empty when not given.
std::string StripMagnitude(float magnitude);

StripFields OpenClusterStrip(const OpenClusterDescRecord& r, const DeepSkyStripInput& in);
StripFields GlobularClusterStrip(const GlobularClusterDescRecord& r, const DeepSkyStripInput& in);
StripFields GalaxyStrip(const GalaxyDescRecord& r, const DeepSkyStripInput& in);
StripFields PlanetaryNebulaStrip(const PlanetaryNebulaDescRecord& r, const DeepSkyStripInput& in);
StripFields BrightNebulaStrip(const BrightNebulaDescRecord& r, const DeepSkyStripInput& in);
StripFields DarkNebulaStrip(const DarkNebulaDescRecord& r, const DeepSkyStripInput& in);
StripFields RadioSourceStrip(const RadioSourceDescRecord& r, const DeepSkyStripInput& in);
StripFields QSOStrip(const QSODescRecord& r, const DeepSkyStripInput& in);
StripFields XRaySourceStrip(const XRaySourceDescRecord& r, const DeepSkyStripInput& in);

// The string-table text of id.
std::string DeepSkyString(unsigned id);
