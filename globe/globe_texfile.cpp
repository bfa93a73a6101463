/*
 * Loads globe pictures from the media tree and writes the same two file formats back to bytes. A
 * slot or file name becomes a path, the whole file is read into memory, and the trailer at its end
 * decides how the bytes before it are taken: as raw 16-bit texels or as a JPEG whose leading bytes
 * are XORed. Kind 3 also needs a shape file, named like the texture plus ".s", whose size must
 * agree with the trailer. Result 0 means success; other values tell apart decoder trouble (1), an
 * unusable slot, trailer or picture size (2) and files that are absent or unreadable (4).
 */
#include "globe/globe_texfile.h"
#include "platform/core_regularfile.h"

#include "framework/fw.h"
#include "framework/picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

GlobeServices g_GlobeServices;

namespace {

// Assembles the value byte by byte, low byte first, so the result does not depend on the host's
// byte order or on alignment: 34 12 gives 0x1234.
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

enum class FileRead { Ok, CannotOpen, CannotRead, ShortRead };

// Reads a whole regular file of at most kMaxTextureFileBytes: the length it has when it
// is opened, which must all come (fewer bytes: a short read).
FileRead ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    const int fd = NXOpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return FileRead::CannotOpen;
    struct stat st;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (::fstat(fd, &st) != 0 || st.st_size < 0 || uint64_t(st.st_size) > kMaxTextureFileBytes) {
        ::close(fd);
        return FileRead::CannotRead;
    }
    const size_t length = size_t(st.st_size);
    // The hook is optional; it runs once the file is open and its size accepted, before any byte
    // is read.
    if (g_GlobeServices.textureFileOpened)
        g_GlobeServices.textureFileOpened(path);
    out.resize(length);
    size_t done = 0;
    FileRead result = FileRead::Ok;
    while (done < length) {
        // A read may deliver fewer bytes than asked for, so the loop goes on from what is done; an
        // interrupted call is simply repeated.
        const ssize_t n = ::read(fd, out.data() + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = FileRead::CannotRead;
            break;
        }
        // End of file before the length seen at opening means the file shrank meanwhile.
        if (n == 0) {
            result = FileRead::ShortRead;
            break;
        }
        done += size_t(n);
    }
    ::close(fd);
    // A partial read is dropped, so callers never see half a file.
    if (result != FileRead::Ok)
        out.clear();
    return result;
}

// The message for a texture file (shape: its shape file) that could not be read, or
// empty.
std::string FileMessage(FileRead r, const std::string& path, bool shape)
{
    switch (r) {
    case FileRead::CannotOpen: return "Couldn't open file: " + path;
    case FileRead::CannotRead: return "Couldn't read file: " + path;
    case FileRead::ShortRead: return (shape ? "Error of reading file: " : "Error of reading: ") + path;
    default: return {};
    }
}

bool IsFolder(const char* path)
{
    struct stat st;
    return path && path[0] && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool DataTreeHasTextures() { return IsFolder(FW_ResolveMediaPath(":Media:Texture")); }

// XOR with a fixed key is its own inverse: the same call scrambles and restores. Bytes past
// kTextureScrambledBytes stay as they are, and a shorter buffer is changed throughout.
void ScrambleTextureJpeg(std::vector<uint8_t>& bytes)
{
    const size_t n = std::min(bytes.size(), kTextureScrambledBytes);
    for (size_t i = 0; i < n; ++i)
        bytes[i] ^= kTextureScrambleKey;
}

bool ReadTextureTrailer(const std::vector<uint8_t>& file, int part, TileLayout& l, std::string& why)
{
    if (file.size() < kTextureTrailerBytes) {
        why = "shorter than its trailer";
        return false;
    }
    const uint8_t* t = file.data() + file.size() - kTextureTrailerBytes;
    // The order of these eight words must match the one MakeTextureFile writes.
    l.U = Word(t), l.H = Word(t + 2), l.N = Word(t + 4), l.f = Word(t + 6);
    l.S = Word(t + 8), l.C = Word(t + 10), l.R = Word(t + 12), l.kind = Word(t + 14);
    if (l.kind > 3) {
        why = "unknown kind";
        return false;
    }
    // An empty string means that the layout is usable for this part.
    const char* problem = TileLayoutProblem(l, part);
    if (*problem) {
        why = problem;
        return false;
    }
    // Two bytes a texel: 256 x 128 needs 65536 bytes before the trailer. Widening to size_t first
    // keeps large products from overflowing int. JPEG kinds are checked against their own header
    // when decoded.
    if (l.kind <= 1 && file.size() < size_t(l.U) * size_t(l.H) * 2 + kTextureTrailerBytes) {
        why = "raw picture shorter than its rows";
        return false;
    }
    return true;
}

// Appends the trailer to data as it stands; for kinds 2 and 3 the caller must already have
// scrambled the JPEG, since decoding unscrambles it. Each word keeps its low 16 bits.
std::vector<uint8_t> MakeTextureFile(const std::vector<uint8_t>& data, const TileLayout& l)
{
    std::vector<uint8_t> out = data;
    for (int w : {l.U, l.H, l.N, l.f, l.S, l.C, l.R, l.kind}) {
        out.push_back(uint8_t(w & 0xFF));
        out.push_back(uint8_t((w >> 8) & 0xFF));
    }
    return out;
}

int DecodeTextureFile(std::vector<uint8_t>& file, int part, SlotPicture& out, std::string& why)
{
    if (!ReadTextureTrailer(file, part, out.layout, why))
        return 2;
    const TileLayout& l = out.layout;
    const size_t texels = size_t(l.U) * size_t(l.H);
    out.texels.assign(texels, 0);
    if (l.kind <= 1) {
        for (size_t i = 0; i < texels; ++i)
            out.texels[i] = Word(file.data() + 2 * i);
        return 0;
    }
    // The trailer is cut off before unscrambling, or a JPEG shorter than the scrambled stretch
    // would have its trailer XORed too. Working on a copy leaves the caller's bytes unchanged.
    std::vector<uint8_t> stream(file.begin(), file.end() - long(kTextureTrailerBytes));
    ScrambleTextureJpeg(stream);
    JpegSetQuiet(true);
    JpegUse use;
    if (!use.ok()) {
        why = "the picture decoder cannot be started";
        return 1;
    }
    JpegProbeRecord probe{stream.data(), long(stream.size())};
    if (JpegProbe(&probe) != 0) {
        why = "the JPEG header cannot be read";
        return 1;
    }
    // The texel buffer was sized from the trailer, so the JPEG must have exactly that size before
    // the decoder writes into it.
    if (probe.components != 3 || probe.width != l.U || probe.height != l.H) {
        why = "the picture is not the trailer's size in three colours";
        return 2;
    }
    if (JpegDecode(stream.data(), long(stream.size()), out.texels.data(), l.U, nullptr, 1, 1) != 0) {
        why = "the picture cannot be decoded";
        return 1;
    }
    return 0;
}

bool ReadShapeFile(const std::vector<uint8_t>& file, const TileLayout& l, std::vector<MeshPoint>& out)
{
    // Twelve bytes a point, three 32-bit coordinates: S = 3, C = 3, R = 2 gives 2 * 4 * 2 * 2 = 32
    // points, 384 bytes. Small S, C or R are refused before the size is compared, so a wrapped
    // product is not used.
    const size_t points = 2 * size_t(l.S + 1) * size_t(l.C - 1) * size_t(l.R);
    if (l.S < 1 || l.C < 2 || l.R < 2 || file.size() != points * 12)
        return false;
    out.resize(points);
    for (size_t i = 0; i < points; ++i)
        for (int k = 0; k < 3; ++k) {
            const uint8_t* p = file.data() + 12 * i + 4 * k;
            const int32_t v =
                int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
            // Shapes are drawn at an outer radius of 200 units: a point far beyond it
            // would overflow the fixed-point drawing.
            if (v < -kMaxShapeUnits || v > kMaxShapeUnits) {
                out.clear();
                return false;
            }
            out[i][size_t(k)] = v;
        }
    return true;
}

// The inverse of ReadShapeFile: low byte first, negatives in two's complement, so -2 becomes FE FF
// FF FF. It applies no range check, while reading refuses coordinates beyond kMaxShapeUnits.
std::vector<uint8_t> MakeShapeFile(const std::vector<MeshPoint>& points)
{
    std::vector<uint8_t> out;
    out.reserve(points.size() * 12);
    for (const MeshPoint& p : points)
        for (int32_t v : p)
            for (int b = 0; b < 4; ++b)
                out.push_back(uint8_t(uint32_t(v) >> (8 * b)));
    return out;
}

namespace {

// Reads and decodes a texture file of the data tree (with its shape for kind 3). A file
// that cannot be opened or read leaves its message in the picture.
int ReadTreePicture(const std::string& name, int part, SlotPicture& out, bool reportMissing)
{
    const std::string path = FW_ResolveMediaPath((":Media:Texture:" + name).c_str());
    std::vector<uint8_t> file;
    if (const FileRead r = ReadWholeFile(path, file); r != FileRead::Ok) {
        // The flag silences just an unreadable texture file; a missing shape file is reported
        // either way.
        if (reportMissing)
            out.message = FileMessage(r, path, false);
        return 4;
    }
    std::string why;
    const int decoded = DecodeTextureFile(file, part, out, why);
    if (decoded != 0) {
        std::fprintf(stderr, "nimbolux: the texture %s: %s\n", path.c_str(), why.c_str());
        return decoded;
    }
    // The layout and texels are already filled in here, so when the shape fails the caller must go
    // by the result, not by the contents of out.
    if (out.layout.kind == 3) {
        std::vector<uint8_t> shape;
        const FileRead r = ReadWholeFile(path + ".s", shape);
        if (r != FileRead::Ok) {
            out.message = FileMessage(r, path + ".s", true);
            return 4;
        }
        if (!ReadShapeFile(shape, out.layout, out.shape)) {
            std::fprintf(stderr, "nimbolux: the shape %s.s is of the wrong size\n", path.c_str());
            return 4;
        }
    }
    return 0;
}

}  // namespace

int DataTreeSlotPicture(int body, int part, int level, int layer, SlotPicture& out)
{
    // Levels 3 and 4 are drawn from the models; asked for a picture there, the level-2
    // picture stands in.
    const std::string name = TextureSlotName(body, part, std::min(level, 2), layer);
    if (name.empty())
        return 2;
    const std::string folder = FW_ResolveMediaPath(":Media:Texture");
    // The built-in picture replaces a missing folder, not a missing file: once the folder exists,
    // an absent texture gives 4 and a message. It receives the level as asked for, not the clamped
    // one.
    if (!IsFolder(folder.c_str()))
        return BuiltInSlotPicture(body, part, level, layer, out);
    return ReadTreePicture(name, part, out, true);
}

// Unlike a slot, a named picture has no built-in substitute, and a missing file gives 4 without a
// message. The layout is checked as for part 0.
int DataTreeNamedPicture(const std::string& name, SlotPicture& out)
{
    if (!IsFolder(FW_ResolveMediaPath(":Media:Texture")))
        return 4;
    return ReadTreePicture(name, 0, out, false);
}
