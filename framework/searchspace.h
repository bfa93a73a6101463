// Label placement: the screen (or a printed page) is divided into a coarse
// grid of cells; a label occupies the cells under its text, tries eight
// positions around its point and takes the first free one, and may push out a
// label of a weaker object family. Families: 1 deep sky (weakest), 2 star,
// 3 comet, 4 asteroid, 5 constellation, 6 Sun, planet or moon, 7 spacecraft.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CFont;
struct SkyViewState;

struct PlacedLabel {
    int16_t x, y;      // top-left pixel of the label's rectangle
    int16_t family;    // ObjectType of the labelled object, 1 to 7
    int32_t id;        // the object's index or id
    char text[50];     // at most 49 characters
};

// Placed labels by label number.
using LabelMap = std::map<uint32_t, PlacedLabel>;

struct LabelFontSet {
    CFont* normal = nullptr;
    CFont* constellation = nullptr;
    CFont* greek = nullptr;
};

// Measures a label text in one of the label fonts (the program measures in
// its main window's device context).
class LabelMeasurer {
public:
    virtual ~LabelMeasurer() = default;
    virtual void MeasureText(const char* text, CFont* font, int& width, int& height) = 0;
};

// The program's measuring: the text's extent in the main window's device
// context (0 x 0 without a main window). Extents are kept per font and text, so
// a text is measured in the device context once.
void MeasureLabelInMainWindow(const char* text, CFont* font, int& width, int& height);
// The same, measured in the device context every time.
void MeasureLabelInMainWindowUncached(const char* text, CFont* font, int& width, int& height);

struct SearchSpace {
    int16_t width = 0, height = 0;          // area in pixels
    int16_t cellWidth = 1, cellHeight = 1;  // pixels per cell
    int16_t columns = 0, rows = 0;          // grid size in cells
    const SkyViewState* view = nullptr;
    LabelFontSet fonts;
    uint32_t nextLabel = 1;
    std::vector<int32_t> cells;             // columns x rows label numbers, row by row; 0 free
    const void* labelSource = nullptr;      // records the label texts come from
    int32_t labelSourceCount = -1;          // records at the source; -1 when not known
    uint8_t suffixLetter = 0;               // suffix of NGC and IC numbers
    LabelMap* labels = nullptr;
    LabelMeasurer* measurer = nullptr;      // null: MeasureLabelInMainWindow
};

// Sizes the grid: columns x rows cells of width / columns + 1 by
// height / rows + 1 pixels, all free, numbering from 1.
void SearchSpaceSetup(SearchSpace& space, int width, int height, int columns = 200, int rows = 150);
// Frees every cell and restarts the numbering at 1.
void SearchSpaceClear(SearchSpace& space);

// Places a label for the object at the screen point; returns the next label
// number (and the label's own number through number), or 0.
uint32_t PlaceLabel(SearchSpace& space, int kind, int32_t id, int x, int y, int family, uint32_t& number);
// Finds room for the label around the cell (column, row); fills its x and y
// and marks its cells.
int FindLabelPosition(SearchSpace& space, int column, int row, int family, PlacedLabel& label);

// Label texts by family; kinds are 10 upwards. A kind the family does not
// know leaves the text empty. size is the buffer size (at least 1).
void LabelTextDeepSky(const SearchSpace& space, int kind, int32_t id, char* text, size_t size);
void LabelTextStar(const SearchSpace& space, int kind, int32_t id, char* text, size_t size);
void LabelTextComet(const SearchSpace& space, int kind, int32_t id, char* text, size_t size);
void LabelTextAsteroid(const SearchSpace& space, int kind, int32_t id, char* text, size_t size);
void LabelTextConstellation(const SearchSpace& space, int kind, int32_t id, char* text, size_t size);
void LabelTextPlanet(const SearchSpace& space, int kind, int32_t id, char* text, size_t size);
void LabelTextSpacecraft(const SearchSpace& space, int kind, int32_t id, char* text, size_t size);

// Appends a star's Bayer or Flamsteed designation (letter, index, Flamsteed
// number, constellation 0-87) to text.
void AppendBayerFlamsteed(const uint8_t designation[4], char* text, size_t size);
// The three-letter abbreviation of constellation 0-87, or "".
void ConstellationAbbreviation(int constellation, char out[4]);
