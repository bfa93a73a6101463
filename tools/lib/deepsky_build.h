// The deep-sky catalogue builder's pieces, shared by the builder and the tests: the
// decoder of the public nebula catalogue, the choice of objects and names, and the
// writers of non_st_float.sph, ns_names.bin, CATALOGS.TAB and the nine class files.
#pragma once
#include "sky/deepsky_file.h"
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One object of the public nebula catalogue (a Qt data stream, version "3.16").
struct NebulaSource {
    uint32_t id = 0;
    double ra = 0, dec = 0;          // J2000, radians
    double bmag = 99, vmag = 99;     // 99: not given
    uint32_t type = 36;              // the catalogue's object type (0 galaxy ... 36 unknown)
    std::string morph;               // morphological type ("SB(s)m", "I3rn", "III")
    double major = 0, minor = 0;     // degrees, 0 unknown
    uint32_t positionAngle = 0;      // degrees
    double redshift = 99;            // 99: not given
    double distance = 0;             // kiloparsecs, 0 unknown
    // Catalogue numbers, 0 none.
    uint32_t ngc = 0, ic = 0, messier = 0, caldwell = 0, barnard = 0, sh2 = 0, vdb = 0, rcw = 0, ldn = 0,
             lbn = 0, cr = 0, mel = 0, pgc = 0, ugc = 0, tr = 0, st = 0, ru = 0;
    std::string pk, png;             // planetary designations ("120+09.1")
};

// Decodes the uncompressed catalogue; false (why) on a broken stream.
bool DecodeNebulaCatalogue(const std::vector<uint8_t>& bytes, std::vector<NebulaSource>& out, std::string* why);

// The proper names of the catalogue's name list ("NGC  224   _("Andromeda Galaxy") # WK"),
// by designation key ("NGC 224", "M 31", "PGC 17223"); well-known names first.
std::map<std::string, std::vector<std::string>> ReadNebulaNames(const std::string& text);
// A name of the list with its small Greek letters written out, a letter followed by a
// constellation's abbreviation with the constellation's genitive when that still fits
// a name field ("ω Cen Cluster": "Omega Centauri Cluster"); other names unchanged.
std::string SpelledName(const std::string& name);

// A radio or X-ray source of the authored list.
struct ActiveSource {
    uint8_t subtype = kDsRadioSource;
    int code = 0;               // catalogue code (radio sources)
    std::string designation;    // text after the catalogue line (radio), or the name (X-ray)
    std::string name;
    double ra = 0, dec = 0;     // radians
    double magnitude = 9999;
    double distance = -1;       // kiloparsecs
    double redshift = -1;
    // X-ray sources: the kind of source (the information window's code 0..14, 255 not
    // given), the period of the X-ray variation and its unit (0 s, 1 min, 2 d; negative
    // and 255 not given), the optical companion's spectral type (empty not given).
    uint8_t xrayType = 255;
    double period = -1;
    uint8_t periodUnit = 255;
    std::string spectralType;
    // Radio sources: the optical identification (the information window's code 0..19,
    // 255 not given) and the flux densities at 178, 408, 1400, 2700 and 5000 MHz in
    // jansky (negative not given).
    uint8_t opticalId = 255;
    double flux[5] = {-1, -1, -1, -1, -1};
};
// Reads the tab-separated list: kind (RS or XRS), code, designation, name, RA "h m s",
// Dec "d m s", magnitude, distance kpc, red shift ("-" none); an X-ray source may have
// three more: type 0..14, period "<number> s|min|d" and spectral type (at most 11
// characters), each "-" when not given; a radio source six more: its optical
// identification as the information window writes it ("G", "E", "SNR", "?O" ...) and
// its five flux densities, each "-" when not given. False (why) on a bad line.
bool ReadActiveSources(const std::string& text, std::vector<ActiveSource>& out, std::string* why);

// An object chosen for the catalogue, with its description record (native order).
struct DeepSkyObject {
    DeepSkyRecord record{};
    std::vector<uint8_t> description;  // the class's record, native order
    std::string name;                  // best proper name (may be longer than a label's)
    int rank = 0;                      // lower is more useful
    double magnitude = 99;
    double distance = 0;  // kiloparsecs, 0 unknown
    // Its designations in the source catalogues ("M 42", "NGC 1976", "LBN 974",
    // "SH 2-281", "VDB 23"), which the outline list names objects by.
    std::vector<std::string> designations;
};

// The subtype of a catalogue object, or -1 when it has no place in the catalogue. An
// object the catalogue types as a quasar, a BL Lac object or a blazar is a galaxy when
// it has an NGC or IC number or a red shift below 0.01.
int NebulaSubtype(const NebulaSource& s);

struct DeepSkyBuild {
    std::vector<DeepSkyObject> objects;  // file order after Finish
    std::vector<std::string> names;      // ns_names.bin, at most 127
    std::string table;                   // CATALOGS.TAB
    int classCounts[kDdCount] = {};
};

// Chooses the objects (Messier, NGC and IC first, then LBN, LDN, PK, quasars and the
// rest, at most 32767) and at most 127 label names (those of the Large and Small
// Magellanic Clouds at 39 and 52), numbers the class records and sorts by zone.
bool BuildDeepSky(const std::vector<NebulaSource>& sources, const std::map<std::string, std::vector<std::string>>& names,
                  const std::vector<ActiveSource>& active, DeepSkyBuild& out, std::string* why);

// The CATALOGS.TAB the builder writes, CR LF line ends.
std::string DeepSkyCatalogueTable();
// Checks a table: unique section lines, no line containing a later section name, both
// readers finding the same line for every section and code listed. False (why).
bool ValidateCatalogueTable(const std::string& table, std::string* why);

// The file images.
std::vector<uint8_t> DeepSkyCatalogueFile(const DeepSkyBuild& b);
std::vector<uint8_t> DeepSkyNameFile(const DeepSkyBuild& b);
std::vector<uint8_t> DeepSkyClassFile(const DeepSkyBuild& b, DeepSkyDescClass c);

// Writes every file into folder after checking them; false (why) on a broken rule.
bool WriteDeepSkyFiles(const DeepSkyBuild& b, const std::string& folder, std::string* why);
