/*
 * Parses the mesh block of a 3-D model into vectors and builds such blocks, their pictures and
 * whole RIFF model files in memory. Parsing checks counts, sizes, coordinates and indexes before
 * it reports success, because the drawing code indexes vertices and picture without checking
 * again. Writing works from the inside out: a chunk's contents are finished first, as its size
 * goes before them. The index of a file is worked out separately and must follow the same chunk
 * order and padding as the writer.
 */
#include "model3d/model_file.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Built byte by byte, so p may be unaligned; the caller must have checked that four bytes are
// there. Bytes 01 02 00 00 give 513.
uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void PutWord(std::vector<uint8_t>& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(w >> (8 * i)));
}

// An id always takes four bytes: a shorter one is padded with spaces, a longer one cut.
void PutId(std::vector<uint8_t>& out, const std::string& id)
{
    for (size_t i = 0; i < 4; ++i)
        out.push_back(uint8_t(i < id.size() ? id[i] : ' '));
}

// The size field leaves out the pad byte that keeps the next chunk on an even offset: 5 bytes of
// data store size 5 but take 8 + 5 + 1 = 14 bytes.
void PutChunk(std::vector<uint8_t>& out, const std::string& id, const std::vector<uint8_t>& data)
{
    PutId(out, id);
    PutWord(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
}

}  // namespace

namespace {

// One "msh1" block at the start of `data` (at most `size` bytes): false (why set) when
// malformed; `used` its length.
bool ParseOneMesh(const uint8_t* data, uint32_t size, std::vector<float>& vertices, std::vector<uint32_t>& triangles,
                  uint32_t& used, std::string& why)
{
    // The size test comes first, so the tag and both counts can be read.
    if (!data || size < 12 || std::memcmp(data, "msh1", 4) != 0) {
        why = "not a mesh";
        return false;
    }
    const uint32_t nv = Word(data + 4), nt = Word(data + 8);
    if (nv < 3 || nv > kModelMaxVertices || nt < 1 || nt > kModelMaxTriangles) {
        why = "mesh counts out of range";
        return false;
    }
    // Summed in 64 bits so that the comparison with size cannot wrap. Three vertices and one
    // triangle need 12 + 60 + 12 = 84 bytes. More bytes than that are accepted here, since coarser
    // meshes may follow.
    const uint64_t length = 12 + uint64_t(nv) * 20 + uint64_t(nt) * 12;
    if (length > size) {
        why = "mesh size does not match its counts";
        return false;
    }
    vertices.resize(size_t(nv) * 5);
    std::memcpy(vertices.data(), data + 12, size_t(nv) * 20);
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float f = vertices[i];
        // A vertex is x, y, z and then its place in the picture, where 0..1 spans the first to the
        // last pixel. The finite test is needed because a NaN passes both range comparisons.
        const bool texel = i % 5 >= 3;
        if (!std::isfinite(f) || (texel && (f < 0.0f || f > 1.0f)) || (!texel && std::fabs(f) > kModelMaxCoordinate)) {
            why = "mesh vertex out of range";
            return false;
        }
    }
    triangles.resize(size_t(nt) * 3);
    const uint8_t* t = data + 12 + size_t(nv) * 20;
    for (size_t i = 0; i < triangles.size(); ++i) {
        triangles[i] = Word(t + 4 * i);
        if (triangles[i] >= nv) {
            why = "mesh index out of range";
            return false;
        }
    }
    used = uint32_t(length);
    return true;
}

void PutMesh(std::vector<uint8_t>& out, const std::vector<float>& vertices, const std::vector<uint32_t>& triangles)
{
    out.insert(out.end(), {'m', 's', 'h', '1'});
    PutWord(out, uint32_t(vertices.size() / 5));
    PutWord(out, uint32_t(triangles.size() / 3));
    const size_t at = out.size();
    out.resize(at + (vertices.size() / 5) * 20);
    std::memcpy(out.data() + at, vertices.data(), (vertices.size() / 5) * 20);
    for (uint32_t i : triangles)
        PutWord(out, i);
}

}  // namespace

// The blocks must fill size exactly: leftover bytes are taken for another "lod " block and fail if
// they are not one. On failure out is left empty, never half filled.
bool ParseModelMesh(const uint8_t* data, uint32_t size, ModelMesh& out, std::string& why)
{
    out = ModelMesh();
    uint32_t used = 0;
    if (!ParseOneMesh(data, size, out.vertices, out.triangles, used, why)) {
        out = ModelMesh();
        return false;
    }
    // The coarser versions, each "lod " with the widest drawing it serves and its mesh.
    uint32_t at = used;
    while (at < size) {
        ModelMesh::Coarser c;
        if (out.coarser.size() >= kModelMaxCoarser || size - at < 8 || std::memcmp(data + at, "lod ", 4) != 0 ||
            (c.widest = Word(data + at + 4)) == 0 || (!out.coarser.empty() && c.widest <= out.coarser.back().widest)) {
            why = "mesh size does not match its counts";
            out = ModelMesh();
            return false;
        }
        // At least 8 bytes remain here, so the subtraction cannot wrap; used never exceeds what is
        // passed, so at cannot run past size.
        if (!ParseOneMesh(data + at + 8, size - at - 8, c.vertices, c.triangles, used, why)) {
            out = ModelMesh();
            return false;
        }
        out.coarser.push_back(std::move(c));
        at += 8 + used;
    }
    return true;
}

std::vector<uint8_t> MakeModelMesh(const ModelMesh& mesh)
{
    std::vector<uint8_t> out;
    PutMesh(out, mesh.vertices, mesh.triangles);
    for (const ModelMesh::Coarser& c : mesh.coarser) {
        out.insert(out.end(), {'l', 'o', 'd', ' '});
        PutWord(out, c.widest);
        PutMesh(out, c.vertices, c.triangles);
    }
    return out;
}

// Makes a sphere of radius 1 with (columns + 1)(rows + 1) vertices; columns must not be 0, as it
// divides. With 4 columns and 2 rows there are 15 vertices and 8 triangles.
ModelMesh MakeSphereMesh(int columns, int rows)
{
    ModelMesh m;
    const double pi = std::numbers::pi;
    for (int r = 0; r <= rows; ++r) {
        const double colat = pi * r / rows;
        // The poles exactly on the axis and the seam column on the first one, so the
        // corners that meet there are the same points.
        const double ring = r == 0 || r == rows ? 0.0 : std::sin(colat), z = r == 0 ? 1.0 : r == rows ? -1.0 : std::cos(colat);
        for (int c = 0; c <= columns; ++c) {
            // The modulo brings the last column back to longitude -pi while its picture coordinate
            // stays 1: the seam has two vertices at one point, one for each edge of the picture.
            const double lon = -pi + 2 * pi * (c % columns) / columns;
            const float v[5] = {float(ring * std::cos(lon)), float(ring * std::sin(lon)), float(z),
                                float(double(c) / columns), float(double(r) / rows)};
            m.vertices.insert(m.vertices.end(), v, v + 5);
        }
    }
    const uint32_t stride = uint32_t(columns + 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const uint32_t a = uint32_t(r) * stride + uint32_t(c), b = a + 1, d = a + stride, e = d + 1;
            // Longitude grows eastwards (counter-clockwise about the pole seen from the
            // north), rows go south: (a, d, e) and (a, e, b) run counter-clockwise seen
            // from outside. The pole rows' degenerate halves are left out.
            if (r > 0)
                m.triangles.insert(m.triangles.end(), {a, d, b});
            // In the last row d and e are both the south pole, so this half would have no area.
            if (r < rows - 1)
                m.triangles.insert(m.triangles.end(), {b, d, e});
        }
    return m;
}

// Pixels must number width x height, since ReadPicture refuses a chunk whose size differs from 8 +
// 2 x width x height.
std::vector<uint8_t> MakeModelPicture(uint32_t width, uint32_t height, const std::vector<uint16_t>& pixels)
{
    std::vector<uint8_t> out;
    PutWord(out, width);
    PutWord(out, height);
    for (uint16_t p : pixels) {
        out.push_back(uint8_t(p));
        out.push_back(uint8_t(p >> 8));
    }
    return out;
}

// Positions count from the list's type field, not from the start of the file. "modl" is at 4 and
// the first chunk at 12; if that holds 5 bytes, the next is at 12 + 8 + 6 = 26, though the entry's
// size stays 5.
std::vector<ModelIndexEntry> ModelIndexFor(const std::vector<ModelChunk>& chunks)
{
    // The list's data offset is its type field: the first chunk header follows at 4.
    std::vector<ModelIndexEntry> index;
    uint32_t at = 4;
    index.push_back({"modl", at, 0});
    at += 8;
    for (const ModelChunk& c : chunks) {
        index.push_back({c.id, at, uint32_t(c.data.size())});
        at += 8 + uint32_t(c.data.size() + (c.data.size() & 1));
    }
    return index;
}

// The index is written as given, without comparing it with the chunks.
std::vector<uint8_t> MakeModelFileWithIndex(const std::vector<uint8_t>& entr, const std::vector<ModelChunk>& chunks,
                                            const std::vector<ModelIndexEntry>& index, const std::string& comment)
{
    std::vector<uint8_t> list = {'m', 'l', 's', 't'};
    PutChunk(list, "modl", {});
    for (const ModelChunk& c : chunks)
        PutChunk(list, c.id, c.data);
    std::vector<uint8_t> idx;
    for (const ModelIndexEntry& e : index) {
        PutId(idx, e.id);
        PutWord(idx, 0);
        PutWord(idx, e.position);
        PutWord(idx, e.size);
    }
    std::vector<uint8_t> form = {'v', 'r', '_', '_'};
    PutChunk(form, "entr", entr);
    PutChunk(form, "LIST", list);
    PutChunk(form, "midx", idx);
    if (!comment.empty())
        PutChunk(form, "cmnt", std::vector<uint8_t>(comment.begin(), comment.end()));
    std::vector<uint8_t> file;
    PutChunk(file, "RIFF", form);
    return file;
}

// Takes the index from the same chunks it writes, so positions and sizes agree with the list.
std::vector<uint8_t> MakeModelFile(const std::vector<uint8_t>& entr, const std::vector<ModelChunk>& chunks,
                                   const std::string& comment)
{
    return MakeModelFileWithIndex(entr, chunks, ModelIndexFor(chunks), comment);
}
