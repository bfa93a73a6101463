// Named surface features of Venus, the Earth, Mars and the Moon: their files
// (MEDIA/TEXTURE/Venus_g1, Earth_g1, Mars_g1, Moon_g1), the icon strip that marks them
// (MEDIA/TEXTURE/emmv_g) and the markers drawn on a close-up globe: an icon at each
// visible feature of a class that is on, and beside as many icons as there is room
// for, the feature's name, nearest the middle of the picture first.
//
// Feature file (big-endian, integers signed): version (1), N records, record size S
// (60), M words of a table that follows (unused), then N records of S bytes: x, y, z
// (IEEE doubles, a unit vector in the body's frame, z the north pole, x towards
// longitude 0), the class byte (0..3) at 24, the name (Windows-1252, NUL-terminated) at 25.
//
// Icon strip: a 24-bit BMP, pixels always at offset 54, rows bottom first and padded to
// 4 bytes, w wide and k x w high: k square icons (k = 1..4), class 0 at the top; black
// is transparent.
#pragma once
#include "framework/raster.h"
#include "globe/globe_labels.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDC;
class TextureSlotCache;

constexpr int kFeatureRecordSize = 60;
constexpr int kFeatureNameOffset = 25;
constexpr int kMaxFeatureClasses = 4;

struct SurfaceFeature {
    double p[3] = {};
    uint8_t featureClass = 0;
    std::string name;
};

struct FeatureFile {
    int version = 0;
    std::vector<SurfaceFeature> features;
    // The names' text sizes as the label font measured them (width << 16 | height, 0 not
    // yet measured), kept while the print scale they were measured at stays.
    mutable std::vector<uint32_t> measured;
    mutable int measuredScale = 0;
};

// Reads a feature file image: 0 read; 4 refused (version other than 1, negative counts,
// S below 25, or fewer bytes than 8 + 2 M + N S). Names are bounded by their record.
int ParseFeatureFile(const std::vector<uint8_t>& bytes, FeatureFile& out);

struct IconStrip {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;  // blue, green, red per pixel, top row first, no padding
    bool Empty() const { return width <= 0 || height <= 0; }
    int Icons() const { return width > 0 ? height / width : 0; }
};

// Reads an icon strip image: 0 read, 4 refused (not "BM", a size field other than the
// length, not 24 bits, no room for the rows, a height that is not 1..4 widths).
int ParseIconStrip(const std::vector<uint8_t>& bytes, IconStrip& out);

// The feature file names of the bodies that have one (Venus 1, the Earth 2, Mars 3, the
// Moon 9); empty for the others.
const char* FeatureFileName(int body);

// The renderer's feature data: the loaded files, charged against the texture budget,
// and the icon strip.
class FeatureStore {
public:
    // How a failure is reported (a message box in the program).
    std::function<void(const std::string&)> report;
    // The body's feature file under ":Media:Texture:": 0 loaded (now or before); 1 no room
    // within the budget even after freeing what could be freed; 2 the body has none;
    // 4 the file cannot be opened or read or is refused. A file that failed is reported
    // once and not tried again.
    int LoadBodyData(int body, TextureSlotCache& slots);
    // The same from a full path (tests and tools).
    int LoadBodyDataFrom(int body, const std::string& path, TextureSlotCache& slots);
    // Frees a body's file and credits exactly what its load charged.
    void Unload(int body, TextureSlotCache& slots);
    // Frees the first body's file that is loaded; false when none is.
    bool UnloadOne(TextureSlotCache& slots);
    const FeatureFile* File(int body) const;

    // ":Media:Texture:emmv_g" (0 read, 4 not); a failure leaves the strip empty.
    int LoadIconStrip();
    int LoadIconStripFrom(const std::string& path);
    IconStrip icons;

private:
    struct Entry {
        bool loaded = false, failed = false;
        FeatureFile file;
        uint32_t charge = 0;
    };
    Entry m_entries[4];
};

// Where a feature lands on the screen and whether it is seen: the limb test keeps
// features whose direction cosine towards the eye, q, exceeds V = 1.2 / D (or 1 / D when
// that is 1 or more), D the distance in body radii.
class FeatureProjector {
public:
    virtual ~FeatureProjector() = default;
    // Screen point (x right, y down) of the unit vector p of the body's frame; false when
    // the feature is not shown.
    virtual bool Place(const double p[3], double& sx, double& sy) const = 0;
};

// A model's transform T (3 x 4) with its depth D = distance / radius and scale f: X, Y,
// Z = T (p, 1) with T's last column (tx, ty, -D), sx = (W + 1) / 2 - f X / Z,
// sy = (H + 1) / 2 + f Y / Z.
class ModelFeatureProjector : public FeatureProjector {
public:
    double T[3][4] = {};
    double D = 1, f = 1;
    int W = 0, H = 0;
    bool Place(const double p[3], double& sx, double& sy) const override;
};

// The globe mesh's stereographic view: the body's rotation (rows: the body's axes in the
// view frame), its centre and radius in projection units, the projection scale P and
// the raster's centre as the mesh drawer takes it.
class GlobeFeatureProjector : public FeatureProjector {
public:
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double centre[3] = {0, 0, 1};
    double radius = 1, P = 1;
    int cx = 0, cyRows = 0, H = 0;
    bool Place(const double p[3], double& sx, double& sy) const override;
};

// The visibility threshold for a depth of D body radii.
double FeatureLimbThreshold(double D);

// An entry of the label list: squared distance of the icon from the middle, record, icon.
struct FeatureLabelEntry {
    int32_t key;
    int16_t record, x, y;
};
// Keeps the list in ascending key order: a key not below the largest goes last, one
// not above the smallest goes first, any other after the last entry with a key not
// larger.
void InsertFeatureLabel(std::vector<FeatureLabelEntry>& list, const FeatureLabelEntry& entry);
// Puts entries, given in the order they were found, in the order InsertFeatureLabel one
// at a time would have left them, in n log n.
void OrderFeatureLabels(std::vector<FeatureLabelEntry>& list);

// The number of placement rounds a label of the class gets: 1, and for class 1 as many
// as the icons' size difference allows (at least 1).
int FeatureLabelRounds(int featureClass, const int iconWidth[kMaxFeatureClasses]);

// Draws the markers of the classes whose bits are set (bit k: class k) into the raster,
// their names through the device context (none without one), every icon and name taken
// in the mask. Names go through the line cache when there is one. 0 done; 4 a strip of more than four icons; 8 a format icons cannot be
// drawn in (nothing drawn). The number of icons and names drawn go to the counters.
struct FeatureDrawCounts {
    int icons = 0, names = 0;
};
int DrawFeatureMarkers(CDC* dc, const RasterInfo& raster, const FeatureFile& file, const IconStrip& strip,
                       unsigned classMask, const FeatureProjector& projector, LabelMask& mask,
                       const uint8_t* paletteIndex, FeatureDrawCounts* counts = nullptr,
                       LabelTextCache* text = nullptr);
