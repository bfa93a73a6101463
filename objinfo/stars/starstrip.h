// What the star strip shows for a star's record and apparent place: control id ->
// text, without any window.
#pragma once
#include "objinfo/infotext.h"
#include "objinfo/stars/starrecord.h"
#include <functional>

enum StarStripControl : int {
    IDC_STAR_LABEL = 1590,
    IDC_STAR_FLAMSTEED = 2074,
    IDC_STAR_BAYER = 1562,
    IDC_STAR_DESIGNATION = 1563,
    IDC_STAR_NUMBER_LABEL = 1974,
    IDC_STAR_NUMBER_WORD = 2077,
    IDC_STAR_NUMBER = 1554,
    IDC_STAR_FROM = 1975,
    IDC_STAR_CATALOGUE = 1547,
    IDC_STAR_RA = 1555,
    IDC_STAR_DEC = 1556,
    IDC_STAR_MAG = 1557,
    IDC_STAR_DIST_LABEL = 1669,
    IDC_STAR_DISTANCE = 1559,
};

// The catalogues of the catalogue menu, in its order.
enum StarCatalogueItem : int { kCatHipparcos, kCatTycho, kCatHd, kCatFk5, kCatBsc };

struct StarStripInput {
    double ra = 0, dec = 0;  // apparent place of the date, radians
    // The constellation 0-87 at a J2000 direction, -1 none; and its abbreviation.
    std::function<int(double ra, double dec)> constellationAt;
    std::function<std::string(int index)> abbreviation;
};

// The first catalogue the star is in (Hipparcos, Tycho, BSC, FK5, HD), -1 none.
int FirstStarCatalogue(const StarInfoRecord& r);
// The star's number in a catalogue; word (may be null) tells whether "number" goes
// with it (all but Tycho).
std::string StarCatalogueNumber(const StarInfoRecord& r, int catalogue, bool* word = nullptr);
// "a" (a Greek letter in the Symbol font) or "K" (a Latin letter), "" for none; greek
// tells which.
std::string BayerLetter(uint8_t code, bool* greek = nullptr);

StripFields StarStripFields(const StarInfoRecord& r, const StarStripInput& in);
