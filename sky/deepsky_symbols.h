// The deep-sky class symbols drawn as precomputed pixel runs: the walk over a sprite
// frame's run list, done once per frame when the set is taken, leaves for each frame
// its rows of solid pixels relative to the point it is drawn at. Drawing a symbol is
// then one fill per run, with no decoding. The pixels are those SpriteSet::DrawSolid
// sets (the runs are read back from frames it drew), including its clipping: nothing
// in the raster's last column or last row.
#pragma once
#include "framework/raster.h"
#include <cstdint>
#include <vector>

class SpriteSet;

class DeepSkySymbolRuns {
public:
    // Reads every frame of the set by drawing it with DrawSolid into a scratch raster;
    // the current sprite raster is left pointing at the scratch raster, so the caller
    // sets its own again. False (nothing kept) for an empty set.
    bool Build(SpriteSet& set);
    bool Ready() const { return !m_frames.empty(); }
    int FrameCount() const { return int(m_frames.size()); }

    // Draws frame centred at (x, y) in the solid colour (the 16-bit value
    // SetSpriteColour answers; its low byte on 8-bit rasters). Rasters of other
    // formats and unknown frames draw nothing.
    void Draw(const RasterInfo& raster, int x, int y, int frame, uint16_t colour) const;

private:
    struct Run {
        int16_t dy, dx, length;
    };
    struct Frame {
        uint32_t first = 0, count = 0;
        int16_t minX = 0, minY = 0, maxX = -1, maxY = -1;  // box of the runs, inclusive
    };
    std::vector<Run> m_runs;
    std::vector<Frame> m_frames;
};
