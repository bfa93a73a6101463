// Sprite sets: run-length coded intensity frames drawn through colour ramps
// (brighten only) or as solid silhouettes into the current raster.
#pragma once
#include "framework/raster.h"
#include "platform/cpukernels.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One object's draw record, filled by the magnitude-to-frame helper.
struct SpriteDescriptor {
    int16_t width = 15;
    int16_t height = 15;
    int16_t frame = 0;            // frame index; with size mode 0 the ramp entry
    const void* ramps = nullptr;  // rows of 256 entries, 1 or 2 bytes as the raster
    int16_t rampRow = 0;
    int16_t sizeMode = 0;         // 0 one pixel, any other value a sprite frame
};

// Run-list opcodes of a sprite file (the high byte of each 32-bit word).
enum SpriteOp : uint32_t {
    SpriteOpEnd = 0,      // end of the frame
    SpriteOpRow = 1,      // next row; operand = bytes up to the next row or end word
    SpriteOpLiteral = 2,  // operand n pixels, n intensity bytes padded to 4 follow
    SpriteOpSkip = 3,     // operand n transparent pixels
};

// Sizes of a sprite file's fixed parts.
constexpr size_t kSpriteHeaderBytes = 9;
constexpr size_t kSpriteFrameEntryBytes = 8;

// Checks a whole sprite file: header and frame table inside the file, every
// run list starting with a row word, reaching its end word inside the file,
// every run inside the frame box and every row operand exact. Returns 1 when
// sound; otherwise 0 with the first fault in `why` (when given).
int ValidateSpriteFile(const uint8_t* bytes, size_t length, std::string* why = nullptr);

// The form drawing a frame's pixel list on 16-bit rasters takes: Sse2 (eight pixels of a
// row at a time where they lie inside the raster) or Plain (pixel by pixel); Best (the
// default) is the fastest this processor runs. Both write the same pixels.
extern NXKernel g_spriteKernel;

class SpriteSet {
public:
    SpriteSet() = default;
    virtual ~SpriteSet();
    SpriteSet(const SpriteSet&) = delete;
    SpriteSet& operator=(const SpriteSet&) = delete;

    // Takes a whole sprite file. 1 on success; 0 when the file is damaged
    // (the reason is kept for the caller's single message) or memory is short.
    // On failure the set is left empty.
    int Parse(const uint8_t* bytes, size_t length);
    const std::string& ParseError() const { return m_error; }

    // Draws through the descriptor's colour ramp: a pixel is written only where
    // the raster is 0 or darker than the sprite's intensity.
    void Draw(int x, int y, const SpriteDescriptor& d);
    // Draws the frame's silhouette in the solid colour of SetSpriteColour.
    void DrawSolid(int x, int y, int frame);
    // Asks the cache for the raster rows the frame drawn at (x, y) will touch, so
    // that a caller drawing many sprites can overlap their memory reads.
    void Prefetch(int x, int y, int frame) const;
    // Draws n sprites one after the other, each as Draw would (the current frame
    // ends as the last one's), asking for the raster rows of all of them first.
    void DrawMany(const int* x, const int* y, const SpriteDescriptor* d, int n);
    // Draw by walking the run list word by word: the same pixels as Draw, which
    // goes through each frame's pixel list instead.
    void DrawRuns(int x, int y, const SpriteDescriptor& d);

    void Clear();
    int FrameCount() const { return m_count; }
    int CurrentFrame() const { return m_currentFrame; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Top() const { return m_top; }
    int Left() const { return m_left; }
    int Bottom() const { return m_bottom; }
    int Right() const { return m_right; }

private:
    template <bool Solid, bool Wide>
    void Walk(int frame, int x, int y, const uint8_t* ramp);
    template <bool Wide>
    void DrawPixels(int frame, int x, int y, const uint8_t* ramp);
    template <bool Wide>
    void DrawManyOf(const int* x, const int* y, const SpriteDescriptor* d, int n);
    bool BuildPixelLists();
    const uint8_t* RampOf(const SpriteDescriptor& d) const;

    // Every pixel a frame's literal runs cover (transparent skips left out), in
    // run order, with the frame's tight box around them.
    struct Pixel {
        int16_t dx, dy;  // from the box's top left corner
        uint8_t v;       // intensity
    };
    struct PixelBox {
        uint32_t first = 0, count = 0;
        int16_t minX = 0, minY = 0, maxX = -1, maxY = -1;
    };
    std::vector<Pixel> m_pixels;
    std::vector<PixelBox> m_pixelBoxes;
    // The same pixels as eight-pixel pieces of rows, for 16-bit rasters: lanes
    // outside the frame's literal runs have mask 0.
    struct RowChunk {
        int16_t dy, dx;
        uint16_t v[8];
        uint16_t mask[8];
    };
    struct ChunkList {
        uint32_t first = 0, count = 0;
        int16_t right = 0;  // one past the last lane of any chunk, from the box's left
    };
    std::vector<RowChunk> m_chunks;
    std::vector<ChunkList> m_chunkLists;

    uint8_t m_count = 0;
    int16_t m_currentFrame = 0;
    int16_t m_top = 0, m_left = 0, m_bottom = 0, m_right = 0;
    int16_t m_width = 0, m_height = 0;
    uint32_t* m_frameTable = nullptr;  // per frame: word index of its run list in m_words, unused word
    uint32_t* m_words = nullptr;       // every run list, native words, literal data packed behind
    size_t m_wordCount = 0;
    std::string m_error;
};

// Makes a locked raster current for the sprite drawers (formats 1, 2 and 4
// are drawn; others draw nothing).
void SetSpriteRaster(RasterInfo info);
// Sets the solid colour in the current raster's format; returns its 16-bit
// form (0 and nothing set without a current raster).
uint16_t SetSpriteColour(int red, int green, int blue);
// Brightness (0-255) of each palette index, used to compare 8-bit pixels.
void SetSpriteBrightnessTable(const uint8_t* table256);
