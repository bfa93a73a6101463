// Deep-sky photographs from the public nebula picture set: the list of pictures with
// their sky corners and credits, the licences the package states for the credited
// photographers, and the pictures the sky and the Photo Gallery read, made from them.
//
// A photograph becomes the object's own picture in the form of the synthetic ones:
// square, north up and east left, centred on the catalogue position, the object's
// major diameter across the whole width (the photograph's corners give the crop and
// the turn). The sky's picture style draws it like any own picture.
#pragma once
#include "tools/lib/deepsky_build.h"
#include "tools/lib/deepsky_pictures.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One picture of the set: its file, its credit and its four sky corners (degrees),
// which belong to the picture's bottom left, bottom right, top right and top left.
struct NebulaPhoto {
    std::string image;
    std::string credit;   // the credit's short text, spaces collapsed
    std::string infoUrl;
    double ra[4] = {}, dec[4] = {};
};
// Reads the set's list (JSON with numbers such as "-.97"); pictures without four corners
// or with texture corners other than the plain ones are left out. False (why) when the
// text does not read.
bool ReadNebulaPhotos(const std::string& json, std::vector<NebulaPhoto>& out, std::string* why);

// A photographer whose licence the package states: the credit as the list gives it, the
// section of the package's credits that states it, the licence's short name and its text.
struct PhotoLicence {
    std::string credit, section, licence, text;
};
// Reads the authored table (tab-separated: credit, section, licence, text; '#' comments).
bool ReadPhotoLicences(const std::string& tsv, std::vector<PhotoLicence>& out, std::string* why);
// Checks every row against the package's credits text: its section must name the credit
// and the licence text. False (why) on the first row it does not.
bool CheckPhotoLicences(const std::vector<PhotoLicence>& licences, const std::string& packageCredits,
                        std::string* why);

// The object a picture's file names ("m31.png", "n2903oleg.png", "ic434.png"): the
// Messier number, or an NGC or IC number; none for any other name.
struct PhotoDesignation {
    enum Kind { None, Messier, Ngc, Ic } kind = None;
    int number = 0;
};
PhotoDesignation PhotoDesignationOf(const std::string& image);

// Pixels of a decoded photograph, RGBA, rows top to bottom.
struct PhotoPixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The sky's picture of an object from a photograph: size x size grey pixels, north up and
// east left, centred on the direction (unit vector, J2000) and `width` radians across.
// The photograph's sky background is taken off, it fades out at its own edges and towards
// the circle the picture's width spans, and the picture is black where the photograph does
// not reach.
std::vector<uint8_t> PhotoSkyPicture(const PhotoPixels& photo, const NebulaPhoto& where, const double direction[3],
                                     double width, int size);
// The gallery's picture: size x size RGB pixels of the whole photograph, north up and east
// left, centred on the photograph's centre.
std::vector<uint8_t> PhotoGalleryPicture(const PhotoPixels& photo, const NebulaPhoto& where, int size);

// The photograph's centre (unit vector) and its angular width and height (radians).
void PhotoExtent(const NebulaPhoto& where, double centre[3], double& width, double& height);

// A photographed object of the build.
struct PlacedPhoto {
    size_t object = 0;         // in DeepSkyBuild::objects
    size_t photo = 0;          // in the photo list
    const PhotoLicence* licence = nullptr;
    double offset = 0;         // radians from the catalogue position to the photograph's centre
    std::string pictureName;   // the own picture's file
};
struct PhotoReport {
    size_t listed = 0, licensed = 0, unnamed = 0, notInCatalogue = 0, noSize = 0, duplicates = 0, unreadable = 0;
    std::vector<std::string> misplaced;  // "m6.png: 2.1 degrees from M 6 (size 0.4)"
};

// Gives every photographed object (a licensed picture naming an object of the build that
// has a size and an own picture's name) its photograph: the picture replaces a synthetic
// one of the same name in `pictures` or is added, and the object is flagged as having
// one. load decodes a picture's file (false: unreadable, left out). A photograph whose
// centre lies farther than the object's major diameter (at least 1 arcminute) from the
// catalogue position (a wider field, a group) is left out and listed in the report; when
// more than a tenth of them lie so, the build fails (why).
bool BuildDeepSkyPhotos(DeepSkyBuild& b, const std::vector<NebulaPhoto>& photos,
                        const std::vector<PhotoLicence>& licences,
                        const std::function<bool(const std::string& image, PhotoPixels& out)>& load,
                        std::vector<DeepSkyPictureFile>& pictures, std::vector<PlacedPhoto>& placed,
                        PhotoReport& report, std::string* why);

// The Photo Gallery's pages of the photographs.
struct GalleryPage {
    std::string file;    // "M6.HTM", "NGC2903.HTM"
    std::string title;   // "Butterfly Cluster (M6)", "NGC 2903"
    std::string html;
    std::string pictureName;  // "M6.pic"
    std::vector<uint8_t> picture;  // colour JPEG
};
// The pages: every photographed Messier object in Messier order, then the brightest of the
// other photographed objects until there are `atLeast` pages (all of them when fewer).
bool BuildGalleryPages(const DeepSkyBuild& b, const std::vector<NebulaPhoto>& photos,
                       const std::vector<PlacedPhoto>& placed,
                       const std::function<bool(const std::string& image, PhotoPixels& out)>& load, size_t atLeast,
                       std::vector<GalleryPage>& out, std::string* why);
// The gallery's contents page and page order from their templates: "<!--PHOTOGRAPHS-->"
// in the contents becomes the list of links, "@PHOTOS@" in the order becomes the page
// names and "@FIRST@" the index of the first of them.
std::string GalleryContents(const std::string& startTemplate, const std::vector<GalleryPage>& pages);
bool GalleryOrder(const std::string& orderTemplate, const std::vector<GalleryPage>& pages, std::string& out,
                  std::string* why);

// The object's type as the gallery names it ("Open cluster", "Spiral galaxy").
const char* DeepSkyTypeName(int subtype);
// A distance in kiloparsecs in words: "1,600 light-years", "2.5 million light-years";
// "not known" for 0 or less.
std::string DistanceText(double kiloparsecs);
