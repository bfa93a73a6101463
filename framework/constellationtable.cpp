/*
 * Holds the constellation abbreviations and Latin names in one constant array, where an entry's
 * position is the constellation's number. One function turns an abbreviation back into that number
 * by scanning the array, and the other tests a number against a short fixed list. Nothing here
 * changes at run time, so the functions can be called in any order.
 */
#include "framework/constellationtable.h"

#include <cstring>
#include <initializer_list>

// The order follows the Latin names, not the abbreviations: Aqr (Aquarius, 3) comes before Aql
// (Aquila, 4), and CVn (12) before CMa (13). Moving an entry shifts the numbers after it, and the
// fixed values in ConstellationIndex would no longer match.
const ConstellationName kConstellationNames[kConstellationTotal] = {
    {"And", "Andromeda"},
    {"Ant", "Antlia"},
    {"Aps", "Apus"},
    {"Aqr", "Aquarius"},
    {"Aql", "Aquila"},
    {"Ara", "Ara"},
    {"Ari", "Aries"},
    {"Aur", "Auriga"},
    {"Boo", "Bootes"},
    {"Cae", "Caelum"},
    {"Cam", "Camelopardalis"},
    {"Cnc", "Cancer"},
    {"CVn", "Canes Venatici"},
    {"CMa", "Canis Major"},
    {"CMi", "Canis Minor"},
    {"Cap", "Capricornus"},
    {"Car", "Carina"},
    {"Cas", "Cassiopeia"},
    {"Cen", "Centaurus"},
    {"Cep", "Cepheus"},
    {"Cet", "Cetus"},
    {"Cha", "Chamaeleon"},
    {"Cir", "Circinus"},
    {"Col", "Columba"},
    {"Com", "Coma Berenices"},
    {"CrA", "Corona Australis"},
    {"CrB", "Corona Borealis"},
    {"Crv", "Corvus"},
    {"Crt", "Crater"},
    {"Cru", "Crux"},
    {"Cyg", "Cygnus"},
    {"Del", "Delphinus"},
    {"Dor", "Dorado"},
    {"Dra", "Draco"},
    {"Equ", "Equuleus"},
    {"Eri", "Eridanus"},
    {"For", "Fornax"},
    {"Gem", "Gemini"},
    {"Gru", "Grus"},
    {"Her", "Hercules"},
    {"Hor", "Horologium"},
    {"Hya", "Hydra"},
    {"Hyi", "Hydrus"},
    {"Ind", "Indus"},
    {"Lac", "Lacerta"},
    {"Leo", "Leo"},
    {"LMi", "Leo Minor"},
    {"Lep", "Lepus"},
    {"Lib", "Libra"},
    {"Lup", "Lupus"},
    {"Lyn", "Lynx"},
    {"Lyr", "Lyra"},
    {"Men", "Mensa"},
    {"Mic", "Microscopium"},
    {"Mon", "Monoceros"},
    {"Mus", "Musca"},
    {"Nor", "Norma"},
    {"Oct", "Octans"},
    {"Oph", "Ophiuchus"},
    {"Ori", "Orion"},
    {"Pav", "Pavo"},
    {"Peg", "Pegasus"},
    {"Per", "Perseus"},
    {"Phe", "Phoenix"},
    {"Pic", "Pictor"},
    {"Psc", "Pisces"},
    {"PsA", "Piscis Austrinus"},
    {"Pup", "Puppis"},
    {"Pyx", "Pyxis"},
    {"Ret", "Reticulum"},
    {"Sge", "Sagitta"},
    {"Sgr", "Sagittarius"},
    {"Sco", "Scorpius"},
    {"Scl", "Sculptor"},
    {"Sct", "Scutum"},
    {"Ser", "Serpens"},
    {"Sex", "Sextans"},
    {"Tau", "Taurus"},
    {"Tel", "Telescopium"},
    {"Tri", "Triangulum"},
    {"TrA", "Triangulum Australe"},
    {"Tuc", "Tucana"},
    {"UMa", "Ursa Major"},
    {"UMi", "Ursa Minor"},
    {"Vel", "Vela"},
    {"Vir", "Virgo"},
    {"Vol", "Volans"},
    {"Vul", "Vulpecula"},
};

// Compares whole strings, so "CMa" gives 13 while "cma" or "CMa " gives -1.
int ConstellationFromAbbreviation(const char* abbreviation)
{
    if (!abbreviation)
        return -1;
    // A linear scan, because the abbreviations are not in sorted order and a binary search would
    // miss some.
    for (int i = 0; i < kConstellationTotal; ++i)
        if (std::strcmp(kConstellationNames[i].abbreviation, abbreviation) == 0)
            return i;
    return -1;
}

bool ConstellationStraddlesZeroHours(int index)
{
    using C = ConstellationIndex;
    // The enumerators are compared as plain ints, so an index outside 0..87, such as the -1 of a
    // failed lookup, matches none and gives false.
    for (C c : {C::Andromeda, C::Cassiopeia, C::Cepheus, C::Cetus, C::Pegasus, C::Phoenix, C::Pisces, C::Sculptor,
                C::Tucana})
        if (index == int(c))
            return true;
    return false;
}
