/*
 * Serialises constellation and galaxy figures into big-endian byte streams. Both file writers put
 * a figure count first, then each figure's header and corners, and hand the drawing to
 * AppendFigureItem, which walks groups recursively down to shapes. Nothing is padded or indexed,
 * so the order of the writes is the format.
 */
#include "tools/lib/figure_writer.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Writes the low bytes of v, highest first; higher bits are dropped.
void Put(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutDouble(std::vector<uint8_t>& out, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    Put(out, bits, 8);
}

void PutAngle(std::vector<uint8_t>& out, double degrees)
{
    // Hundred-thousandths of a degree in two's complement: -0.5 becomes -50000, bytes FF FF 3C B0.
    Put(out, uint32_t(int32_t(std::lround(degrees * 100000.0))), 4);
}

void PutColour(std::vector<uint8_t>& out, const FigureItemSource& s)
{
    if (s.rgb)
        for (uint16_t c : s.colour)
            Put(out, c, 2);
    else
        PutDouble(out, s.grey);
}

void PutCorners(std::vector<uint8_t>& out, const double corners[4][2])
{
    for (int k = 0; k < 4; ++k) {
        PutAngle(out, corners[k][0]);
        PutAngle(out, corners[k][1]);
    }
}

}  // namespace

void AppendFigureItem(std::vector<uint8_t>& out, const FigureItemSource& item)
{
    if (item.group) {
        Put(out, uint32_t(FigureTag::Group), 4);
        Put(out, uint16_t(item.kind), 2);
        Put(out, uint16_t(item.children.size()), 2);
        for (const FigureItemSource& c : item.children)
            AppendFigureItem(out, c);
        return;
    }
    Put(out, uint32_t(FigureTag::Shape), 4);
    Put(out, uint16_t(item.patches.size()), 2);
    Put(out, uint16_t(item.flags), 2);
    Put(out, uint16_t(item.mode), 2);
    // One flag each for fill and outline; both repeat item.rgb because the item has a single
    // colour.
    Put(out, item.rgb ? 1 : 0, 2);
    Put(out, item.rgb ? 1 : 0, 2);
    // The colour is present only when its flag bit is set, and is written twice for a shape both
    // filled and outlined.
    if (item.flags & kShapeFilled)
        PutColour(out, item);
    if (item.flags & kShapeOutlined)
        PutColour(out, item);
    PutDouble(out, item.reference[0]);
    PutDouble(out, item.reference[1]);
    for (const FigurePatchSource& p : item.patches) {
        out.push_back(p.curve ? 1 : 0);
        for (int k = 0; k < 4; ++k) {
            // A straight patch stores only its end points 0 and 3, so it takes 17 bytes against 33
            // for a curve.
            if (!p.curve && (k == 1 || k == 2))
                continue;
            PutAngle(out, p.point[k][0]);
            PutAngle(out, p.point[k][1]);
        }
    }
}

std::vector<uint8_t> WriteConstellationFigureFile(const std::vector<ConstellationFigureSource>& figures)
{
    std::vector<uint8_t> out;
    Put(out, uint16_t(figures.size()), 2);
    for (const ConstellationFigureSource& f : figures) {
        // The id goes out as decimal text after a length byte: 12 becomes 02 31 32. Galaxy ids are
        // 16-bit numbers instead.
        const std::string id = std::to_string(f.id);
        out.push_back(uint8_t(id.size()));
        out.insert(out.end(), id.begin(), id.end());
        PutCorners(out, f.corners);
        Put(out, uint16_t(f.children.size()), 2);
        for (const FigureItemSource& c : f.children)
            AppendFigureItem(out, c);
    }
    return out;
}

std::vector<uint8_t> WriteGalaxyFigureFile(const std::vector<GalaxyFigureSource>& figures)
{
    std::vector<uint8_t> out;
    Put(out, uint16_t(figures.size()), 2);
    for (const GalaxyFigureSource& f : figures) {
        Put(out, uint16_t(f.id), 2);
        PutAngle(out, f.centre[0]);
        PutAngle(out, f.centre[1]);
        PutCorners(out, f.corners);
        // Exactly one item per galaxy, so no child count precedes it.
        AppendFigureItem(out, f.child);
    }
    return out;
}
