// A reader of RIFF files in the manner of the multimedia file services: open a file,
// descend into a chunk (searching for one by id, form type or list type), read its
// data, ascend out of it and seek. Every chunk found lies wholly inside its parent and
// inside the file; a chunk that would not is treated as not found.
#pragma once
#include <cstdint>

struct RiffFile;

// A chunk: id, data size, form or list type (RIFF and LIST chunks), file position of
// its data (for RIFF and LIST chunks the position of the type field) and flags.
struct RiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t listType = 0;
    uint32_t dataOffset = 0;
    uint32_t flags = 0;
};

constexpr uint32_t RiffFourCC(const char c[5])
{
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}

// How RiffDescend looks: for a RIFF form of ck.listType, a LIST of ck.listType, a chunk
// of ck.id, or (none) the chunk at the current position.
constexpr unsigned kRiffFindChunk = 0x10;
constexpr unsigned kRiffFindRiff = 0x20;
constexpr unsigned kRiffFindList = 0x40;

// Null when the file cannot be opened (or is larger than 4 GB).
RiffFile* RiffOpen(const char* path);
void RiffClose(RiffFile* file);
// 0 when found: ck filled and the position at the chunk's data (after the type field of
// RIFF and LIST chunks); else nonzero and the position unspecified. The search runs
// from the current position to the parent's end (the file's end without a parent).
int RiffDescend(RiffFile* file, RiffChunk& ck, const RiffChunk* parent, unsigned flags);
// Moves past the end of the chunk (its pad byte included); 0 when done.
int RiffAscend(RiffFile* file, const RiffChunk& ck);
// Reads up to n bytes at the current position; the count read, -1 on error.
long RiffRead(RiffFile* file, void* buffer, long n);
// Moves to an absolute position within the file; the position, -1 when outside it.
long RiffSeek(RiffFile* file, long position);
uint32_t RiffLength(const RiffFile* file);
