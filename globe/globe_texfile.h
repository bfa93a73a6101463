// Texture files of the globe renderer (":Media:Texture:<slot name>"), read by the
// renderer and written by the texture builder: the picture data followed by a 16-byte
// trailer of eight little-endian 16-bit words {width, height, first north row, border,
// tiles, columns, rows, kind}. Kinds 0 and 1 hold raw 5-6-5 rows; kinds 2 and 3 a JPEG
// stream whose first 768 bytes are XORed with a one-byte key; kind 3 has a shape file
// beside it (<name>.s): the mesh vertices as little-endian int32 x, y, z.
#pragma once
#include "globe/globe_draw.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t kTextureScrambleKey = 0xA7;
constexpr size_t kTextureScrambledBytes = 768;
constexpr size_t kTextureTrailerBytes = 16;
// A texture file larger than this is refused without being read (a 2048 x 1024 raw
// picture is 4 MB).
constexpr size_t kMaxTextureFileBytes = 16u << 20;

// XORs the first 768 bytes (or fewer in a shorter stream) with the key; applied twice
// it restores the bytes.
void ScrambleTextureJpeg(std::vector<uint8_t>& bytes);

// The trailer of a file; false (why set) when the file is too short for one, the kind
// is unknown, the layout is refused (TileLayoutProblem) or a raw picture is shorter
// than its rows.
bool ReadTextureTrailer(const std::vector<uint8_t>& file, int part, TileLayout& layout, std::string& why);
// The file for a picture: data then trailer.
std::vector<uint8_t> MakeTextureFile(const std::vector<uint8_t>& data, const TileLayout& layout);

// Decodes a texture file into 5-6-5 texels (the trailer's picture size); the file is
// unscrambled in place for JPEG kinds. 0 done; 1 the JPEG cannot be decoded; 2 a bad
// trailer, or a picture without 3 colour components or of another size than the trailer's.
int DecodeTextureFile(std::vector<uint8_t>& file, int part, SlotPicture& out, std::string& why);

// The vertices of a shape file for the layout: exactly 24 (S + 1) (C - 1) R bytes,
// 2 (S + 1) (C - 1) R points, every coordinate within kMaxShapeUnits of the centre;
// false otherwise.
constexpr int32_t kMaxShapeUnits = 1000;
bool ReadShapeFile(const std::vector<uint8_t>& file, const TileLayout& layout, std::vector<MeshPoint>& out);
std::vector<uint8_t> MakeShapeFile(const std::vector<MeshPoint>& points);

// The pictures of the data tree: the slot's file (levels 3 and 4, which are models, give
// their level-2 picture). Without any texture folder installed the
// built-in pictures are used; a missing or broken file in an installed folder is 4 (a
// file error) or 2 (bad data). Files over kMaxTextureFileBytes are refused.
int DataTreeSlotPicture(int body, int part, int level, int layer, SlotPicture& out);
// Whether the data tree has its texture folder (pictures drawn without one are the built-in ones).
bool DataTreeHasTextures();
// A picture of the data tree's texture folder by its file name (e.g. "Phobos_2"): 0, or
// 2 (bad data) or 4 (missing, unreadable, or no texture folder installed).
int DataTreeNamedPicture(const std::string& name, SlotPicture& out);
// The picture files of the data tree are read whole, as long as they were when opened; a
// file that gives fewer bytes is a short read ("Error of reading: <file>", for a shape
// file "Error of reading file: <file>").
struct GlobeServices {
    // Tests: called with each file's name once it is opened and its length taken, before
    // it is read.
    void (*textureFileOpened)(const std::string& path) = nullptr;
};
extern GlobeServices g_GlobeServices;
