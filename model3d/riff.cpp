/*
 * Walks a RIFF file chunk by chunk over a C stream. The handle keeps its own byte position and
 * both read routines seek the stream to it first, so the stream's own position carries nothing
 * from one call to the next. A caller opens the file, descends into a chunk, reads, ascends with
 * the same chunk record and finally closes. Ends of chunks are compared in 64 bits, because an
 * offset plus a size taken from the file can pass 32 bits.
 */
#include "model3d/riff.h"
#include "platform/core_regularfile.h"

#include <cstdio>
#include <new>

struct RiffFile {
    std::FILE* f = nullptr;
    uint32_t length = 0;
    uint32_t position = 0;
};

namespace {

constexpr uint32_t kRiff = RiffFourCC("RIFF");
constexpr uint32_t kList = RiffFourCC("LIST");

// Builds the word from bytes, lowest first, whatever the host's byte order. The position moves on
// only when four bytes came; testing it against the length first keeps the unsigned subtraction
// from wrapping.
bool ReadWord(RiffFile* file, uint32_t& out)
{
    uint8_t b[4];
    if (file->position > file->length || file->length - file->position < 4 || std::fseek(file->f, long(file->position), SEEK_SET) != 0 ||
        std::fread(b, 1, 4, file->f) != 4)
        return false;
    file->position += 4;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

}  // namespace

RiffFile* RiffOpen(const char* path)
{
    if (!path)
        return nullptr;
    std::FILE* f = NXOpenRegularStream(path, "rb");
    if (!f)
        return nullptr;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    if (length < 0 || (unsigned long)length > 0xFFFFFFFFul || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    RiffFile* file = new (std::nothrow) RiffFile;
    if (!file) {
        std::fclose(f);
        return nullptr;
    }
    file->f = f;
    file->length = uint32_t(length);
    return file;
}

void RiffClose(RiffFile* file)
{
    if (!file)
        return;
    std::fclose(file->f);
    delete file;
}

int RiffDescend(RiffFile* file, RiffChunk& ck, const RiffChunk* parent, unsigned flags)
{
    if (!file)
        return 1;
    // The parent's data ends where its size says; no chunk may reach beyond it or the file.
    uint64_t end = file->length;
    if (parent) {
        const uint64_t parentEnd = uint64_t(parent->dataOffset) + parent->size;
        end = parentEnd < end ? parentEnd : end;
    }
    const uint32_t wantId = flags & kRiffFindRiff ? kRiff : flags & kRiffFindList ? kList : ck.id;
    const bool search = (flags & (kRiffFindChunk | kRiffFindRiff | kRiffFindList)) != 0;
    const uint32_t wantType = ck.listType;
    for (;;) {
        const uint64_t at = file->position;
        RiffChunk found;
        // Having no room left for an eight-byte header is also how an unsuccessful search ends.
        if (at + 8 > end || !ReadWord(file, found.id) || !ReadWord(file, found.size))
            return 1;
        found.dataOffset = file->position;
        if (uint64_t(found.dataOffset) + found.size > end)
            return 1;  // a chunk that runs past its parent or the file
        const bool typed = found.id == kRiff || found.id == kList;
        if (typed) {
            // The type field counts as part of the chunk's data, hence the least size of 4.
            if (found.size < 4 || !ReadWord(file, found.listType))
                return 1;
        }
        bool match = !search || found.id == wantId;
        if (match && (flags & (kRiffFindRiff | kRiffFindList)))
            match = found.listType == wantType;
        if (match) {
            ck = found;
            file->position = found.dataOffset + (typed ? 4 : 0);
            return 0;
        }
        if (!search)
            return 1;
        // On to the next chunk: its size rounded up to a whole word pair.
        const uint64_t next = uint64_t(found.dataOffset) + found.size + (found.size & 1);
        // An odd chunk at the very end without its pad byte ends the search: data at 20 with size
        // 5 gives 26, past an end of 25.
        if (next > end)
            return 1;
        file->position = uint32_t(next);
    }
}

int RiffAscend(RiffFile* file, const RiffChunk& ck)
{
    if (!file)
        return 1;
    // Reckoned from the chunk record alone, so it does not matter how much of the chunk was read.
    uint64_t next = uint64_t(ck.dataOffset) + ck.size;
    if (next > file->length)
        return 1;
    // The pad byte of an odd-sized chunk is skipped when the file holds it.
    if ((ck.size & 1) && next < file->length)
        ++next;
    file->position = uint32_t(next);
    return 0;
}

long RiffRead(RiffFile* file, void* buffer, long n)
{
    if (!file || n < 0 || (n > 0 && !buffer))
        return -1;
    // A position beyond the end counts as nothing left instead of wrapping to a huge number.
    const uint32_t left = file->length - (file->position < file->length ? file->position : file->length);
    const uint32_t want = uint64_t(n) < left ? uint32_t(n) : left;
    if (want == 0)
        return 0;
    if (std::fseek(file->f, long(file->position), SEEK_SET) != 0)
        return -1;
    const size_t got = std::fread(buffer, 1, want, file->f);
    // A short read advances by the bytes that came, not by those asked for.
    file->position += uint32_t(got);
    return long(got);
}

long RiffSeek(RiffFile* file, long position)
{
    if (!file || position < 0 || (unsigned long)position > file->length)
        return -1;
    file->position = uint32_t(position);
    return position;
}

uint32_t RiffLength(const RiffFile* file) { return file ? file->length : 0; }
