#include "objinfo/stars/starstrip.h"
#include "platform/afx.h"
#include "res/resids.h"
#include <cmath>
#include <cstdio>

namespace {

std::string Res(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::string((LPCSTR)s);
}

constexpr char kGreekLetters[] = "abgdezhqiklmnxoprstufcyw";
// Catalogue names of the catalogue menu, in its order.
const char* const kCatalogueNames[] = {"Hipparcos", "Tycho", "HD", "FK5", "BSC"};

}  // namespace

int FirstStarCatalogue(const StarInfoRecord& r)
{
    if (r.catalogues & kStarInHipparcos)
        return kCatHipparcos;
    if (r.catalogues & kStarInTycho)
        return kCatTycho;
    if (r.catalogues & kStarInBsc)
        return kCatBsc;
    if (r.catalogues & kStarInFk5)
        return kCatFk5;
    if (r.catalogues & kStarInHd)
        return kCatHd;
    return -1;
}

std::string StarCatalogueNumber(const StarInfoRecord& r, int catalogue, bool* word)
{
    char text[48] = "";
    switch (catalogue) {
    case kCatHipparcos: std::snprintf(text, sizeof text, "%ld", long(r.hipparcos)); break;
    case kCatTycho:
        std::snprintf(text, sizeof text, "%d-%d-%d", r.tycho.region, r.tycho.number, r.tycho.component);
        break;
    case kCatHd: std::snprintf(text, sizeof text, "%ld", long(r.hd)); break;
    case kCatFk5: std::snprintf(text, sizeof text, "%ld", long(r.fk5)); break;
    case kCatBsc: std::snprintf(text, sizeof text, "%ld", long(r.bsc)); break;
    default: break;
    }
    if (word)
        *word = catalogue != kCatTycho;
    return text;
}

std::string BayerLetter(uint8_t code, bool* greek)
{
    if (greek)
        *greek = code < 100;
    if (code < sizeof kGreekLetters - 1)
        return std::string(1, kGreekLetters[code]);
    if (code > 100 && code != 255)
        return std::string(1, char(code - 100));
    return "";
}

StripFields StarStripFields(const StarInfoRecord& r, const StarStripInput& in)
{
    StripFields f;
    f.push_back({IDC_STAR_RA, FormatRightAscension(in.ra)});
    f.push_back({IDC_STAR_DEC, FormatDeclination(in.dec)});
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", r.magnitude / 100.0);
    f.push_back({IDC_STAR_MAG, text});
    // A parallax read as negative counts by its size; none (or none usable) hides the row.
    const double p = std::fabs(double(r.parallax));
    const bool hasDistance = p > 0 && std::isfinite(p);
    std::string distance;
    if (hasDistance) {
        std::snprintf(text, sizeof text, "%.1f %s", 3.261613319666658 / (p * 206264.80624709657), Res(IDS_UNIT_LIGHT_YEAR).c_str());
        distance = text;
    }
    f.push_back({IDC_STAR_DISTANCE, distance, hasDistance});
    f.push_back({IDC_STAR_DIST_LABEL, "Dist:", hasDistance});
    const int k = in.constellationAt ? in.constellationAt(r.ra, r.dec) : -1;
    f.push_back({2075, k >= 0 && in.abbreviation ? "(" + in.abbreviation(k) + ")" : std::string()});

    if (r.catalogues == 0) {
        f.push_back({IDC_STAR_NUMBER, Res(IDS_USER_OBJECT)});
        for (int id : {IDC_STAR_LABEL, IDC_STAR_FLAMSTEED, IDC_STAR_BAYER, IDC_STAR_DESIGNATION, IDC_STAR_NUMBER_LABEL,
                       IDC_STAR_FROM, IDC_STAR_NUMBER_WORD, IDC_STAR_CATALOGUE})
            f.push_back({id, "", false});
        return f;
    }
    // Flamsteed numbers start at 1: the catalogue writes 0, the record layout 255, for none.
    if (r.flamsteed != 0 && r.flamsteed != 255)
        std::snprintf(text, sizeof text, "%d;", r.flamsteed);
    else
        text[0] = 0;
    f.push_back({IDC_STAR_FLAMSTEED, text});
    bool greek = false;
    const std::string bayer = BayerLetter(r.bayer, &greek);
    f.push_back({IDC_STAR_BAYER, bayer, true, greek ? 3 : 2});
    std::string designation;
    const uint8_t s = r.superscript;
    if (s != 255 && (s & 0x0F)) {
        std::snprintf(text, sizeof text, "%d  ", s & 0x0F);
        designation = text;
    } else {
        designation = "  ";
    }
    if (r.constellation != 255 && in.abbreviation)
        designation += in.abbreviation(r.constellation);
    if (s != 255 && (s >> 4))
        designation += char((s >> 4) + 64);
    f.push_back({IDC_STAR_DESIGNATION, designation});
    const int catalogue = FirstStarCatalogue(r);
    bool word = false;
    f.push_back({IDC_STAR_NUMBER, StarCatalogueNumber(r, catalogue, &word)});
    f.push_back({IDC_STAR_NUMBER_WORD, "number", word});
    // The place of the catalogue field, which shows the name.
    f.push_back({IDC_STAR_CATALOGUE, catalogue >= 0 ? kCatalogueNames[catalogue] : "", false});
    return f;
}
