/*
 * Opens a RIFF model file, reads its first model into memory and draws it through the tw3d
 * library. Creation checks the file's structure, keeps its index, finds the model's chunks through
 * that index and passes the "poly" bytes to the library together with the open file, which is
 * closed only on release. The setters for target, scale, transform and palette just store values
 * in the block, and Model3DDraw hands them over together. A handle whose creation failed still
 * exists to carry its error code, so it too must be destroyed.
 */
#include "globe/globe_model.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

struct Model3DBlock {
    uint32_t entryCount = 0;         // 16-byte entries of the index
    uint32_t currentModel = 0;       // index entry of the model in use (the first)
    std::vector<uint8_t> index;
    std::vector<uint8_t> entries;    // "entr", empty when the chunk is
    std::vector<uint8_t> comment;    // "cmnt", empty when the file has none
    bool hasComment = false;
    int32_t error = 0;
    RiffFile* file = nullptr;
    // Release closes the file only when this is nonzero; Model3DCreate sets it.
    int32_t ownsFile = 0;
    int32_t kind = 0, variant = 0, depth = 16;
    RiffChunk list;                  // the "mlst" list: its data offset is the index's origin
    std::vector<uint8_t> model;      // byte count, then the "poly" chunk; empty without model data
    std::vector<uint8_t> shots;      // "hots"
    bool hasShots = false;
    uint32_t imagePosition = 0;
    // Three rows of four values, row by row; the fourth column is the translation.
    double transform[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    double scale = 400.0;
    Model3DTarget target;
};

namespace {

constexpr uint32_t kModl = RiffFourCC("modl");

// Assembles a little-endian word byte by byte, so neither the address's alignment nor the
// machine's byte order matters: 10 27 00 00 (hex) gives 10000.
uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Reads the whole chunk at the current position into the block; 0, -1000 when no memory.
int ReadWhole(RiffFile* f, const RiffChunk& ck, std::vector<uint8_t>& out, size_t prefix = 0)
{
    // The size comes from the file and may exceed what can be allocated, so the exception is
    // turned into a code here.
    try {
        out.assign(prefix + ck.size, 0);
    } catch (const std::bad_alloc&) {
        return kModel3DNoMemory;
    }
    // A short read counts as a broken file. The prefix bytes stay zero for the caller to fill in.
    return RiffRead(f, out.data() + prefix, long(ck.size)) == long(ck.size) ? 0 : kModel3DBadRiff;
}

// Empties the block but does not free it or touch `error`, so a failed creation can release
// everything and still return a handle with its code.
void Release(Model3DBlock& m)
{
    m.entryCount = 0;
    m.currentModel = 0;
    m.entries.clear();
    m.comment.clear();
    m.hasComment = false;
    m.index.clear();
    if (m.ownsFile && m.file)
        RiffClose(m.file);
    m.file = nullptr;
    m.shots.clear();
    m.hasShots = false;
    // The library must shut its data while the buffer still exists, hence before the clear.
    if (!m.model.empty()) {
        tw3dShutData(m.model.data());
        m.model.clear();
    }
}

// The RIFF structure: "vr__", "entr", "mlst", "midx", optionally "cmnt". 0 or a code.
int OpenModelFile(Model3DBlock& m, const char* fileName)
{
    if (!fileName)
        return kModel3DNoFileName;  // a new handle has no file to reposition
    RiffFile* f = RiffOpen(fileName);
    if (!f)
        return kModel3DOpenFailed;
    // The block takes the file over only at the end of this function, so until then each failure
    // has to close it here.
    auto fail = [&](int code) {
        RiffClose(f);
        return code;
    };
    RiffChunk form, entr, list, midx, cmnt;
    form.listType = RiffFourCC("vr__");
    if (RiffDescend(f, form, nullptr, kRiffFindRiff) != 0)
        return fail(kModel3DBadRiff);
    entr.id = RiffFourCC("entr");
    if (RiffDescend(f, entr, &form, kRiffFindChunk) != 0)
        return fail(kModel3DBadRiff);
    std::vector<uint8_t> entries, index, comment;
    // An empty "entr" chunk is valid and is simply not read.
    if (entr.size != 0) {
        if (const int r = ReadWhole(f, entr, entries); r != 0)
            return fail(r);
    }
    if (RiffAscend(f, entr) != 0)
        return fail(kModel3DBadRiff);
    // The list is entered and left at once. Only its descriptor is needed, as the origin of the
    // index's offsets and as the parent chunk when FindModelChunk descends.
    list.listType = RiffFourCC("mlst");
    if (RiffDescend(f, list, &form, kRiffFindList) != 0 || RiffAscend(f, list) != 0)
        return fail(kModel3DBadRiff);
    midx.id = RiffFourCC("midx");
    if (RiffDescend(f, midx, &form, kRiffFindChunk) != 0)
        return fail(kModel3DBadRiff);
    if (const int r = ReadWhole(f, midx, index); r != 0)
        return fail(r);
    cmnt.id = RiffFourCC("cmnt");
    bool hasComment = false;
    // Not finding a comment is no error, but one that is found and cannot be read fails the whole
    // open.
    if (RiffAscend(f, midx) == 0 && RiffDescend(f, cmnt, &form, kRiffFindChunk) == 0) {
        if (const int r = ReadWhole(f, cmnt, comment); r != 0)
            return fail(r);
        hasComment = true;
    }
    // The block changes only now that everything has been read. From here on it holds the file,
    // and Release closes it.
    m.entries = std::move(entries);
    m.index = std::move(index);
    m.entryCount = uint32_t(m.index.size() / 16);  // trailing bytes are ignored
    m.comment = std::move(comment);
    m.hasComment = hasComment;
    m.file = f;
    m.list = list;
    return 0;
}

// Absent means the index ended without the chunk, NextModel that another "modl" entry came first,
// Broken that the file does not match the index or cannot be read.
enum class Found { Yes, Absent, NextModel, Broken, NoMemory };

// Looks for the current model's chunk of the id through the index; with `out` the chunk
// is read whole (after `prefix` bytes), else only its data position is given.
Found FindModelChunk(Model3DBlock& m, const char id[5], std::vector<uint8_t>* out, size_t prefix, uint32_t* dataPosition)
{
    const uint32_t want = RiffFourCC(id);
    // The search starts behind the current model's own entry and stops at the next "modl", so
    // another model's chunk is not taken by mistake. With entries modl, poly, hots, modl, a search
    // for "_img" ends at entry 3 with NextModel.
    for (uint32_t e = m.currentModel + 1; e < m.entryCount; ++e) {
        const uint8_t* entry = &m.index[size_t(e) * 16];
        const uint32_t entryId = Word(entry);
        if (entryId == kModl)
            return Found::NextModel;
        if (entryId != want)
            continue;
        // Bytes 8 to 11 of an entry hold the offset from the list's data, bytes 12 to 15 the size.
        // The sum is made in 64 bits so that a huge offset cannot wrap round to a small position,
        // and is then limited to what a 32-bit long holds.
        const uint64_t at = uint64_t(m.list.dataOffset) + Word(entry + 8);
        const uint32_t size = Word(entry + 12);
        RiffChunk ck;
        ck.id = want;
        // The chunk counts only when the file holds its header there with the same id
        // and size, inside the list.
        if (at > 0x7FFFFFFF || RiffSeek(m.file, long(at)) < 0 || RiffDescend(m.file, ck, &m.list, 0) != 0 ||
            ck.id != want || ck.size != size)
            return Found::Broken;
        if (dataPosition)
            *dataPosition = ck.dataOffset;
        if (out) {
            const int r = ReadWhole(m.file, ck, *out, prefix);
            if (r == kModel3DNoMemory)
                return Found::NoMemory;
            if (r != 0)
                return Found::Broken;
        }
        return Found::Yes;
    }
    return Found::Absent;
}

int32_t Reduced(int32_t value, std::initializer_list<int32_t> accepted)
{
    for (int32_t a : accepted)
        if (value == a)
            return value;
    return 0;
}

// Turns the 3 x 4 matrix (all four columns) about the second or third axis.
void Turn(double t[12], int axis, double angle)
{
    // The first row is combined with the third for axis 1, otherwise with the second.
    const double c = std::cos(angle), s = std::sin(angle);
    const int other = axis == 1 ? 2 : 1;
    for (int j = 0; j < 4; ++j) {
        // Both old values are read before either is overwritten, as each result needs both.
        const double a = t[j], b = t[4 * other + j];
        if (axis == 1) {
            t[j] = c * a + s * b;
            t[4 * other + j] = c * b - s * a;
        } else {
            t[j] = c * a - s * b;
            t[4 * other + j] = c * b + s * a;
        }
    }
}

}  // namespace

Model3D Model3DCreate(const char* fileName, uint32_t flags, const uint16_t* palette)
{
    Model3DBlock* m = new (std::nothrow) Model3DBlock;
    if (!m)
        return nullptr;
    m->ownsFile = 1;
    m->depth = flags & 0x80000000u ? 8 : flags & 0x40000000u ? 15 : 16;
    // Only exact matches are kept: 0x30000, with both bits set, becomes 0.
    m->kind = Reduced(int32_t(flags & 0x3fff0000u), {0, 0x10000, 0x20000});
    m->variant = Reduced(int32_t(flags & 0xffffu), {0, 1, 4, 5});
    // A palette must come with depth 8 and with no other depth; a palette given for depth 16 is
    // refused as well, before the file is opened.
    if ((m->depth == 8) != (palette != nullptr)) {
        Release(*m);
        m->error = kModel3DDepthMismatch;
        return m;
    }
    m->scale = 400.0;
    // After both quarter turns the rows are, up to rounding, (0, -1, 0), (0, 0, 1) and (-1, 0, 0),
    // so the model's z axis points along y. This holds until Model3DSetTransform replaces it.
    Turn(m->transform, 1, 1.5707963267945);
    Turn(m->transform, 2, 1.5707963267945);
    if (const int r = OpenModelFile(*m, fileName); r != 0) {
        Release(*m);
        m->error = r;
        return m;
    }
    switch (FindModelChunk(*m, "poly", &m->model, 4, nullptr)) {
    case Found::Yes: {
        // The chunk was read behind four spare bytes, which now receive its length: a 1000-byte
        // chunk gives a 1004-byte buffer that starts with the count 1000.
        const uint32_t size = uint32_t(m->model.size() - 4);
        std::memcpy(m->model.data(), &size, 4);
        break;
    }
    case Found::NoMemory: Release(*m); m->model.clear(); m->error = kModel3DNoMemory; return m;
    case Found::Absent: Release(*m); m->model.clear(); m->error = kModel3DNoPoly; return m;
    // A failed read can leave bytes in the buffer. Clearing it before Release keeps tw3dShutData
    // from being called on them.
    default: m->model.clear(); Release(*m); m->error = kModel3DNullHandle; return m;
    }
    switch (FindModelChunk(*m, "hots", &m->shots, 0, nullptr)) {
    case Found::Yes: m->hasShots = true; break;
    case Found::Absent: break;
    case Found::NoMemory: Release(*m); m->error = kModel3DNoMemory; return m;
    default: Release(*m); m->error = kModel3DNullHandle; return m;
    }
    // The image is optional: whatever the search failed on, position 0 is passed on and creation
    // continues.
    uint32_t image = 0;
    if (FindModelChunk(*m, "_img", nullptr, 0, &image) != Found::Yes)
        image = 0;
    m->imagePosition = image;
    // Cut to 32 bits, the millisecond count wraps about every 49.7 days.
    const uint32_t ticks = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    const int r = tw3dInitData(m->model.data(), ticks, m->file, image, m->kind, m->variant, m->depth, palette);
    if (r != 0) {
        Release(*m);
        m->error = r;
        return m;
    }
    m->error = 0;
    return m;
}

void Model3DDestroy(Model3D m)
{
    if (!m)
        return;
    Release(*m);
    delete m;
}

int32_t Model3DGetError(Model3D m) { return m ? m->error : kModel3DNullHandle; }

void Model3DSetTransform(Model3D m, const double transform[12])
{
    if (!m)
        return;
    std::memcpy(m->transform, transform, sizeof m->transform);
    // A successful setter clears the stored code, so read the result of a draw before setting
    // anything else.
    m->error = 0;
}

// Unlike the other setters this one goes straight to the library, so it needs model data, and it
// leaves the stored code alone.
void Model3DSetLight(Model3D m, const Tw3dLight* light)
{
    if (!m || m->model.empty())
        return;
    tw3dSetLight(m->model.data(), light);
}

void Model3DSetScale(Model3D m, double scale)
{
    if (!m)
        return;
    m->scale = scale;
    m->error = 0;
}

void Model3DSetTarget(Model3D m, void* bits, int32_t bottomUp, int32_t width, int32_t height, int32_t stride,
                      int32_t depth)
{
    if (!m)
        return;
    Model3DTarget& t = m->target;
    t.width = width;
    t.height = height;
    t.depth = depth;
    t.bits = bits;
    t.stride = stride;
    // With height 100 and stride 640 the stored start moves 99 * 640 = 63,360 bytes on, and the
    // stride becomes -640.
    if (bottomUp) {
        // The library always sees the first row to draw and a signed stride.
        if (bits && height > 0)
            t.bits = static_cast<uint8_t*>(bits) + int64_t(height - 1) * stride;
        t.stride = -stride;
    }
    // The direction is already contained in the start and the stride; keeping the flag as well
    // would describe it twice.
    t.bottomUp = 0;
    m->error = 0;
}

void Model3DSetPalette(Model3D m, const uint16_t* palette)
{
    if (!m)
        return;
    // Only the pointer is kept, so the colours must stay alive as long as the handle draws with
    // them.
    m->target.palette = palette;
    m->error = 0;
}

void Model3DMarkAllDirty(Model3D m)
{
    if (!m)
        return;
    if (!m->model.empty())
        tw3dMarkAllDirty(m->model.data());
    m->error = 0;
}

int16_t Model3DDraw(Model3D m, int32_t flags)
{
    if (!m)
        return 0;
    if (m->model.empty()) {
        m->error = kModel3DNoModel;
        return 0;
    }
    // The library's data was set up for the depth chosen at creation, so a raster of another depth
    // needs a new handle.
    if (m->target.depth != m->depth) {
        m->error = kModel3DDepthMismatch;
        return 0;
    }
    m->error = tw3dDrawModel(m->model.data(), &m->target, m->transform, m->scale, flags, m->variant, m->kind);
    return m->error == 0 ? 1 : 0;
}

// Copies the state without changing it; a null handle gives the default values.
Model3DInfo Model3DDescribe(Model3D m)
{
    Model3DInfo i;
    if (!m)
        return i;
    i.depth = m->depth, i.kind = m->kind, i.variant = m->variant;
    i.hasEntries = !m->entries.empty();
    i.hasComment = m->hasComment;
    i.hasShots = m->hasShots;
    i.hasModel = !m->model.empty();
    i.indexEntries = m->entryCount;
    i.imagePosition = m->imagePosition;
    i.scale = m->scale;
    std::memcpy(i.transform, m->transform, sizeof i.transform);
    i.target = m->target;
    return i;
}
