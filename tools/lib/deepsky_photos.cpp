/*
 * Places licensed photographs on catalogue objects and renders them twice, as grey sky pictures
 * and as colour pages of the Photo Gallery. BuildDeepSkyPhotos joins the picture list to the
 * licence table by credit text, finds the object from the image name and records what it placed.
 * BuildGalleryPages works from that record, whose entries are indexes, so it needs the same
 * objects and photographs in the same order. GalleryContents and GalleryOrder then list the pages
 * in the order they were built. Both renderings go through Walk, which leads from a pixel over a
 * tangent plane to a point of the photograph.
 */
#include "tools/lib/deepsky_photos.h"
#include "framework/constants.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/json_min.h"
#include "tools/lib/picture_texels.h"
#include "framework/vecmath.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double kDeg = kPi / 180.0;

// Reduces each run of white space to one blank and drops it at both ends. Credits and licence
// texts are compared in this form, so line breaks and indentation do not matter.
std::string Collapse(const std::string& text)
{
    std::string out;
    bool space = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // The blank is only remembered here and written when another character follows, so
            // none is left at the end. With nothing written yet it is not even remembered.
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Vector3 Unit(double raDeg, double decDeg) { return VectorFromAngles(raDeg * kDeg, decDeg * kDeg); }

// The tangent plane at a direction: east and north, both in radians near the centre.
struct Plane {
    Vector3 c, e, n;
    explicit Plane(const Vector3& centre) : c(Vector3Normalize(centre))
    {
        // The pole crossed with the centre points east, and the centre crossed with east points
        // north: for the centre (1, 0, 0) they are (0, 1, 0) and (0, 0, 1).
        e = Vector3Normalize(Vector3Cross({0, 0, 1}, c));
        // At a pole the cross product vanishes and gives no direction, so a fixed axis stands for
        // east there.
        if (!(std::fabs(c.z) < 1 - 1e-12))
            e = {0, 1, 0};
        n = Vector3Cross(c, e);
    }
    bool Project(const Vector3& p, double& xi, double& eta) const
    {
        const double depth = Vector3Dot(p, c);
        // The depth is the cosine of the angle from the centre. Points 90 degrees away or more
        // have no image on the plane, and dividing by a depth near zero would throw them out
        // without bound.
        if (!(depth > 1e-6))
            return false;
        xi = Vector3Dot(p, e) / depth;
        eta = Vector3Dot(p, n) / depth;
        return true;
    }
};

// The texture point (u right, v up) of a plane point on the quadrilateral of the four
// corners (u, v) = (0,0), (1,0), (1,1), (0,1); false outside or when it does not converge.
bool QuadPoint(const double qx[4], const double qy[4], double x, double y, double& u, double& v)
{
    // Newton's method from the middle of the quadrilateral: each round finds where the current (u,
    // v) lands and corrects it by the remaining distance. The number of rounds is fixed, with no
    // early exit on success.
    u = 0.5, v = 0.5;
    for (int i = 0; i < 12; ++i) {
        const double px = (1 - u) * (1 - v) * qx[0] + u * (1 - v) * qx[1] + u * v * qx[2] + (1 - u) * v * qx[3];
        const double py = (1 - u) * (1 - v) * qy[0] + u * (1 - v) * qy[1] + u * v * qy[2] + (1 - u) * v * qy[3];
        // The change of the plane point with u and with v. These four values form the matrix that
        // the step below inverts.
        const double dxu = (1 - v) * (qx[1] - qx[0]) + v * (qx[2] - qx[3]);
        const double dyu = (1 - v) * (qy[1] - qy[0]) + v * (qy[2] - qy[3]);
        const double dxv = (1 - u) * (qx[3] - qx[0]) + u * (qx[2] - qx[1]);
        const double dyv = (1 - u) * (qy[3] - qy[0]) + u * (qy[2] - qy[1]);
        const double det = dxu * dyv - dxv * dyu;
        // A vanishing determinant means the corners have collapsed to a line or point here, so no
        // step can be computed.
        if (!(std::fabs(det) > 1e-18))
            return false;
        // On a rectangle one round is enough: with corners 2 wide and 1 high and the target (0.5,
        // 0.25), the start lands on (1, 0.5), the determinant is 2 and both u and v move from 0.5
        // to 0.25.
        const double rx = x - px, ry = y - py;
        u += (rx * dyv - ry * dxv) / det;
        v += (ry * dxu - rx * dyu) / det;
        // Gives up on targets whose estimate runs far off the photograph, before the numbers can
        // grow without limit.
        if (!std::isfinite(u) || !std::isfinite(v) || std::fabs(u) > 10 || std::fabs(v) > 10)
            return false;
    }
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

// A soft step from 0 at x = 0 to 1 at the edge, level at both ends so that a fade shows no crease.
// With edge 0.04, x = 0.01 gives t = 0.25 and a result of about 0.16.
double Smooth(double edge, double x)
{
    if (x <= 0)
        return 0;
    if (x >= edge)
        return 1;
    const double t = x / edge;
    return t * t * (3 - 2 * t);
}

// Samples the photograph at texture point (u, v): premultiplied RGB in 0..1.
void Sample(const PhotoPixels& p, double u, double v, double rgb[3])
{
    // Pixel centres lie at half steps, and rows run downwards while v runs upwards. In a
    // photograph 100 wide, u = 0.5 gives x = 49.5, an even blend of columns 49 and 50.
    const double x = u * p.width - 0.5, y = (1 - v) * p.height - 0.5;
    const int x0 = std::clamp(int(std::floor(x)), 0, p.width - 1), y0 = std::clamp(int(std::floor(y)), 0, p.height - 1);
    const int x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
    // Within half a pixel of the rim x or y can fall below 0. The weight is then held at 0, and
    // the rim pixel is used alone.
    const double fx = std::clamp(x - x0, 0.0, 1.0), fy = std::clamp(y - y0, 0.0, 1.0);
    auto at = [&](int px, int py, int k) {
        const uint8_t* q = &p.rgba[(size_t(py) * size_t(p.width) + size_t(px)) * 4];
        // Colour is weighted by alpha before blending, so transparent pixels count as black
        // whatever colour they store.
        return q[k] / 255.0 * (q[3] / 255.0);
    };
    for (int k = 0; k < 3; ++k)
        rgb[k] = (at(x0, y0, k) * (1 - fx) + at(x1, y0, k) * fx) * (1 - fy) +
                 (at(x0, y1, k) * (1 - fx) + at(x1, y1, k) * fx) * fy;
}

double Luminance(const double rgb[3]) { return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]; }

// The share of a picture's width at the middle of its pixel i: as the sky's picture
// drawer places it, or as a plain image shows it (the Photo Gallery's pages).
double PlainShare(double i, int size) { return (i + 0.5) / size; }

// Walks the pixels of a size x size picture `width` radians across, north up and east
// left, centred on `centre`: visit(index, found, u, v) with the photograph's texture point.
template <typename Visit>
void Walk(const NebulaPhoto& where, const Vector3& centre, double width, int size, double (*share)(double, int),
          Visit visit)
{
    // The corners are projected once and shared by all pixels. If one of them cannot be projected,
    // every pixel is still visited, but as not found.
    const Plane plane(centre);
    double qx[4], qy[4];
    bool ok = true;
    // Project stands before "&& ok" so that it runs for each corner even after one has failed.
    for (int i = 0; i < 4; ++i)
        ok = plane.Project(Unit(where.ra[i], where.dec[i]), qx[i], qy[i]) && ok;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // Shares grow to the right and downwards, while east and north are positive.
            // Subtracting from 0.5 therefore puts east at the left and north at the top.
            const double xi = (0.5 - share(px, size)) * width, eta = (0.5 - share(py, size)) * width;
            double u = 0, v = 0;
            const bool found = ok && QuadPoint(qx, qy, xi, eta, u, v);
            visit(size_t(py) * size_t(size) + size_t(px), found, u, v);
        }
}

// Sample indexes the pixels without checking, so the buffer must hold exactly four bytes for each
// pixel of a picture that is not empty.
bool Valid(const PhotoPixels& p)
{
    return p.width > 0 && p.height > 0 && p.rgba.size() == size_t(p.width) * size_t(p.height) * 4;
}

}  // namespace

// Fails only when the text does not parse or has no subTiles array. An entry that lacks an image
// or usable corners is passed over without a message, so the result can be shorter than the list,
// or empty.
bool ReadNebulaPhotos(const std::string& json, std::vector<NebulaPhoto>& out, std::string* why)
{
    out.clear();
    JsonValue root;
    try {
        root = ParseJson(json);
    } catch (const std::exception& e) {
        if (why)
            *why = std::string("the picture list does not read: ") + e.what();
        return false;
    }
    const JsonValue* tiles = root.Find("subTiles");
    if (!tiles || tiles->kind != JsonValue::Array) {
        if (why)
            *why = "the picture list has no subTiles";
        return false;
    }
    for (const JsonValue& t : tiles->items) {
        const JsonValue* image = t.Find("imageUrl");
        const JsonValue* corners = t.Find("worldCoords");
        const JsonValue* texture = t.Find("textureCoords");
        // The corners are nested one level deeper than the four points need: one outline in an
        // array, holding four pairs of right ascension and declination.
        if (!image || image->kind != JsonValue::String || !corners || corners->kind != JsonValue::Array ||
            corners->items.size() != 1 || corners->items[0].kind != JsonValue::Array ||
            corners->items[0].items.size() != 4)
            continue;
        NebulaPhoto p;
        p.image = image->text;
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            const JsonValue& c = corners->items[0].items[size_t(i)];
            ok = c.kind == JsonValue::Array && c.items.size() == 2 && c.items[0].kind == JsonValue::Number &&
                 c.items[1].kind == JsonValue::Number && std::fabs(c.items[1].number) <= 90;
            if (ok) {
                p.ra[i] = c.items[0].number;
                p.dec[i] = c.items[1].number;
            }
        }
        // The plain texture corners only: (0,0) (1,0) (1,1) (0,1).
        static const int kPlain[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Missing texture corners are taken as the plain ones. Any other order, such as a mirrored
        // picture, drops the entry, because QuadPoint ties corner 0 to (0,0), corner 1 to (1,0)
        // and so on.
        if (texture) {
            ok = ok && texture->kind == JsonValue::Array && texture->items.size() == 1 &&
                 texture->items[0].kind == JsonValue::Array && texture->items[0].items.size() == 4;
            for (int i = 0; i < 4 && ok; ++i) {
                const JsonValue& c = texture->items[0].items[size_t(i)];
                ok = c.kind == JsonValue::Array && c.items.size() == 2 && c.items[0].kind == JsonValue::Number &&
                     c.items[1].kind == JsonValue::Number && c.items[0].number == kPlain[i][0] &&
                     c.items[1].number == kPlain[i][1];
            }
        }
        if (!ok)
            continue;
        // Key names are compared without regard to case. The short credit is what later links the
        // photograph to its licence, but an entry without one is still kept here.
        if (const JsonValue* credits = t.Find("imageCredits"); credits && credits->kind == JsonValue::Object)
            for (const auto& [key, value] : credits->members) {
                if (value.kind != JsonValue::String)
                    continue;
                if (Lower(key) == "short")
                    p.credit = Collapse(value.text);
                else if (Lower(key) == "infourl")
                    p.infoUrl = Collapse(value.text);
            }
        out.push_back(std::move(p));
    }
    return true;
}

bool ReadPhotoLicences(const std::string& tsv, std::vector<PhotoLicence>& out, std::string* why)
{
    out.clear();
    std::istringstream in(tsv);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // getline leaves the carriage return of a Windows line ending in place. It would otherwise
        // end up in the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        size_t at = 0;
        // Splits at each tab and keeps empty fields, so that two tabs in a row are seen as a
        // missing value and refused below rather than closing up.
        for (;;) {
            const size_t tab = line.find('\t', at);
            f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos)
                break;
            at = tab + 1;
        }
        if (f.size() != 4 || f[0].empty() || f[1].empty() || f[2].empty() || f[3].empty()) {
            if (why)
                *why = "licence table line " + std::to_string(n) + ": four fields expected";
            return false;
        }
        out.push_back({Collapse(f[0]), f[1], f[2], Collapse(f[3])});
    }
    return true;
}

// Confirms that each row of the licence table is backed by the package's own credits: the credit
// and the licence text must both occur in the section the row names. Finding them in two different
// sections is not enough.
bool CheckPhotoLicences(const std::vector<PhotoLicence>& licences, const std::string& packageCredits, std::string* why)
{
    // The numbered sections of the credits ("4.41 Images of ... License: ..."), spaces collapsed.
    std::map<std::string, std::string> sections;
    std::istringstream in(packageCredits);
    std::string line, current;
    while (std::getline(in, line)) {
        const std::string t = Collapse(line);
        size_t i = 0;
        while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.'))
            ++i;
        // A heading starts with a digit, has a dot within its number and a blank after it: "4.41
        // Images" counts, while "2019 Images" has no dot and "1. Images" is too short.
        if (i > 2 && i < t.size() && t[i] == ' ' && t.find('.') < i && std::isdigit(static_cast<unsigned char>(t[0]))) {
            current = t.substr(0, i);
            sections[current] += " " + t.substr(i + 1);
            continue;
        }
        // Lines are joined with a blank, so a phrase that the credits break across two lines is
        // still found whole.
        if (!current.empty())
            sections[current] += " " + t;
        // A blank line, a code fence or a dashed rule ends the section. Text after it belongs to
        // none until the next heading, so it cannot vouch for a licence.
        if (t.empty() || t.rfind("```", 0) == 0 || t.rfind("--", 0) == 0)
            current.clear();
    }
    for (const PhotoLicence& l : licences) {
        // The section number is compared as text and has to be written just as in the heading,
        // "4.41" for instance.
        const auto it = sections.find(l.section);
        if (it == sections.end() || it->second.find(l.credit) == std::string::npos ||
            it->second.find(l.text) == std::string::npos) {
            if (why)
                *why = "the package's credits do not give " + l.credit + " the licence \"" + l.text + "\" in section " +
                       l.section;
            return false;
        }
    }
    return true;
}

// Reads the catalogue number from the start of an image name, without regard to case: "n2903oleg"
// gives NGC 2903. A name that does not fit gives a designation of kind None.
PhotoDesignation PhotoDesignationOf(const std::string& image)
{
    const std::string s = Lower(image);
    PhotoDesignation d;
    size_t digits = 0;
    // The longer prefix is tried before the bare "n", which would otherwise match "ngc" names and
    // then find no digit after it.
    if (s.rfind("ngc", 0) == 0) {
        d.kind = PhotoDesignation::Ngc;
        digits = 3;
    } else if (s.rfind("ic", 0) == 0) {
        d.kind = PhotoDesignation::Ic;
        digits = 2;
    } else if (s.rfind("n", 0) == 0) {
        // A word such as "nebula" also gets this far and is refused below, since no digit follows
        // its first letter.
        d.kind = PhotoDesignation::Ngc;
        digits = 1;
    } else if (s.rfind("m", 0) == 0) {
        d.kind = PhotoDesignation::Messier;
        digits = 1;
    } else {
        return {};
    }
    size_t end = digits;
    // Five digits at most keep the number well within an int. A sixth is then the next character,
    // which is neither a dot nor a letter, so the name is refused.
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end])) && end - digits < 5)
        ++end;
    // The number must end the name's stem or be followed by a letter ("n2903oleg"), not by
    // a dash or another number ("m31-2"); "ngc4038-4039" names two objects.
    if (end == digits || (end < s.size() && s[end] != '.' && !std::isalpha(static_cast<unsigned char>(s[end]))))
        return {};
    d.number = std::atoi(s.substr(digits, end - digits).c_str());
    // The catalogues end at these numbers, so "m200.jpg" names no object.
    const int limit = d.kind == PhotoDesignation::Messier ? 110 : d.kind == PhotoDesignation::Ngc ? 7840 : 5386;
    if (d.number < 1 || d.number > limit)
        return {};
    return d;
}

// The centre is the normalised sum of the corner directions, which works across 0h and near the
// poles where averaging angles would not. Width and height are in radians, each the mean of two
// opposite sides, as the sides of a photograph need not match exactly.
void PhotoExtent(const NebulaPhoto& where, double centre[3], double& width, double& height)
{
    Vector3 sum{0, 0, 0};
    for (int i = 0; i < 4; ++i)
        sum = Vector3Add(sum, Unit(where.ra[i], where.dec[i]));
    const Vector3 c = Vector3Normalize(sum);
    centre[0] = c.x, centre[1] = c.y, centre[2] = c.z;
    // Rounding can push the dot product of two nearly equal directions just above 1, where acos
    // gives no number, hence the clamp.
    auto angle = [&](int a, int b) {
        return std::acos(
            std::clamp(Vector3Dot(Unit(where.ra[a], where.dec[a]), Unit(where.ra[b], where.dec[b])), -1.0, 1.0));
    };
    width = 0.5 * (angle(0, 1) + angle(3, 2));
    height = 0.5 * (angle(0, 3) + angle(1, 2));
}

// Draws the photograph in grey as the sky shows it, `width` radians across and centred on the
// object's direction rather than on the photograph. Pixels the photograph does not cover stay
// black, and unusable input gives a wholly black picture.
std::vector<uint8_t> PhotoSkyPicture(const PhotoPixels& photo, const NebulaPhoto& where, const double direction[3],
                                     double width, int size)
{
    std::vector<uint8_t> grey(size_t(size) * size_t(size), 0);
    if (!Valid(photo) || size <= 0 || !(width > 0))
        return grey;
    // The sky background: the photograph's lowest quarter (a nebula may fill more than half
    // of it); full white at its 99.7th percentile.
    std::vector<double> levels;
    levels.reserve(size_t(photo.width) * size_t(photo.height));
    for (size_t i = 0; i + 3 < photo.rgba.size(); i += 4) {
        const double a = photo.rgba[i + 3] / 255.0;
        // Weighted by alpha as in Sample, so that the levels found here fit the values sampled
        // later.
        const double rgb[3] = {photo.rgba[i] / 255.0 * a, photo.rgba[i + 1] / 255.0 * a, photo.rgba[i + 2] / 255.0 * a};
        levels.push_back(Luminance(rgb));
    }
    auto percentile = [&](double q) {
        const size_t k = std::min(levels.size() - 1, size_t(q * double(levels.size() - 1)));
        // Puts only the k-th value in its sorted place, which is cheaper than a full sort. The
        // order it leaves behind does not matter to the second call. For 1000 pixels, 0.25 picks
        // index 249 and 0.997 index 996.
        std::nth_element(levels.begin(), levels.begin() + long(k), levels.end());
        return levels[k];
    };
    const double black = percentile(0.25);
    // The least span of 0.05 prevents a division by zero on an even photograph and keeps faint
    // noise from being stretched to full white.
    const double white = std::max(black + 0.05, percentile(0.997));
    // Drawn by the sky's picture drawer: the pixels are placed where it puts them.
    Walk(where, {direction[0], direction[1], direction[2]}, width, size, PictureTexelShare,
         [&](size_t i, bool found, double u, double v) {
        if (!found)
            return;
        double rgb[3];
        Sample(photo, u, v, rgb);
        const double l = std::clamp((Luminance(rgb) - black) / (white - black), 0.0, 1.0);
        // Fades over the outer 4 % of the photograph, and from 85 % of the picture's half
        // width out to its rim: round, as the object's disc, not a square.
        const double r = 2.0 * std::hypot(PictureTexelShare(double(i % size_t(size)), size) - 0.5,
                                          PictureTexelShare(double(i / size_t(size)), size) - 0.5);
        // The distance r is 1 at the middle of each side and about 1.41 in the corners, so the
        // corners are black. At r = 0.925 the second factor is 0.5.
        const double fade = Smooth(0.04, std::min({u, 1 - u, v, 1 - v})) * Smooth(0.15, 1.0 - r);
        // The power of 0.8 lifts the middle tones: a level of 0.5 becomes about 0.57, stored as
        // 146 where there is no fade.
        grey[i] = uint8_t(std::lround(std::pow(l, 0.8) * fade * 255.0));
    });
    return grey;
}

// Shows the whole photograph in its own colours, with no stretch or fade, on a black square with
// north up. It is centred on the photograph itself, not on the catalogue position.
std::vector<uint8_t> PhotoGalleryPicture(const PhotoPixels& photo, const NebulaPhoto& where, int size)
{
    std::vector<uint8_t> rgb(size_t(size) * size_t(size) * 3, 0);
    if (!Valid(photo) || size <= 0)
        return rgb;
    double centre[3], width = 0, height = 0;
    PhotoExtent(where, centre, width, height);
    // The square that holds the photograph whichever way it is turned.
    const Plane plane({centre[0], centre[1], centre[2]});
    // The farthest corner along either axis sets half the width. Corners at 0.02 east or west and
    // 0.01 north or south give a square 0.04 across, with black bands above and below.
    double reach = 0;
    for (int i = 0; i < 4; ++i) {
        double xi = 0, eta = 0;
        if (plane.Project(Unit(where.ra[i], where.dec[i]), xi, eta))
            reach = std::max({reach, std::fabs(xi), std::fabs(eta)});
    }
    Walk(where, {centre[0], centre[1], centre[2]}, 2 * reach, size, PlainShare,
         [&](size_t i, bool found, double u, double v) {
        if (!found)
            return;
        double c[3];
        Sample(photo, u, v, c);
        for (int k = 0; k < 3; ++k)
            rgb[i * 3 + size_t(k)] = uint8_t(std::lround(std::clamp(c[k], 0.0, 1.0) * 255.0));
    });
    return rgb;
}

bool BuildDeepSkyPhotos(DeepSkyBuild& b, const std::vector<NebulaPhoto>& photos,
                        const std::vector<PhotoLicence>& licences,
                        const std::function<bool(const std::string& image, PhotoPixels& out)>& load,
                        std::vector<DeepSkyPictureFile>& pictures, std::vector<PlacedPhoto>& placed,
                        PhotoReport& report, std::string* why)
{
    // The placed list and the report start afresh, but `pictures` is kept: a picture of the same
    // name is replaced further down and the others stay.
    placed.clear();
    report = PhotoReport();
    report.listed = photos.size();
    std::map<std::string, const PhotoLicence*> byCredit;
    // If two rows carry the same credit, the first one counts.
    for (const PhotoLicence& l : licences)
        byCredit.emplace(l.credit, &l);
    std::map<int, size_t> messier, ngc;  // number (IC with kDeepSkyIcBit) -> object
    for (size_t i = 0; i < b.objects.size(); ++i) {
        const DeepSkyRecord& r = b.objects[i].record;
        if (r.messier != kDeepSkyNoMessier)
            messier.emplace(r.messier, i);
        // The number is stored as a signed 16-bit value. Going through unsigned keeps an IC number
        // positive, so that it equals the key formed from kDeepSkyIcBit in the lookup below.
        if (r.ngc != kDeepSkyNoNgc)
            ngc.emplace(int(uint16_t(r.ngc)), i);
    }
    std::set<size_t> taken;
    for (size_t k = 0; k < photos.size(); ++k) {
        const NebulaPhoto& p = photos[k];
        const auto licence = byCredit.find(p.credit);
        // A photograph whose credit has no licence row is never used. It counts as listed but not
        // as licensed.
        if (licence == byCredit.end())
            continue;
        ++report.licensed;
        const PhotoDesignation d = PhotoDesignationOf(p.image);
        if (d.kind == PhotoDesignation::None) {
            ++report.unnamed;
            continue;
        }
        const auto& table = d.kind == PhotoDesignation::Messier ? messier : ngc;
        const auto it = table.find(d.kind == PhotoDesignation::Ic ? int(kDeepSkyIcBit | d.number) : d.number);
        if (it == table.end()) {
            ++report.notInCatalogue;
            continue;
        }
        DeepSkyRecord& r = b.objects[it->second].record;
        const std::string name = DeepSkyOwnPictureName(r);
        if (name.empty()) {
            ++report.notInCatalogue;
            continue;
        }
        // The object's size sets the width of the picture and the tolerance for its position, so
        // an object without one cannot be given a photograph.
        if (!(r.major > 0) || r.subtype >= kDsRadioSource) {
            ++report.noSize;
            continue;
        }
        // One photograph for each object: the first in the list claims it, and later ones count as
        // duplicates.
        if (!taken.insert(it->second).second) {
            ++report.duplicates;
            continue;
        }
        double centre[3], width = 0, height = 0;
        PhotoExtent(p, centre, width, height);
        const double offset =
            std::acos(std::clamp(centre[0] * r.dir[0] + centre[1] * r.dir[1] + centre[2] * r.dir[2], -1.0, 1.0));
        // The centre may lie off the object by up to the object's size, but by at least one arc
        // minute, so that small rounding in the positions does not rule out tiny objects.
        const double allowed = std::max(double(r.major), 1.0 / 60.0 * kDeg);
        if (offset > allowed) {
            char text[200];
            std::snprintf(text, sizeof text, "%s: %.2f degrees from %s (size %.2f)", p.image.c_str(), offset / kDeg,
                          name.c_str(), r.major / kDeg);
            report.misplaced.push_back(text);
            continue;
        }
        PhotoPixels pixels;
        if (!load(p.image, pixels) || !Valid(pixels)) {
            ++report.unreadable;
            // The claim is given back, so a later photograph of the same object can still take its
            // place.
            taken.erase(it->second);
            continue;
        }
        // As many pixels across as keep the photograph's own scale, 64 to 256, a multiple of 16.
        const double scale = std::max(width / pixels.width, height / pixels.height);
        // The scale is the sky angle of one pixel. A photograph 0.02 radians and 1000 pixels wide
        // has 0.00002 per pixel, so an object of 0.003 radians needs 150 pixels, rounded up to
        // 160.
        const int size = std::clamp(int(std::ceil(r.major / std::max(scale, 1e-9) / 16.0)) * 16, 64, 256);
        const double dir[3] = {r.dir[0], r.dir[1], r.dir[2]};
        DeepSkyPictureFile f;
        f.name = name;
        std::string w;
        // A picture that cannot be encoded ends the whole build, unlike an unreadable photograph,
        // which is only counted.
        if (!EncodeGreyJpeg(PhotoSkyPicture(pixels, p, dir, r.major, size), size, size, 88, f.jpeg, &w)) {
            if (why)
                *why = p.image + ": " + w;
            return false;
        }
        const auto same = std::find_if(pictures.begin(), pictures.end(),
                                       [&](const DeepSkyPictureFile& x) { return x.name == name; });
        if (same != pictures.end())
            *same = std::move(f);
        else
            pictures.push_back(std::move(f));
        // Set only after the picture is in the list, so the flag is not raised for an object whose
        // photograph was turned down.
        r.flags |= kDsHasPicture;
        // Holds indexes into the objects and photographs and a pointer into `licences`. All three
        // must stay unchanged for as long as the placed list is used.
        placed.push_back({it->second, k, licence->second, offset, name});
    }
    // A few photographs of wider fields lie off their object; most lying off means the
    // corners or the catalogue are read wrongly.
    if (report.misplaced.size() * 10 > placed.size() + report.misplaced.size()) {
        if (why) {
            *why = std::to_string(report.misplaced.size()) + " of " +
                   std::to_string(placed.size() + report.misplaced.size()) +
                   " photographs lie farther than their object's size from it:";
            for (const std::string& m : report.misplaced)
                *why += "\n  " + m;
        }
        return false;
    }
    for (const PlacedPhoto& p : placed)
        if (p.offset > std::max(double(b.objects[p.object].record.major), 1.0 / 60.0 * kDeg)) {
            if (why)
                *why = photos[p.photo].image + " is placed beyond its object's size";
            return false;
        }
    return true;
}

// Returns fixed strings that the caller need not free. Subtypes without a case of their own share
// the general name.
const char* DeepSkyTypeName(int subtype)
{
    switch (subtype) {
    case kDsOpenCluster: return "Open cluster";
    case kDsClusterNebula: return "Open cluster with nebula";
    case kDsGlobularCluster: return "Globular cluster";
    case kDsEllipticalGalaxy: return "Elliptical galaxy";
    case kDsSpiralGalaxy: return "Spiral galaxy";
    case kDsBarredGalaxy: return "Barred spiral galaxy";
    case kDsIrregularGalaxy: return "Irregular galaxy";
    case kDsPlanetaryNebula: return "Planetary nebula";
    case kDsBrightNebula: return "Bright nebula";
    case kDsDarkNebula: return "Dark nebula";
    default: return "Deep-sky object";
    }
}

std::string DistanceText(double kpc)
{
    // Written as a negation so that a value that is not a number is caught along with zero and
    // negative ones.
    if (!(kpc > 0))
        return "not known";
    const double ly = kpc * 3261.56;
    // Two significant figures.
    const double step = std::pow(10.0, std::floor(std::log10(ly)) - 1);
    // 0.412 kpc is about 1344 light-years. The step is then 100 and the text reads "1,300
    // light-years".
    const double rounded = std::round(ly / step) * step;
    char text[64];
    // Tested after rounding, so 999,000 light-years becomes "1.0 million" and not "1,000,000". It
    // also means that a single comma is enough below.
    if (rounded >= 1e6) {
        const double m = rounded / 1e6;
        std::snprintf(text, sizeof text, m < 10 ? "%.1f million light-years" : "%.0f million light-years", m);
        return text;
    }
    const long n = std::lround(rounded);
    if (n >= 1000)
        std::snprintf(text, sizeof text, "%ld,%03ld light-years", n / 1000, n % 1000);
    else
        std::snprintf(text, sizeof text, "%ld light-years", n);
    return text;
}

namespace {

// Works character by character on the source text, so the ampersands it inserts are not escaped
// again. Meant for plain text, not for text that already holds markup.
std::string Html(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Number(const DeepSkyRecord& r)
{
    if (r.ngc == kDeepSkyNoNgc)
        return "";
    // The catalogue is packed into the number as one bit, which is taken out for the digits and
    // tested for the prefix.
    const int n = int(uint16_t(r.ngc) & ~kDeepSkyIcBit);
    return ((uint16_t(r.ngc) & kDeepSkyIcBit) ? "IC " : "NGC ") + std::to_string(n);
}

}  // namespace

// Makes one page for each Messier photograph, however many there are, and fills up to `atLeast`
// with the brightest of the others. GalleryContents relies on the Messier pages coming first.
bool BuildGalleryPages(const DeepSkyBuild& b, const std::vector<NebulaPhoto>& photos,
                       const std::vector<PlacedPhoto>& placed,
                       const std::function<bool(const std::string& image, PhotoPixels& out)>& load, size_t atLeast,
                       std::vector<GalleryPage>& out, std::string* why)
{
    out.clear();
    std::vector<const PlacedPhoto*> messier, others;
    for (const PlacedPhoto& p : placed)
        (b.objects[p.object].record.messier != kDeepSkyNoMessier ? messier : others).push_back(&p);
    std::sort(messier.begin(), messier.end(), [&](const PlacedPhoto* x, const PlacedPhoto* y) {
        return b.objects[x->object].record.messier < b.objects[y->object].record.messier;
    });
    // Smaller magnitudes are brighter and come first. The stable sort leaves equal ones in the
    // order they were placed, so the pages come out the same on each run.
    std::stable_sort(others.begin(), others.end(), [&](const PlacedPhoto* x, const PlacedPhoto* y) {
        return b.objects[x->object].magnitude < b.objects[y->object].magnitude;
    });
    std::vector<const PlacedPhoto*> chosen = messier;
    for (const PlacedPhoto* p : others)
        if (chosen.size() < atLeast)
            chosen.push_back(p);
    for (const PlacedPhoto* p : chosen) {
        const DeepSkyObject& o = b.objects[p->object];
        const DeepSkyRecord& r = o.record;
        const NebulaPhoto& photo = photos[p->photo];
        const std::string number = Number(r);
        std::string stem, designation;
        if (r.messier != kDeepSkyNoMessier) {
            stem = "M" + std::to_string(r.messier);
            designation = stem;
        } else {
            // An object without a Messier number was found through its NGC or IC number, so this
            // is not empty. The blank is taken out for the file name: "NGC 7000" gives
            // NGC7000.HTM.
            stem = number;
            stem.erase(std::remove(stem.begin(), stem.end(), ' '), stem.end());
            designation = number;
        }
        GalleryPage page;
        page.file = stem + ".HTM";
        page.pictureName = stem + ".pic";
        // A named object reads "Orion Nebula (M42)", an unnamed one "Messier 42 (M42)" or just its
        // NGC or IC number.
        page.title = o.name.empty() ? (r.messier != kDeepSkyNoMessier ? "Messier " + std::to_string(r.messier) + " (" +
                                                                            designation + ")"
                                                                      : designation)
                                    : o.name + " (" + designation + ")";
        PhotoPixels pixels;
        std::string w;
        // The photograph is loaded a second time, as only its index was kept. A failure here ends
        // the build, since the object has already been recorded as placed.
        if (!load(photo.image, pixels) ||
            !EncodeJpeg(PhotoGalleryPicture(pixels, photo, 320), 320, 320, 88, page.picture, &w)) {
            if (why)
                *why = photo.image + ": " + (w.empty() ? "unreadable" : w);
            return false;
        }
        char magnitude[32] = "";
        // From 30 upwards the value is not shown as a magnitude, and the empty text makes the page
        // leave the row out.
        if (o.magnitude < 30)
            std::snprintf(magnitude, sizeof magnitude, "%.1f", o.magnitude);
        std::string names = designation;
        if (r.messier != kDeepSkyNoMessier && !number.empty())
            names += ", " + number;
        std::ostringstream h;
        h << "<HTML>\n<HEAD>\n<TITLE>" << Html(page.title) << "</TITLE>\n</HEAD>\n"
          << "<BODY BGCOLOR=\"#000000\" TEXT=\"#FFFFFF\" LINK=\"#FFD080\">\n"
          << "<TABLE WIDTH=\"100%\" CELLPADDING=\"6\">\n"
          << "<TR><TD COLSPAN=\"2\"><H3>" << Html(page.title) << "</H3></TD></TR>\n"
          << "<TR><TD VALIGN=\"TOP\"><IMG SRC=\"" << page.pictureName << "\"></TD>\n"
          << "<TD VALIGN=\"TOP\">Type: " << DeepSkyTypeName(r.subtype) << "<BR>\n"
          << "Distance: " << DistanceText(o.distance) << "<BR>\n"
          << "Catalogues: " << Html(names) << "<BR>\n";
        if (magnitude[0])
            h << "Magnitude: " << magnitude << "<BR>\n";
        // Credit and licence stand on the same page as the photograph. The stated orientation
        // holds because Walk draws each gallery picture that way.
        h << "<BR><SMALL>Photograph: " << Html(photo.credit) << " (" << Html(p->licence->licence)
          << "), north up, east left.</SMALL></TD></TR>\n"
          << "</TABLE>\n<P><A HREF=\"../START.htm\">Photo Gallery</A></P>\n</BODY>\n</HTML>\n";
        page.html = h.str();
        out.push_back(std::move(page));
    }
    return true;
}

std::string GalleryContents(const std::string& startTemplate, const std::vector<GalleryPage>& pages)
{
    std::string list;
    bool messierDone = false;
    list += "<H3>Photographs: the Messier objects</H3>\n<P>";
    for (size_t i = 0; i < pages.size(); ++i) {
        // The first letter tells the groups apart: Messier files start with M, the others with NGC
        // or IC. The second heading is written once, at the first page that is not Messier.
        const bool messier = pages[i].file[0] == 'M';
        if (!messier && !messierDone) {
            list += "</P>\n<H3>Photographs: more galaxies, nebulae and clusters</H3>\n<P>";
            messierDone = true;
        } else if (i > 0) {
            list += " &middot;\n";
        }
        list += "<A HREF=\"PHOTOS/" + pages[i].file + "\">" + Html(pages[i].title) + "</A>";
    }
    list += "</P>\n";
    std::string out = startTemplate;
    const std::string mark = "<!--PHOTOGRAPHS-->";
    const size_t at = out.find(mark);
    // Without the mark the list goes at the end of the template, so the links are not lost.
    if (at == std::string::npos)
        return out + list;
    return out.replace(at, mark.size(), list);
}

// Copies the template, puts the page names in place of @PHOTOS@ and the position of the first of
// them in place of @FIRST@. The @PHOTOS@ line has to come first, as the position is known only
// from there on.
bool GalleryOrder(const std::string& orderTemplate, const std::vector<GalleryPage>& pages, std::string& out,
                  std::string* why)
{
    out.clear();
    std::istringstream in(orderTemplate);
    std::string line;
    int names = 0, first = -1;
    bool inNames = true, replaced = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (inNames && line == "@PHOTOS@") {
            // Counted from 0: with three names ahead of the mark, the first photograph page is
            // number 3.
            first = names;
            // Cuts the four characters of ".HTM", since the order lists names without their
            // extension.
            for (const GalleryPage& p : pages)
                out += p.file.substr(0, p.file.size() - 4) + "\n";
            names += int(pages.size());
            continue;
        }
        // Blank lines, lines starting with '!' and the closing brace are copied but not counted.
        // After the first brace nothing counts as a name, so later sections cannot shift the
        // position.
        if (inNames && !line.empty() && line[0] != '!' && line != "}")
            ++names;
        if (line == "}")
            inNames = false;
        const size_t at = line.find("@FIRST@");
        if (at != std::string::npos) {
            line.replace(at, 7, std::to_string(first));
            replaced = true;
        }
        out += line + "\n";
    }
    // Both marks are required, because an order with names but no starting position, or the
    // reverse, would not lead to the photographs.
    if (first < 0 || !replaced) {
        if (why)
            *why = "the page order template has no @PHOTOS@ or no @FIRST@";
        return false;
    }
    return true;
}
