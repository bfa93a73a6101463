// Sprite sets: loading (with a full check of the file) and the run walkers.
#include "framework/sprite.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The blitter's current raster and colours.
RasterInfo s_raster;
bool s_haveRaster = false;
bool s_wide = false;      // 16-bit pixels
bool s_drawable = false;  // format 1, 2 or 4
// Both solid values are set together by SetSpriteColour and hold a pixel in the format of the
// raster that was current at that moment. DrawSolid writes s_solid8 on 8-bit rasters and s_solid16
// on 16-bit ones.
uint8_t s_solid8 = 0;
uint16_t s_solid16 = 0;
// Brightness of each palette index, read by ramped draws on 8-bit rasters. While it is all zero, a
// frame pixel with a value above 0 replaces whatever is there.
uint8_t s_brightness[256] = {};

inline uint32_t ReadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// The result is signed, so the box edges in the file header may be negative: bytes FF FE give -2.
inline int16_t ReadBE16(const uint8_t* p) { return int16_t(uint16_t((p[0] << 8) | p[1])); }

// Goes through memcpy because the byte pointer carries no promise of 2-byte alignment; Store16
// does the same for writing.
inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Returns false in every case, so a check can report and leave in one statement; in
// ValidateSpriteFile that false becomes the result 0. The format may use fewer than the two
// values, and a null why skips the text.
bool Fail(std::string* why, const char* fmt, long a = 0, long b = 0)
{
    if (why) {
        char buf[160];
        std::snprintf(buf, sizeof buf, fmt, a, b);
        *why = buf;
    }
    return false;
}

// Walks one run list of a file; on success `end` is the byte just after its end word.
bool CheckRunList(const uint8_t* bytes, size_t length, size_t pos, int frame, int width, int height,
                  size_t* end, std::string* why)
{
    // The order matters: pos > length is ruled out first, because length - pos is unsigned and
    // would wrap to a huge number.
    if (pos > length || length - pos < 4)
        return Fail(why, "frame %ld: run list offset %ld outside the file", frame, long(pos));
    // A list must open with a row, so no skip or literal can come before row 0. Walk depends on
    // this: its row pointer is null until it has met a row word.
    if ((ReadBE32(bytes + pos) >> 24) != SpriteOpRow)
        return Fail(why, "frame %ld: run list does not start with a row", frame);
    int row = -1;
    long col = 0;
    size_t rowDataStart = 0;
    uint32_t rowOperand = 0;
    for (;;) {
        if (length - pos < 4)
            return Fail(why, "frame %ld: run list runs past the end of the file", frame);
        // A word holds the opcode in its top 8 bits and a 24-bit operand below: a byte count for a
        // row, a pixel count for a skip or a literal.
        uint32_t word = ReadBE32(bytes + pos);
        uint32_t op = word >> 24, n = word & 0xFFFFFF;
        // A row's operand must equal the bytes between its own word and the next row or end word.
        // A row of one skip and one 5-pixel literal needs 4 + 4 + 8 = 16. Walk jumps over clipped
        // rows by this number, so a wrong one would land it in the middle of pixel data.
        if ((op == SpriteOpRow || op == SpriteOpEnd) && row >= 0 && pos - rowDataStart != rowOperand)
            return Fail(why, "frame %ld: row %ld has a wrong length", frame, row);
        pos += 4;
        switch (op) {
        case SpriteOpEnd:
            *end = pos;
            return true;
        case SpriteOpRow:
            // Fewer rows than the box height are accepted; the rows left out simply draw nothing.
            if (++row >= height)
                return Fail(why, "frame %ld: more rows than the box height", frame);
            col = 0;
            rowDataStart = pos;
            rowOperand = n;
            break;
        case SpriteOpSkip:
            col += n;
            if (col > width)
                return Fail(why, "frame %ld: run wider than the box on row %ld", frame, row);
            break;
        case SpriteOpLiteral: {
            col += n;
            if (col > width)
                return Fail(why, "frame %ld: run wider than the box on row %ld", frame, row);
            // Literal bytes are padded to whole 32-bit words, so 5 pixels occupy 8 bytes. The
            // width check above counts the 5, the file check below the 8.
            size_t padded = (size_t(n) + 3) & ~size_t(3);
            if (length - pos < padded)
                return Fail(why, "frame %ld: pixel data past the end of the file", frame);
            pos += padded;
            break;
        }
        default:
            break;  // other opcodes carry nothing and are ignored
        }
    }
}
}  // namespace

// Returns 1 when the header, the frame table and the run list of each frame hold together, else 0
// with the reason in why. The drawing code makes no such checks of its own, so run lists must pass
// here before Parse builds a set from them.
int ValidateSpriteFile(const uint8_t* bytes, size_t length, std::string* why)
{
    if (!bytes || length < kSpriteHeaderBytes)
        return Fail(why, "file shorter than its header");
    int count = bytes[0];
    if (length < kSpriteHeaderBytes + kSpriteFrameEntryBytes * size_t(count))
        return Fail(why, "frame table of %ld frames past the end of the file", count);
    long top = ReadBE16(bytes + 1), left = ReadBE16(bytes + 3);
    long bottom = ReadBE16(bytes + 5), right = ReadBE16(bytes + 7);
    long width = right - left, height = bottom - top;
    // The limit of 32767 keeps width and height within the 16-bit members Parse stores them in:
    // edges -20000 and 20000 are valid one by one but give 40000 and are refused. A file without
    // frames may have any box.
    if (count > 0 && (width <= 0 || height <= 0 || width > 32767 || height > 32767))
        return Fail(why, "bad frame box %ld x %ld", width, height);
    for (int f = 0; f < count; ++f) {
        // The first four bytes of a table entry are the offset of the frame's run list from the
        // start of the file. Several frames may name the same offset.
        size_t offset = ReadBE32(bytes + kSpriteHeaderBytes + kSpriteFrameEntryBytes * size_t(f));
        size_t end;
        if (!CheckRunList(bytes, length, offset, f, int(width), int(height), &end, why))
            return 0;
    }
    return 1;
}

SpriteSet::~SpriteSet() { Clear(); }

// Frees the two owned arrays and empties the lists, leaving a set on which Draw finds no frame.
// m_error is left alone.
void SpriteSet::Clear()
{
    delete[] m_frameTable;
    delete[] m_words;
    m_frameTable = nullptr;
    m_words = nullptr;
    m_wordCount = 0;
    m_pixels.clear();
    m_pixelBoxes.clear();
    m_chunks.clear();
    m_chunkLists.clear();
    m_count = 0;
    m_top = m_left = m_bottom = m_right = m_width = m_height = 0;
}

// Replaces the contents of the set by those of a sprite file; 1 on success, else 0 with the reason
// in m_error. The old contents go first, so a failed load leaves an empty set and not the previous
// one. The bytes are copied and are not needed afterwards.
int SpriteSet::Parse(const uint8_t* bytes, size_t length)
{
    Clear();
    m_error.clear();
    if (!ValidateSpriteFile(bytes, length, &m_error))
        return 0;
    const int count = bytes[0];
    // Every run list is copied into one aligned block of native words (frames
    // that share a list get their own copy); literal data stays packed behind
    // its word as in the file.
    size_t total = 0;
    std::vector<std::pair<size_t, size_t>> ranges(count);
    for (int f = 0; f < count; ++f) {
        size_t offset = ReadBE32(bytes + kSpriteHeaderBytes + kSpriteFrameEntryBytes * size_t(f));
        size_t end = offset;
        // This second walk is for finding where the list ends. It cannot fail, since the same list
        // has just passed with the tighter limits of the real box.
        CheckRunList(bytes, length, offset, f, 1 << 30, 1 << 30, &end, nullptr);
        ranges[f] = {offset, end};
        // Divides without remainder: words and padded literals are both multiples of 4 bytes long,
        // even when the list starts at an odd offset.
        total += (end - offset) / 4;
    }
    // The extra element in both arrays keeps the sizes above zero for a file without frames.
    uint32_t* table = new (std::nothrow) uint32_t[size_t(count) * 2 + 1];
    uint32_t* words = new (std::nothrow) uint32_t[total + 1];
    if (!table || !words) {
        // One of the two may have been allocated; delete[] on the null one does nothing.
        delete[] table;
        delete[] words;
        m_error = "out of memory";
        return 0;
    }
    size_t at = 0;
    for (int f = 0; f < count; ++f) {
        // Two words per frame: the index in the word block where its run list starts, then the
        // second word of the file's table entry, kept as read.
        table[2 * f] = uint32_t(at);
        table[2 * f + 1] = ReadBE32(bytes + kSpriteHeaderBytes + kSpriteFrameEntryBytes * size_t(f) + 4);
        size_t pos = ranges[f].first;
        while (pos < ranges[f].second) {
            uint32_t word = ReadBE32(bytes + pos);
            words[at++] = word;
            pos += 4;
            if ((word >> 24) == SpriteOpLiteral) {
                size_t padded = ((word & 0xFFFFFF) + 3) & ~size_t(3);
                // Pixel bytes are copied in file order without the byte swap the words get, so the
                // drawing code can read them through a byte pointer.
                std::memcpy(words + at, bytes + pos, padded);
                at += padded / 4;
                pos += padded;
            }
        }
    }
    // From here the set owns both arrays and Clear frees them.
    m_frameTable = table;
    m_words = words;
    m_wordCount = at;
    m_count = uint8_t(count);
    m_top = ReadBE16(bytes + 1);
    m_left = ReadBE16(bytes + 3);
    m_bottom = ReadBE16(bytes + 5);
    m_right = ReadBE16(bytes + 7);
    m_width = int16_t(m_right - m_left);
    m_height = int16_t(m_bottom - m_top);
    // Must come after the members above are set, as it reads the frame table, the words and the
    // frame count.
    if (!BuildPixelLists()) {
        Clear();
        m_error = "out of memory";
        return 0;
    }
    return 1;
}

// Expands the checked run lists into the two forms DrawPixels reads: a flat list of single pixels
// with a bounding box per frame, and pieces of eight columns for the vector loop. Returns false
// when memory runs out; the caller then clears the half-built set.
bool SpriteSet::BuildPixelLists()
{
    try {
        m_pixelBoxes.assign(m_count, PixelBox{});
        m_pixels.clear();
        for (int f = 0; f < m_count; ++f) {
            PixelBox& box = m_pixelBoxes[size_t(f)];
            // An index and not a pointer, because m_pixels moves in memory as it grows.
            box.first = uint32_t(m_pixels.size());
            const uint32_t* w = m_words + m_frameTable[2 * f];
            int row = -1, col = 0;
            for (bool done = false; !done;) {
                const uint32_t word = *w++;
                const uint32_t n = word & 0xFFFFFF;
                switch (word >> 24) {
                case SpriteOpEnd:
                    done = true;
                    break;
                case SpriteOpRow:
                    ++row;
                    col = 0;
                    break;
                case SpriteOpSkip:
                    col += int(n);
                    break;
                case SpriteOpLiteral: {
                    const uint8_t* src = reinterpret_cast<const uint8_t*>(w);
                    for (uint32_t i = 0; i < n; ++i) {
                        const Pixel px{int16_t(col + int(i)), int16_t(row), src[i]};
                        // The first pixel sets all four limits, so that the box encloses real
                        // pixels and not also the point (0, 0). A frame without pixels keeps a
                        // count of 0.
                        if (box.count == 0) {
                            box.minX = box.maxX = px.dx;
                            box.minY = box.maxY = px.dy;
                        }
                        box.minX = std::min(box.minX, px.dx);
                        box.maxX = std::max(box.maxX, px.dx);
                        box.minY = std::min(box.minY, px.dy);
                        box.maxY = std::max(box.maxY, px.dy);
                        m_pixels.push_back(px);
                        ++box.count;
                    }
                    col += int(n);
                    // Steps over the padded data in words: 5 pixels take (5 + 3) / 4 = 2 words.
                    w += (n + 3) / 4;
                    break;
                }
                default:
                    break;
                }
            }
        }
        m_chunks.clear();
        m_chunkLists.assign(m_count, ChunkList{});
        for (int f = 0; f < m_count; ++f) {
            const PixelBox& box = m_pixelBoxes[size_t(f)];
            ChunkList& list = m_chunkLists[size_t(f)];
            list.first = uint32_t(m_chunks.size());
            const Pixel* p = m_pixels.data() + box.first;
            const Pixel* const end = p + box.count;
            while (p < end) {
                // One row: its pixels come in column order.
                const Pixel* rowEnd = p;
                while (rowEnd < end && rowEnd->dy == p->dy)
                    ++rowEnd;
                // Pieces start at the row's first pixel and follow every 8 columns. Pixels in
                // columns 3 to 12 give pieces at 3 and 11; the second has two pixels and six empty
                // lanes.
                for (int x = p->dx; x <= (rowEnd - 1)->dx; x += 8) {
                    RowChunk c{};
                    c.dy = p->dy;
                    c.dx = int16_t(x);
                    // Lanes without a pixel keep the value 0 and mask 0 from the initialiser, and
                    // the mask stops the vector loop from writing there.
                    for (const Pixel* q = p; q < rowEnd; ++q)
                        if (q->dx >= x && q->dx < x + 8) {
                            c.v[q->dx - x] = q->v;
                            c.mask[q->dx - x] = 0xFFFF;
                        }
                    m_chunks.push_back(c);
                    // The exclusive right edge of the widest piece, empty lanes included. In the
                    // example it is 19 although the last pixel is in column 12; the vector loop
                    // needs this edge because it reads all eight lanes.
                    list.right = std::max<int16_t>(list.right, int16_t(x + 8));
                }
                p = rowEnd;
            }
            list.count = uint32_t(m_chunks.size()) - list.first;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

namespace {
// One pixel of a ramped draw: written where the raster is 0 or darker than it.
template <bool Wide>
inline void PutRamped(uint8_t* p, unsigned v, const uint8_t* ramp)
{
    // The pixel is always stored (its own value when it stays): no branch waits on
    // a raster read that missed the cache.
    if constexpr (Wide) {
        // A 16-bit pixel is judged by its low five bits, the blue part in both 16-bit formats,
        // scaled to 0-248. With blue 10 the brightness is 80: a value of 81 replaces the pixel, 80
        // does not.
        const unsigned t = Load16(p);
        const unsigned n = Load16(ramp + v * 2);
        Store16(p, uint16_t(((t == 0) | (v > ((t & 0x1F) << 3))) ? n : t));
    } else {
        const unsigned t = *p;
        const unsigned n = ramp[v];
        *p = uint8_t(((t == 0) | (v > s_brightness[t])) ? n : t);
    }
}
}  // namespace

// Asks the processor to fetch the raster rows a frame will touch, at the frame's leftmost pixel
// column. It is a hint without effect on what is drawn, so a frame whose leftmost column is off
// the raster is simply passed over.
void SpriteSet::Prefetch(int x, int y, int frame) const
{
    if (!s_drawable || frame < 0 || frame >= m_count)
        return;
    const PixelBox& box = m_pixelBoxes[size_t(frame)];
    if (box.count == 0)
        return;
    const int bpp = s_wide ? 2 : 1;
    // The position given is the centre of the frame box: a box 9 wide starts 4 columns to the left
    // of x. The 64-bit sums keep far-off positions from overflowing.
    const int64_t left = int64_t(x) - (m_width >> 1) + box.minX, top = int64_t(y) - (m_height >> 1);
    if (left < 0 || left >= s_raster.width)
        return;
    for (int64_t r = top + box.minY; r <= top + box.maxY; ++r)
        if (r >= 0 && r < s_raster.height)
            __builtin_prefetch(s_raster.pixels + ptrdiff_t(r) * s_raster.pitch + ptrdiff_t(left) * bpp, 1, 2);
}

// Selects the form DrawPixels takes. It matters for 16-bit rasters in builds with SSE2; 8-bit
// draws look up brightness in a table and go through the single-pixel loops.
NXKernel g_spriteKernel = NXKernel::Best;

// The frame's pixels one by one: the same pixels the run walker writes (a pixel is
// drawn when it lies inside the raster less its last column and row), with no
// per-row work; a frame wholly inside needs no test per pixel.
template <bool Wide>
void SpriteSet::DrawPixels(int frame, int x, int y, const uint8_t* ramp)
{
    constexpr int bpp = Wide ? 2 : 1;
    const PixelBox& box = m_pixelBoxes[size_t(frame)];
    const int64_t W = s_raster.width, H = s_raster.height;
    const int64_t left = int64_t(x) - (m_width >> 1), top = int64_t(y) - (m_height >> 1);
    const Pixel* p = m_pixels.data() + box.first;
    const Pixel* const end = p + box.count;
    const ptrdiff_t pitch = s_raster.pitch;
    uint8_t* const pixels = s_raster.pixels;
#if defined(__SSE2__)
    static constexpr NXKernel forms[] = {NXKernel::Sse2};
    if (Wide && NXPickKernel(g_spriteKernel, forms, 1) == NXKernel::Sse2) {
        // Eight pixels at a time where every lane of every piece lies inside: the
        // test is made on all eight, and only the pixels that pass are written.
        const ChunkList& list = m_chunkLists[size_t(frame)];
        // list.right is exclusive, so at most W - 1 puts the last lane read in column W - 2, which
        // keeps the last column untouched. Frames that fail the test fall through to the loops
        // below.
        if (left + box.minX >= 0 && left + list.right <= W - 1 && top + box.minY >= 0 && top + box.maxY < H - 1) {
            uint8_t* const origin = pixels + ptrdiff_t(top) * pitch + ptrdiff_t(left) * 2;
            const __m128i zero = _mm_setzero_si128(), low5 = _mm_set1_epi16(0x1F);
            const RowChunk* c = m_chunks.data() + list.first;
            for (const RowChunk* const cend = c + list.count; c < cend; ++c) {
                uint8_t* const at = origin + ptrdiff_t(c->dy) * pitch + ptrdiff_t(c->dx) * 2;
                // Reading eight pixels before writing any is correct because the pieces of a frame
                // do not overlap.
                const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c->v));
                const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c->mask));
                // The same brightness rule as in PutRamped. The comparison below is signed, which
                // is fine here: values reach 255 and brightness 248.
                const __m128i bright = _mm_slli_epi16(_mm_and_si128(t, low5), 3);
                const __m128i take =
                    _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi16(t, zero), _mm_cmpgt_epi16(v, bright)), m);
                // The byte mask has two bits per 16-bit lane, hence the shift to find the lane and
                // the two clearing steps. Lanes 0 and 3 give 0xC3: lane 0 is written, 0xC0
                // remains, its lowest bit is 6, and 6 >> 1 is lane 3.
                unsigned bits = unsigned(_mm_movemask_epi8(take));
                while (bits) {
                    const int lane = __builtin_ctz(bits) >> 1;
                    Store16(at + lane * 2, Load16(ramp + c->v[lane] * 2));
                    bits &= bits - 1;
                    bits &= bits - 1;
                }
            }
            return;
        }
    }
#endif
    // Tests the real pixels and not the padded pieces, so a frame whose empty lanes alone reach
    // past the right limit still avoids the test per pixel.
    if (left + box.minX >= 0 && left + box.maxX < W - 1 && top + box.minY >= 0 && top + box.maxY < H - 1) {
        uint8_t* const origin = pixels + ptrdiff_t(top) * pitch + ptrdiff_t(left) * bpp;
        for (; p < end; ++p)
            PutRamped<Wide>(origin + ptrdiff_t(p->dy) * pitch + p->dx * bpp, p->v, ramp);
        return;
    }
    for (; p < end; ++p) {
        const int64_t X = left + p->dx, Y = top + p->dy;
        if (X >= 0 && X < W - 1 && Y >= 0 && Y < H - 1)
            PutRamped<Wide>(pixels + ptrdiff_t(Y) * pitch + ptrdiff_t(X) * bpp, p->v, ramp);
    }
}

// One walker for every case: the clip limits are whole frame limits when the
// frame lies inside the raster, so an unclipped walk costs no pixel tests.
// The last column and row of the raster are never written.
template <bool Solid, bool Wide>
void SpriteSet::Walk(int frame, int x, int y, const uint8_t* ramp)
{
    const int W = s_raster.width, H = s_raster.height;
    const int left = x - (m_width >> 1), top = y - (m_height >> 1);
    const int right = left + m_width, bottom = top + m_height;
    if (left > W - 1 || right <= 0 || top > H - 1 || bottom <= 0)
        return;
    // The limits are in frame coordinates, with the end exclusive. With W = 640, left = 635 and a
    // frame 10 wide, colEnd is 639 - 635 = 4: raster columns 635 to 638 are written and 639 is
    // not.
    const int colStart = left < 0 ? -left : 0;
    const int colEnd = right > W - 1 ? W - 1 - left : m_width;
    const int rowFirst = top < 0 ? -top : 0;
    const int rowEnd = bottom > H - 1 ? H - 1 - top : m_height;
    constexpr int bpp = Wide ? 2 : 1;

    const uint32_t* w = m_words + m_frameTable[2 * frame];
    const ptrdiff_t pitch = s_raster.pitch;
    // May point before the row when left is negative; pixels are reached from column colStart on,
    // which brings the address back inside.
    uint8_t* const origin = s_raster.pixels + ptrdiff_t(left) * bpp;
    // Ask for every row of the box at once, so that the rows' cache misses
    // overlap instead of coming one after the other.
    for (int r = rowFirst; r < rowEnd; ++r)
        __builtin_prefetch(origin + ptrdiff_t(top + r) * pitch + colStart * bpp, 1);
    uint8_t* rowPtr = nullptr;  // pixel of frame column 0 on the current row
    int row = -1, col = 0;
    for (;;) {
        const uint32_t word = *w++;
        const uint32_t n = word & 0xFFFFFF;
        switch (word >> 24) {
        case SpriteOpEnd:
            return;
        case SpriteOpRow:
            ++row;
            if (row >= rowEnd)
                return;
            if (row < rowFirst) {
                w += n / 4;  // rows above the raster: jump over their data
                continue;
            }
            rowPtr = origin + ptrdiff_t(top + row) * pitch;
            col = 0;
            break;
        case SpriteOpSkip:
            col += int(n);
            break;
        case SpriteOpLiteral: {
            const uint8_t* src = reinterpret_cast<const uint8_t*>(w);
            // A run wholly outside the limits gives a >= b. The loops then do nothing, and the
            // memset needs its test because a negative length would turn into a huge size.
            int a = std::max(col, colStart), b = std::min(col + int(n), colEnd);
            if constexpr (Solid) {
                if constexpr (Wide) {
                    for (int i = a; i < b; ++i)
                        Store16(rowPtr + i * 2, s_solid16);
                } else if (b > a) {
                    std::memset(rowPtr + a, s_solid8, size_t(b - a));
                }
            } else {
                for (int i = a; i < b; ++i) {
                    const unsigned v = src[i - col];
                    uint8_t* p = rowPtr + i * bpp;
                    if constexpr (Wide) {
                        const unsigned t = Load16(p);
                        if (t == 0 || v > ((t & 0x1F) << 3))
                            Store16(p, Load16(ramp + v * 2));
                    } else {
                        const unsigned t = *p;
                        if (t == 0 || v > s_brightness[t])
                            *p = ramp[v];
                    }
                }
            }
            col += int(n);
            w += (n + 3) / 4;
            break;
        }
        default:
            break;
        }
    }
}

// Finds the row of 256 ramp entries a descriptor names, or null when nothing can be drawn. Entries
// are as wide as a raster pixel: row 3 starts at byte 768 on an 8-bit raster and at 1536 on a
// 16-bit one, so the ramps must match the current raster.
const uint8_t* SpriteSet::RampOf(const SpriteDescriptor& d) const
{
    if (!s_drawable || !d.ramps || d.rampRow < 0)
        return nullptr;
    const int bpp = s_wide ? 2 : 1;
    return static_cast<const uint8_t*>(d.ramps) + size_t(d.rampRow) * 256 * bpp;
}

void SpriteSet::Draw(int x, int y, const SpriteDescriptor& d)
{
    // Recorded before any check, so it changes even when nothing is drawn.
    m_currentFrame = d.frame;
    const uint8_t* ramp = RampOf(d);
    if (!ramp)
        return;
    // In size mode 0 the sprite is a single pixel and d.frame is not a frame number but the ramp
    // entry, 0-255. It is written whatever the raster holds, without the brightness test.
    if (d.sizeMode == 0) {
        if (d.frame < 0 || d.frame > 255)
            return;
        if (x >= 1 && x <= s_raster.width - 1 && y >= 1 && y <= s_raster.height - 1) {
            const int bpp = s_wide ? 2 : 1;
            uint8_t* p = s_raster.pixels + ptrdiff_t(y) * s_raster.pitch + ptrdiff_t(x) * bpp;
            if (s_wide)
                Store16(p, Load16(ramp + d.frame * 2));
            else
                *p = ramp[d.frame];
        }
        return;
    }
    if (d.frame < 0 || d.frame >= m_count)
        return;
    if (s_wide)
        DrawPixels<true>(d.frame, x, y, ramp);
    else
        DrawPixels<false>(d.frame, x, y, ramp);
}

template <bool Wide>
void SpriteSet::DrawManyOf(const int* x, const int* y, const SpriteDescriptor* d, int n)
{
    constexpr int bpp = Wide ? 2 : 1;
    // All prefetches go out before the first draw so that the memory reads overlap. Drawing then
    // keeps the order of the arrays, which matters because each ramped pixel is compared with what
    // earlier sprites left.
    for (int i = 0; i < n; ++i)
        if (d[i].sizeMode != 0)
            Prefetch(x[i], y[i], d[i].frame);
    const int64_t W = s_raster.width, H = s_raster.height;
    for (int i = 0; i < n; ++i) {
        const SpriteDescriptor& e = d[i];
        if (!e.ramps || e.rampRow < 0)
            continue;
        const uint8_t* ramp = static_cast<const uint8_t*>(e.ramps) + size_t(e.rampRow) * 256 * bpp;
        if (e.sizeMode == 0) {
            if (e.frame < 0 || e.frame > 255)
                continue;
            if (x[i] >= 1 && x[i] <= W - 1 && y[i] >= 1 && y[i] <= H - 1) {
                uint8_t* p = s_raster.pixels + ptrdiff_t(y[i]) * s_raster.pitch + ptrdiff_t(x[i]) * bpp;
                if constexpr (Wide)
                    Store16(p, Load16(ramp + e.frame * 2));
                else
                    *p = ramp[e.frame];
            }
        } else if (e.frame >= 0 && e.frame < m_count) {
            DrawPixels<Wide>(e.frame, x[i], y[i], ramp);
        }
    }
}

// Draws n sprites as n calls of Draw would, choosing the pixel width once for the batch. The three
// arrays must hold n entries each.
void SpriteSet::DrawMany(const int* x, const int* y, const SpriteDescriptor* d, int n)
{
    if (n <= 0)
        return;
    m_currentFrame = d[n - 1].frame;
    if (!s_drawable)
        return;
    if (s_wide)
        DrawManyOf<true>(x, y, d, n);
    else
        DrawManyOf<false>(x, y, d, n);
}

// Draws through the run walker instead of the pixel lists. Single pixels and frame numbers out of
// range go to Draw, which handles the first and just records the second.
void SpriteSet::DrawRuns(int x, int y, const SpriteDescriptor& d)
{
    if (d.sizeMode == 0 || d.frame < 0 || d.frame >= m_count) {
        Draw(x, y, d);
        return;
    }
    m_currentFrame = d.frame;
    const uint8_t* ramp = RampOf(d);
    if (!ramp)
        return;
    if (s_wide)
        Walk<false, true>(d.frame, x, y, ramp);
    else
        Walk<false, false>(d.frame, x, y, ramp);
}

// Paints each literal pixel of the frame in the colour of SetSpriteColour, whatever its value and
// whatever the raster holds. An invalid frame number leaves m_currentFrame as it was.
void SpriteSet::DrawSolid(int x, int y, int frame)
{
    if (frame < 0 || frame >= m_count)
        return;
    m_currentFrame = int16_t(frame);
    if (!s_drawable)
        return;
    if (s_wide)
        Walk<true, true>(frame, x, y, nullptr);
    else
        Walk<true, false>(frame, x, y, nullptr);
}

// Makes a raster current for all sprite sets. The record is copied but the pixels are not, so they
// must stay valid while sprites are drawn. The solid colour is not converted; call SetSpriteColour
// again after a change of format.
void SetSpriteRaster(RasterInfo info)
{
    s_raster = info;
    s_haveRaster = info.pixels != nullptr;
    if (info.format == PixelFormat::Indexed8)
        s_wide = false;
    else if (info.format == PixelFormat::Rgb555 || info.format == PixelFormat::Rgb565)
        s_wide = true;
    // With null pixels or another format the draw calls write nothing.
    s_drawable = s_haveRaster && (info.format == PixelFormat::Indexed8 || info.format == PixelFormat::Rgb555 ||
                                  info.format == PixelFormat::Rgb565);
}

// Converts a colour to the current raster's format, keeps it for DrawSolid and returns it. Without
// a raster or for other formats it returns 0 and keeps the old colour. Red 255, green 128, blue 0
// gives 0xFC00 in 5-6-5 and 0x7E00 in 5-5-5.
uint16_t SetSpriteColour(int red, int green, int blue)
{
    if (!s_haveRaster)
        return 0;
    const unsigned r = unsigned(red) & 0xFF, g = unsigned(green) & 0xFF, b = unsigned(blue) & 0xFF;
    const uint16_t v565 = uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
    uint16_t v;
    switch (s_raster.format) {
    case PixelFormat::Rgb565: v = v565; break;
    case PixelFormat::Rgb555: v = uint16_t(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3)); break;
    // The palette lookup takes a 5-6-5 value. Multiplying by 257 repeats the index in both bytes:
    // 0x12 becomes 0x1212, whose low byte is the 8-bit solid value.
    case PixelFormat::Indexed8: v = uint16_t(RasterPaletteIndex(v565) * 257u); break;
    default: return 0;
    }
    s_solid16 = v;
    s_solid8 = uint8_t(v);
    return v;
}

// Copies the 256 entries, so the caller's table may go away afterwards; null resets all brightness
// to 0.
void SetSpriteBrightnessTable(const uint8_t* table256)
{
    if (table256)
        std::memcpy(s_brightness, table256, 256);
    else
        std::memset(s_brightness, 0, 256);
}
