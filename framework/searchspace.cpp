/*
 * Places text labels beside points of a picture so that they avoid each other, using a coarse grid
 * of cells. Each cell holds the number of the label covering it, or 0, and the labels map turns
 * that number into a family, which doubles as a priority. PlaceLabel builds the text from the
 * label source, has FindLabelPosition measure it and claim cells, then records the label under the
 * number those cells carry. SearchSpaceSetup must run first, since it sizes the grid and starts
 * the numbering. The text builders at the end leave an empty string when the kind or the record
 * gives them nothing.
 */
#include "framework/searchspace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/namestrings.h"
#include "res/resids.h"

namespace {
// Longest label text, without its terminator. Copy and Format both keep to it even when the
// caller's buffer is larger.
constexpr int kLabelChars = 49;
// One Latin letter for each Greek one in alphabet order, so index 3 gives 'd' for delta. Its
// length less the terminator is the limit for valid indices.
const char kGreekSymbols[] = "abgdezhqiklmnxoprstufcyw";
const char kSpectralClasses[] = "OBAFGKMSRNC";

// Position offsets: (c, r) of the label's top-left cell for the point's cell
// (cx, cy) and a label of w x h cells.
struct Position {
    int c, r;
};

// The order is the preference, as the caller takes the first free position. Rows grow downwards.
// For a point in cell (10, 5) and a label of 4 x 1 cells, order 0 covers columns 11 to 14 of row 5
// and order 3 covers columns 6 to 9.
Position PositionOf(int order, int cx, int cy, int w, int h)
{
    switch (order) {
    case 0: return {cx + 1, cy};
    case 1: return {cx, cy - h};
    case 2: return {cx, cy + h - 1};
    case 3: return {cx - w, cy};
    case 4: return {cx + 1, cy - h};
    case 5: return {cx + 1, cy + h - 1};
    case 6: return {cx - w - 1, cy - h - 1};
    default: return {cx - w, cy + h - 1};
    }
}

void Copy(char* text, size_t size, const char* from, size_t maxFrom)
{
    size_t n = strnlen(from, maxFrom);
    // The source may fill its field without a terminator, so the length is capped by the field,
    // the buffer and the label limit. The size must be at least 1, or size - 1 wraps round.
    n = std::min({n, size - 1, size_t(kLabelChars)});
    std::memcpy(text, from, n);
    text[n] = 0;
}

__attribute__((format(printf, 3, 4))) void Format(char* text, size_t size, const char* format, ...)
{
    size_t limit = std::min(size, size_t(kLabelChars + 1));
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, limit, format, args);
    va_end(args);
}

// The record of the given size and number at the label source, or null.
const uint8_t* Record(const SearchSpace& space, int32_t id, size_t recordSize)
{
    if (!space.labelSource || id < 0) return nullptr;
    // A negative count means the number of records is unknown, and then only the caller vouches
    // for the id.
    if (space.labelSourceCount >= 0 && id >= space.labelSourceCount) return nullptr;
    return static_cast<const uint8_t*>(space.labelSource) + size_t(id) * recordSize;
}

// The text of a whole record of the given size and number at the label source; the
// text stays empty when there is no such record.
void CopyRecord(const SearchSpace& space, int32_t id, size_t recordSize, char* text, size_t size)
{
    // Nothing is written when the record is missing, so callers must have emptied the text
    // beforehand.
    if (const uint8_t* r = Record(space, id, recordSize)) Copy(text, size, reinterpret_cast<const char*>(r), recordSize);
}

// A number that is no longer in the map counts as free. Erasing a label therefore releases its
// cells without a pass over the grid. With no map at all, labels never block each other.
bool CellIsFree(const SearchSpace& space, int32_t value, int& family)
{
    family = 0;
    if (value == 0) return true;
    auto it = space.labels ? space.labels->find(uint32_t(value)) : LabelMap::iterator();
    if (!space.labels || it == space.labels->end() || it->second.family == 0) return true;
    family = it->second.family;
    return false;
}

// The end column and row are exclusive, and nothing is checked here: callers pass ranges already
// inside the grid.
void MarkCells(SearchSpace& space, int c0, int r0, int c1, int r1, uint32_t number)
{
    for (int c = c0; c < c1; ++c)
        for (int r = r0; r < r1; ++r) space.cells[size_t(r) * space.columns + c] = int32_t(number);
}

// Gives the label's size in cells, rounded up: a text 37 pixels wide on 10-pixel cells takes (37 +
// 9) / 10 = 4. The font must be the one the label is measured for, so family 5 has its own.
void Measure(SearchSpace& space, const char* text, int family, int& w, int& h)
{
    int tw = 0, th = 0;
    CFont* font = family == 5 ? space.fonts.constellation : space.fonts.normal;
    if (space.measurer)
        space.measurer->MeasureText(text, font, tw, th);
    else
        MeasureLabelInMainWindow(text, font, tw, th);
    // Every cell the text reaches into is the label's, so that no two labels' texts
    // overlap (counting whole cells only would leave up to a cell of each text free for
    // the next label).
    w = space.cellWidth > 0 ? (tw + space.cellWidth - 1) / space.cellWidth : 0;
    h = space.cellHeight > 0 ? (th + space.cellHeight - 1) / space.cellHeight : 0;
    if (w < 0) w = 0;
    if (h < 0) h = 0;
}
}  // namespace

void SearchSpaceSetup(SearchSpace& space, int width, int height, int columns, int rows)
{
    space.width = int16_t(width);
    space.height = int16_t(height);
    space.columns = int16_t(std::max(columns, 1));
    space.rows = int16_t(std::max(rows, 1));
    // The extra pixel makes the grid reach past the picture, so a point inside it cannot fall
    // beyond the last column. With width 640 and 64 columns a cell is 11 wide, and x = 638 lands
    // in column 58.
    space.cellWidth = int16_t(width / space.columns + 1);
    space.cellHeight = int16_t(height / space.rows + 1);
    space.cells.assign(size_t(space.columns) * space.rows, 0);
    // Numbering starts at 1 because 0 marks an empty cell.
    space.nextLabel = 1;
}

// Keeps the grid's dimensions and leaves the labels map alone; numbers are handed out from 1
// again.
void SearchSpaceClear(SearchSpace& space)
{
    std::fill(space.cells.begin(), space.cells.end(), 0);
    space.nextLabel = 1;
}

// On success the cells carry nextLabel and the label has its pixel position, but the map has no
// entry yet: the caller must add it and advance the number. On 0 neither the grid nor the map has
// changed.
int FindLabelPosition(SearchSpace& space, int cx, int cy, int family, PlacedLabel& label)
{
    if (space.cells.size() != size_t(space.columns) * size_t(std::max<int16_t>(space.rows, 0))) return 0;
    int w, h;
    Measure(space, label.text, family, w, h);
    // Starts above the families 1 to 7 that PlaceLabel has texts for, so the first of those met as
    // a blocker replaces it.
    int blockerFamily = 10;
    uint32_t blocker = 0;
    // A label covers several cells with its number and the positions overlap: the labels
    // do not change while the positions are tried, so the numbers looked up are kept (the
    // first few) and answered again without a search of the labels.
    struct Seen {
        int32_t value;
        int family;
        bool free;
    };
    Seen seen[16];
    int seenCount = 0;
    auto cellIsFree = [&](int32_t value, int& f) {
        if (value == 0) {
            f = 0;
            return true;
        }
        for (int k = 0; k < seenCount; ++k)
            if (seen[k].value == value) {
                f = seen[k].family;
                return seen[k].free;
            }
        const bool free = CellIsFree(space, value, f);
        // Once the 16 entries are used up, further numbers are simply searched in the map each
        // time; the answers are the same.
        if (seenCount < 16)
            seen[seenCount++] = {value, f, free};
        return free;
    };
    for (int order = 0; order < 8; ++order) {
        Position p = PositionOf(order, cx, cy, w, h);
        bool free = true;
        // A text of zero width covers no cell, so it is accepted at the first position without
        // marking anything.
        for (int i = 0; i < w && free; ++i) {
            for (int j = 0; j < h; ++j) {
                int c = p.c + i, r = p.r + j;
                // The grid's edge rejects a position without naming a blocker, as there is no
                // label to push out.
                if (c < 0 || c >= space.columns || r < 0 || r >= space.rows) {
                    free = false;
                    break;
                }
                int32_t value = space.cells[size_t(r) * space.columns + c];
                int f;
                if (!cellIsFree(value, f)) {
                    // The scan of a position stops at its first taken cell, so the choice is the
                    // lowest family among those first hits. On a tie the earlier one stays.
                    if (f < blockerFamily) {
                        blockerFamily = f;
                        blocker = uint32_t(value);
                    }
                    free = false;
                    break;
                }
            }
        }
        if (free) {
            MarkCells(space, p.c, p.r, p.c + w, p.r + h, space.nextLabel);
            label.x = int16_t(p.c * space.cellWidth);
            label.y = int16_t(p.r * space.cellHeight);
            return 1;
        }
    }
    // Only a strictly higher family may displace a label: family 6 can push out family 2, but a
    // star cannot push out another star. The blocker is 0 when every position failed at the edge.
    if (family <= blockerFamily || blocker == 0) return 0;
    // Push out the weakest blocker and take the below-left position, keeping
    // to the cells inside the grid.
    Position p = PositionOf(7, cx, cy, w, h);
    int c0 = std::max(p.c, 0), r0 = std::max(p.r, 0);
    int c1 = std::min(p.c + w, int(space.columns)), r1 = std::min(p.r + h, int(space.rows));
    // Tested before the erase, so a label that would lie wholly outside the grid costs no other
    // label its place.
    if (c0 >= c1 || r0 >= r1) return 0;
    if (space.labels) space.labels->erase(blocker);
    MarkCells(space, c0, r0, c1, r1, space.nextLabel);
    // The position is not clipped, only the marked cells are. With cx = 2 and w = 5 the label
    // starts at column -3, so x is negative while columns 0 and 1 are marked.
    label.x = int16_t(p.c * space.cellWidth);
    label.y = int16_t(p.r * space.cellHeight);
    return 1;
}

// Returns 0 when the label is not placed, leaving number untouched. Otherwise number is the
// label's key in the map and the result is the next number to be used: the first label gives 1 and
// returns 2.
uint32_t PlaceLabel(SearchSpace& space, int kind, int32_t id, int x, int y, int family, uint32_t& number)
{
    // The outermost pixel on each side is excluded: with width 640, x runs from 1 to 638.
    if (!(x > 0 && x < space.width - 1 && y > 0 && y < space.height - 1)) return 0;
    if (space.cellWidth <= 0 || space.cellHeight <= 0) return 0;
    const int cx = x / space.cellWidth, cy = y / space.cellHeight;
    PlacedLabel label{};
    switch (family) {
    case 1: LabelTextDeepSky(space, kind, id, label.text, sizeof label.text); break;
    case 2: LabelTextStar(space, kind, id, label.text, sizeof label.text); break;
    case 3: LabelTextComet(space, kind, id, label.text, sizeof label.text); break;
    case 4: LabelTextAsteroid(space, kind, id, label.text, sizeof label.text); break;
    case 5: LabelTextConstellation(space, kind, id, label.text, sizeof label.text); break;
    case 6: LabelTextPlanet(space, kind, id, label.text, sizeof label.text); break;
    case 7: LabelTextSpacecraft(space, kind, id, label.text, sizeof label.text); break;
    default: break;
    }
    if (!FindLabelPosition(space, cx, cy, family, label)) return 0;
    label.family = int16_t(family);
    label.id = id;
    // Must use the same number that FindLabelPosition wrote into the cells, so it comes before the
    // increment. Without this entry the cells would count as free.
    if (space.labels) (*space.labels)[space.nextLabel] = label;
    number = space.nextLabel;
    return ++space.nextLabel;
}

void LabelTextDeepSky(const SearchSpace& space, int kind, int32_t id, char* text, size_t size)
{
    text[0] = 0;
    switch (kind) {
    case 10:
        CopyRecord(space, id, 30, text, size);
        break;
    case 11:
        Format(text, size, "M %-ld", long(id));
        break;
    case 12: {
        // Bit 0x8000 of the id selects the catalogue and is removed from the printed number: 33202
        // is 0x8000 + 434 and gives "IC 434", while 224 gives "NGC 224".
        const char* catalogue = (id & 0x8000) ? "IC" : "NGC";
        char suffix[2] = {0, 0};
        // A zero or a space has its low five bits clear and adds no suffix; 'A' (0x41) does.
        if (space.suffixLetter & 0x1F) suffix[0] = char(space.suffixLetter);
        Format(text, size, "%s %-ld%s", catalogue, long(id & ~0x8000), suffix);
        break;
    }
    case 13:
        // The id counts tenths upwards from -2.0, so 105 gives 8.5.
        Format(text, size, " %-4.1f", id * 0.1 - 2.0);
        break;
    case 18:
        CopyRecord(space, id, 100, text, size);
        break;
    default:
        break;
    }
}

void LabelTextStar(const SearchSpace& space, int kind, int32_t id, char* text, size_t size)
{
    text[0] = 0;
    switch (kind) {
    case 10:
        CopyRecord(space, id, 26, text, size);
        break;
    case 11: {
        if (!space.labelSource) break;
        // Here the source is a single record rather than a table, and the id is not used. It must
        // reach at least to byte 39, as four bytes are read from 36 on.
        const uint8_t* d = static_cast<const uint8_t*>(space.labelSource) + 36;
        char designation[64] = "";
        AppendBayerFlamsteed(d, designation, sizeof designation);
        if (d[0] < sizeof kGreekSymbols - 1) {
            // The designation begins with a three-character Greek abbreviation, which one symbol
            // replaces: "Alp And" becomes "*a And". The length test keeps the offset inside a
            // shorter text.
            const char* rest = std::strlen(designation) >= 3 ? designation + 3 : "";
            Format(text, size, "*%c%s", kGreekSymbols[d[0]], rest);
        } else {
            Copy(text, size, designation, sizeof designation);
        }
        break;
    }
    case 12: Format(text, size, "HD %-ld", long(id)); break;
    case 13: Format(text, size, "FK%-d", int(id)); break;
    case 14: Format(text, size, "BSC%-ld", long(id)); break;
    case 15: Format(text, size, "%-4.1f", 0.05 + (id - 20) * 0.1); break;
    case 16: {
        // Tens give the class and units the subclass: 42 is class 4, 'G', and digit 2, so "G2". A
        // class beyond the list prints as a space.
        int32_t cls = id / 10;
        char letter = (cls >= 0 && cls < int32_t(sizeof kSpectralClasses - 1)) ? kSpectralClasses[cls] : ' ';
        Format(text, size, "%c%d", letter, int(id % 10));
        break;
    }
    case 18:
        CopyRecord(space, id, 100, text, size);
        break;
    default:
        break;
    }
}

void LabelTextComet(const SearchSpace& space, int kind, int32_t id, char* text, size_t size)
{
    text[0] = 0;
    // The two kinds step through the source with different record sizes, so the kind must match
    // the table that is set.
    if (kind == 10) {
        CopyRecord(space, id, 30, text, size);
    } else if (kind == 11) {
        CopyRecord(space, id, 16, text, size);
    }
}

void LabelTextAsteroid(const SearchSpace& space, int kind, int32_t id, char* text, size_t size)
{
    text[0] = 0;
    // The 30 bytes are a 16-bit number, a name of 18 bytes at 2 and a designation of 10 bytes at
    // 20.
    const uint8_t* r = Record(space, id, 30);
    if (!r) return;
    const char* name = reinterpret_cast<const char*>(r + 2);
    const char* designation = reinterpret_cast<const char*>(r + 20);
    switch (kind) {
    case 10:
        // An unnamed record falls back to its designation.
        if (strnlen(name, 18) > 0)
            Copy(text, size, name, 18);
        else
            Copy(text, size, designation, 10);
        break;
    case 11:
        Copy(text, size, designation, 10);
        break;
    case 12: {
        int16_t number;
        std::memcpy(&number, r, sizeof number);
        // Zero or a negative number leaves the text empty.
        if (number > 0) Format(text, size, "%d", int(number));
        break;
    }
    default:
        break;
    }
}

void LabelTextConstellation(const SearchSpace& space, int kind, int32_t id, char* text, size_t size)
{
    text[0] = 0;
    // The 72 bytes hold three texts: 4 bytes at 0, 40 at 4 and 28 at 44. The kind picks one.
    const uint8_t* r = Record(space, id, 72);
    if (!r) return;
    const char* c = reinterpret_cast<const char*>(r);
    if (kind == 11)
        Copy(text, size, c + 4, 40);
    else if (kind == 12)
        Copy(text, size, c, 4);
    else if (kind == 13)
        Copy(text, size, c + 44, 28);
}

void LabelTextPlanet(const SearchSpace& space, int, int32_t id, char* text, size_t size)
{
    text[0] = 0;
    if (const uint8_t* r = Record(space, id, 68)) Copy(text, size, reinterpret_cast<const char*>(r + 2), 66);
}

void LabelTextSpacecraft(const SearchSpace& space, int, int32_t, char* text, size_t size)
{
    text[0] = 0;
    // The source is the text itself, not a table of records, so neither kind nor id matters.
    if (space.labelSource) Copy(text, size, static_cast<const char*>(space.labelSource), kLabelChars);
}

// Entries of three letters are packed without separators across two strings. The result is empty
// for a number outside 0 to 87 or an entry that neither string holds.
void ConstellationAbbreviation(int constellation, char out[4])
{
    out[0] = 0;
    if (constellation < 0 || constellation > 87) return;
    char first[300], second[300];
    int n1 = LoadNameString(IDS_CONSTELLATION_ABBR_FIRST, first, sizeof first);
    int offset = 3 * constellation;
    const char* from = nullptr;
    if (offset + 3 <= n1) {
        from = first + offset;
    } else {
        int n2 = LoadNameString(IDS_CONSTELLATION_ABBR_SECOND, second, sizeof second);
        // Counts only whole entries of the first string. If it has 151 characters, 150 are taken
        // off, so constellation 60 moves from offset 180 to 30 in the second.
        offset -= n1 - n1 % 3;
        if (offset >= 0 && offset + 3 <= n2) from = second + offset;
    }
    if (!from) return;
    std::memcpy(out, from, 3);
    out[3] = 0;
}

// Appends to a text that must already be terminated. A first byte of 255 selects the numbered
// form; otherwise that byte names a letter.
void AppendBayerFlamsteed(const uint8_t d[4], char* text, size_t size)
{
    if (!text || size == 0) return;
    const int letter = d[0], indexByte = d[1], flamsteed = d[2], constellation = d[3];
    char abbreviation[4];
    ConstellationAbbreviation(constellation, abbreviation);
    char part[64] = "";
    if (letter == 255) {
        char component[2] = {0, 0};
        // The high four bits give a component letter, 1 for 'A' and 2 for 'B'; below 16 there is
        // none.
        if (indexByte != 255 && indexByte >= 16) component[0] = char((indexByte >> 4) + 0x40);
        std::snprintf(part, sizeof part, "%d%s%s", flamsteed, abbreviation, component);
    } else {
        // In the lettered form the low four bits are the index, and 255 stands for no index.
        const int index = indexByte == 255 ? 0 : (indexByte & 0x0F);
        char greek[4] = "";
        if (letter < 100) {
            char table[128];
            int n = LoadNameString(IDS_GREEK_LETTER_ABBR, table, sizeof table);
            if (3 * letter + 3 <= n) {
                std::memcpy(greek, table + 3 * letter, 3);
                greek[3] = 0;
            }
        } else {
            // Values from 100 up carry a plain character: 197 gives 'a' and 165 gives 'A'.
            greek[0] = char(letter - 100);
            greek[1] = 0;
        }
        if (index)
            std::snprintf(part, sizeof part, "%s%d%s", greek, index, abbreviation);
        else
            std::snprintf(part, sizeof part, "%s %s", greek, abbreviation);
    }
    size_t have = strnlen(text, size);
    // Leaves a full buffer as it is; otherwise a part that is too long is cut to the room left.
    if (have >= size - 1) return;
    std::snprintf(text + have, size - have, "%s", part);
}
