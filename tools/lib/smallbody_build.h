// Builds the small-body catalogue files (sky/smallbody_file.h) from the planetarium
// data package's small-body lists: JSON documents with a "fields" list and a "data"
// table, one row per body, as the JPL small-body database query answers them.
#pragma once
#include "sky/smallbody_file.h"
#include <cstdint>
#include <string>
#include <vector>

struct AsteroidFiles {
    std::vector<uint8_t> elements;      // AST_SPH.DAT
    std::vector<uint8_t> names;         // AST_ND.DAT
    std::vector<uint8_t> descriptions;  // AST_DESC.DAT
    long count = 0;
    long groupCounts[13] = {};          // by AsteroidGroup, 12 for no group
    std::vector<std::string> skipped;   // listed without a complete orbit or H
    std::vector<std::string> notMoved;  // kept at their listed epoch: their orbit could not be followed
};

// The one epoch every build brings the catalogue's asteroid elements to, so that the
// data stays the same from build to build: 2027 January 1.0 TT (JD 2461406.5).
constexpr double kAsteroidCatalogueEpoch = 2461406.5;

// Moves osculating elements about the Sun (J2000 ecliptic, elliptic) to the time jd:
// the state at their epoch is integrated with the planets' pull (the ephemeris
// library's small-body integrator, as the program's precise orbit runs it) and turned
// back into osculating elements about the Sun at jd, the new epoch. False, with out
// untouched, when the orbit cannot be followed there or ends open (or within 1e-5 of
// e = 1).
bool MoveElementsToEpoch(const SmallBodyElements& in, double jd, SmallBodyElements& out);

// Builds the three asteroid files from the text of asteroids.dat. False with the
// reason in *why when the text breaks a rule the readers rely on: a missing field,
// a value that is not a number, an open orbit, H beyond the magnitude class byte,
// a name or designation that does not fit, more than 32767 asteroids.
// With an epoch (a Julian date, not 0) every body's elements are moved to it
// (MoveElementsToEpoch) on up to `threads` threads; a body whose orbit cannot be
// followed keeps its listed elements and epoch and is named in notMoved. The result
// does not depend on the number of threads.
bool BuildAsteroidFiles(const std::string& json, AsteroidFiles& out, std::string* why, double epoch = 0.0,
                        int threads = 1);

// Splits "   433 Eros (A898 PA)" into number, name and designation; "(2022 HK5)" has
// neither number nor name.
void SplitAsteroidName(const std::string& full, long& number, std::string& name, std::string& designation);
// The short designation a comet's label shows: the numbered periodic comets' number and letter,
// else the designation before a name in brackets, else the whole name.
std::string CometDesignation(const std::string& full);

struct CometFiles {
    std::vector<uint8_t> elements;      // COM_SPH.DAT
    std::vector<uint8_t> nameIndex;     // FCOMNAM.IDX
    std::vector<uint8_t> designations;  // COM_DIDX.DAT
    std::vector<uint8_t> descriptions;  // COM_DESC.DAT
    long comets = 0;
    long sets = 0;
    long historicSets = 0;              // apparitions taken from the planetarium comet list
    long slopesListed = 0;              // current sets whose H and K come from the comet lists
    long slopesAssumed = 0;             // current sets with the main list's M1 and the usual K = 10
    long kindCounts[3] = {};            // by CometOrbitKind
    std::string setAt781;               // the comet whose element set is number 781
    long movedSets = 0;                 // sets added at the catalogue's epoch by integration
    std::vector<std::string> notMoved;  // periodic comets whose orbit could not be followed there
    std::vector<std::string> unlabelled; // moved, but left out: its label is another set's
};

// The periodic comets (closed orbits of periods under 200 years) whose newest element set
// is older than kCometMoveAfterDays before the catalogue's epoch get a further set there,
// unless it is older than kCometMoveWithinDays: a comet not seen again in 80 years is lost
// or returns once a century or less, and a century's integration without its own jets
// places it no better than its set does (those few took most of the build's time).
constexpr double kCometMoveAfterDays = 365.25;
constexpr double kCometMoveWithinDays = 80 * 365.25;

// The set that carries catalogue word and index 781 (its coma and tail are drawn
// larger): the great comet of 1997.
constexpr const char* kCometAt781 = "C/1995 O1 (Hale-Bopp)";

// Builds the four comet files from the text of comets.dat (one element set per comet)
// and of the planetarium's historic comet list (an INI file; its apparitions of the
// numbered periodic comets become further element sets of those comets). A comet's
// sets are consecutive, ordered by epoch; the single-set comets come first in the
// list's order, with kCometAt781 moved to set 781, then the comets with several sets.
// Orbit kinds: hyperbolic for e > 1, elliptic for periods under 200 years,
// near-parabolic otherwise. False with the reason when a rule the readers rely on
// breaks (a missing element, a name or designation too long, more than 32767 sets).
//
// Magnitudes follow m = H + 5 log10(delta) + K log10(r), never fainter than the bare
// nucleus (the main list's M2 with K = 5; CometMagnitude). The main list's M1 goes with a
// slope K1 it does not give, so a comet's H and K come first from the minor-planet comet
// list (magnitudesJson: an array of objects with "Designation_and_name", "H" and the
// slope "G", K = 2.5 G; empty for none), then from the planetarium comet list's own entry
// (absolute_magnitude, slope_parameter), and only then from M1 with K = 10, the slope
// both lists give most comets. Historic apparitions take their entry's H and slope and
// the comet's nucleus.
//
// With an epoch (a Julian date, not 0; the build takes kAsteroidCatalogueEpoch) each
// periodic comet (not one broken up or lost, "3D/Biela") whose newest set is older than
// kCometMoveAfterDays before it (and not older than kCometMoveWithinDays) gets one set
// more: its newest set moved there by integration with the planets' pull
// (MoveElementsToEpoch; the comet's own jets are not modelled), with its perihelion time
// the one nearest the epoch and the newest set's magnitudes, labelled with the epoch's
// year ("2P/2027", "P/2010 H2 2027", or "P/2004 FY140/27" where the field holds no more).
// The published sets stay, so that the program takes whichever set's epoch lies nearer
// the date shown. The integrations run on up to `threads` threads; the result does not
// depend on their number. A comet whose orbit cannot be followed there keeps its sets
// alone and is named in notMoved; one whose label would not be its own, in unlabelled.
bool BuildCometFiles(const std::string& json, const std::string& historicIni, CometFiles& out, std::string* why,
                     const std::string& magnitudesJson = std::string(), double epoch = 0.0, int threads = 1);

// The key a comet's magnitude terms are found by in the comet lists: the designation
// (CometDesignation) of "C/1995 O1 (Hale-Bopp)" or "73P/Schwassmann-Wachmann 3-B", and the
// number and fragment of the minor-planet list's "73P-B/Schwassmann-Wachmann".
std::string CometMagnitudeKey(const std::string& name);

// The comet pictures (MEDIA/SKYOBJCT/IMAGES/COMET): our own artwork, drawn from
// formulas so that every build writes the same bytes. Grey levels, one byte a pixel,
// rows top to bottom.
struct GreyImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
// The tail (COMET.JPG): the head end at the left edge, the tail widening and fading
// to the right, brightest along the middle row. The layer scales its height so that a
// quarter of it is the coma's radius.
GreyImage CometTailImage();
// The head (COMET_HEAD.JPG): a round glow, bright at the centre, whose radius at half
// brightness is a quarter of the picture's height.
GreyImage CometHeadImage();
