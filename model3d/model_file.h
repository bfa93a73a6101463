// The model files of the 3-D model library and the contents of their chunks, shared by
// the library's reader and the model builder.
//
// File: a RIFF form "vr__" holding, in this order, "entr" (any bytes), LIST "mlst" (the
// model chunks), "midx" (16-byte entries {id, 0, position of the chunk's header from the
// list's data offset, data size}; an entry "modl" starts a model, the entries after it
// list its chunks) and optionally "cmnt".
//
// "poly": the mesh, little-endian: "msh1", vertex count, triangle count (uint32 each),
// then per vertex five float32 (x, y, z in model units, u and v in 0..1 of the picture),
// then per triangle three uint32 vertex indexes, counter-clockwise seen from outside.
// Optionally followed by coarser versions of the same surface (at most
// kModelMaxCoarser), each "lod ", the widest drawing in pixels across it serves (uint32,
// growing from one to the next) and its own "msh1" block.
// "_img": the picture, little-endian: width, height (uint32), then width x height 5-6-5
// pixels row after row, row 0 at v = 0.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kModelMaxVertices = 1u << 21;
constexpr uint32_t kModelMaxTriangles = 1u << 22;
constexpr uint32_t kModelMaxPictureSide = 8192;
constexpr double kModelMaxCoordinate = 1.0e6;

constexpr size_t kModelMaxCoarser = 4;

struct ModelMesh {
    std::vector<float> vertices;     // 5 per vertex: x, y, z, u, v
    std::vector<uint32_t> triangles; // 3 per triangle
    // Coarser versions: drawn instead while the drawing spans at most `widest` px across.
    struct Coarser {
        uint32_t widest = 0;
        std::vector<float> vertices;
        std::vector<uint32_t> triangles;
    };
    std::vector<Coarser> coarser;
};

// Parses a "poly" block: false (why set) for a wrong magic, counts out of range or not
// matching the size, coordinates not finite or beyond kModelMaxCoordinate, u or v outside
// 0..1, an index beyond the vertices, or coarser versions malformed, too many or out of
// order.
bool ParseModelMesh(const uint8_t* data, uint32_t size, ModelMesh& out, std::string& why);
std::vector<uint8_t> MakeModelMesh(const ModelMesh& mesh);
// A unit sphere (z the north pole) of `columns` steps in longitude and `rows` in
// latitude; u = (longitude + 180 degrees) / 360 degrees, v = colatitude / 180 degrees,
// a seam column of its own at u = 1.
ModelMesh MakeSphereMesh(int columns, int rows);

// The "_img" data of a picture.
std::vector<uint8_t> MakeModelPicture(uint32_t width, uint32_t height, const std::vector<uint16_t>& pixels565);

// One chunk for MakeModelFile: id and data.
struct ModelChunk {
    std::string id;  // four characters
    std::vector<uint8_t> data;
};
// A model file of one model: the "entr" bytes, the model's chunks (listed in the index
// after one "modl" entry, in order) and a comment ("cmnt" left out when empty).
std::vector<uint8_t> MakeModelFile(const std::vector<uint8_t>& entr, const std::vector<ModelChunk>& chunks,
                                   const std::string& comment);
// The same with the index given whole (each entry {id, position, size}), for files whose
// index does not match their chunks.
struct ModelIndexEntry {
    std::string id;
    uint32_t position = 0;
    uint32_t size = 0;
};
std::vector<uint8_t> MakeModelFileWithIndex(const std::vector<uint8_t>& entr, const std::vector<ModelChunk>& chunks,
                                            const std::vector<ModelIndexEntry>& index, const std::string& comment);
// The index MakeModelFile writes for the chunks: "modl" at 0 size 0, then each chunk.
std::vector<ModelIndexEntry> ModelIndexFor(const std::vector<ModelChunk>& chunks);
