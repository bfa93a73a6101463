// Frame Work memory blocks and handles.
#include "framework/fw.h"

#include <cstdlib>
#include <cstring>

namespace {

// Every block starts with this header; the caller's pointer follows it, so
// the block is found again from the pointer alone.
struct alignas(16) BlockHeader {
    // Holds kBlockMagic while the block is live; HeaderOf accepts no other value.
    uint64_t magic;
    // The bytes the caller asked for, without the header.
    uint64_t size;
};
constexpr uint64_t kBlockMagic = 0x4B434F4C42574655ull; // "UFWBLOCK"
constexpr uint64_t kFreedMagic = 0x444545524642574Full;

// The record an FWHandle points to. It stays at one address for the life of the handle while data
// may move in a resize, so the handle keeps its value but a pointer obtained earlier from
// FW_HandleLock may not stay valid.
struct HandleRec {
    uint64_t magic;
    unsigned char* data;
    size_t size;
    // Raised by FW_HandleLock and lowered by FW_HandleUnlock, never below zero.
    int locks;
    bool purgeable;
};
constexpr uint64_t kHandleMagic = 0x454C444E48574655ull; // "UFWHNDLE"

// Requests beyond this are refused rather than passed to the allocator.
constexpr size_t kMaxSize = (size_t)1 << 40;

BlockHeader* HeaderOf(const void* p)
{
    if (!p)
        return nullptr;
    // The header lies directly before the caller's pointer. Its size is 16 bytes, so the pointer
    // keeps 16-byte alignment whenever the allocation has it.
    BlockHeader* h = (BlockHeader*)((unsigned char*)p - sizeof(BlockHeader));
    return h->magic == kBlockMagic ? h : nullptr;
}

HandleRec* RecOf(FWHandle h)
{
    HandleRec* r = (HandleRec*)h;
    return r && r->magic == kHandleMagic ? r : nullptr;
}

} // namespace

void* FW_BlockAlloc(size_t size)
{
    if (size > kMaxSize)
        return nullptr;
    // The limit checked above keeps this sum from overflowing. A request for 0 bytes still yields
    // a non-null pointer, because the header alone takes up space.
    BlockHeader* h = (BlockHeader*)std::calloc(1, sizeof(BlockHeader) + size);
    if (!h)
        return nullptr;
    h->magic = kBlockMagic;
    h->size = size;
    return h + 1;
}

void* FW_BlockResize(void* block, size_t newSize)
{
    BlockHeader* h = HeaderOf(block);
    if (!h || newSize > kMaxSize)
        return nullptr;
    // The old size is read before realloc, since h may no longer be used once the block has moved.
    size_t old = (size_t)h->size;
    BlockHeader* n = (BlockHeader*)std::realloc(h, sizeof(BlockHeader) + newSize);
    if (!n)
        return nullptr; // the old block stays as it was
    // realloc leaves added bytes undefined. Growing from 10 to 16 clears bytes 10 to 15 here.
    if (newSize > old)
        std::memset((unsigned char*)(n + 1) + old, 0, newSize - old);
    n->size = newSize;
    return n + 1;
}

void FW_BlockFree(void* block)
{
    BlockHeader* h = HeaderOf(block);
    if (!h)
        return;
    h->magic = kFreedMagic;
    std::free(h);
}

size_t FW_BlockSize(const void* block)
{
    BlockHeader* h = HeaderOf(block);
    return h ? (size_t)h->size : 0;
}

FWHandle FW_HandleAlloc(size_t size)
{
    if (size > kMaxSize)
        return nullptr;
    HandleRec* r = (HandleRec*)std::calloc(1, sizeof(HandleRec));
    if (!r)
        return nullptr;
    // At least one byte is requested, because calloc may answer a zero size with null, which would
    // look like a failure. The recorded size remains 0.
    r->data = (unsigned char*)std::calloc(1, size ? size : 1);
    if (!r->data) {
        std::free(r);
        return nullptr;
    }
    r->magic = kHandleMagic;
    r->size = size;
    return r;
}

FWHandle FW_HandleResize(FWHandle handle, size_t newSize)
{
    HandleRec* r = RecOf(handle);
    if (!r || newSize > kMaxSize)
        return nullptr;
    // The result goes into a separate variable, so that on failure the record still owns its old
    // data.
    unsigned char* d = (unsigned char*)std::realloc(r->data, newSize ? newSize : 1);
    if (!d)
        return nullptr; // the old block stays valid
    if (newSize > r->size)
        std::memset(d + r->size, 0, newSize - r->size);
    r->data = d;
    r->size = newSize;
    // Success returns the same handle that was passed in; only the data behind it may have moved.
    return r;
}

void* FW_HandleLock(FWHandle handle)
{
    HandleRec* r = RecOf(handle);
    if (!r)
        return nullptr;
    ++r->locks;
    return r->data;
}

void FW_HandleUnlock(FWHandle handle)
{
    HandleRec* r = RecOf(handle);
    // Surplus unlocks are ignored.
    if (r && r->locks > 0)
        --r->locks;
}

void FW_HandleFree(FWHandle handle)
{
    HandleRec* r = RecOf(handle);
    if (!r)
        return;
    r->magic = kFreedMagic;
    // The data goes first, as the record holds the pointer to it.
    std::free(r->data);
    std::free(r);
}

// Memory is never discarded here, so both only record the wish.
void FW_HandlePurgeable(FWHandle handle)
{
    if (HandleRec* r = RecOf(handle))
        r->purgeable = true;
}

void FW_HandleMoveable(FWHandle handle)
{
    if (HandleRec* r = RecOf(handle))
        r->purgeable = false;
}

size_t FW_HandleSize(FWHandle handle)
{
    HandleRec* r = RecOf(handle);
    return r ? r->size : 0;
}

void FW_MemFill(void* buffer, int byte, size_t length)
{
    if (buffer && length)
        std::memset(buffer, byte, length);
}

int FW_MemEqual(const void* a, const void* b, size_t length)
{
    // This test precedes the null check, so that two null pointers with length 0 compare equal.
    if (length == 0)
        return 1;
    if (!a || !b)
        return 0;
    return std::memcmp(a, b, length) == 0 ? 1 : 0;
}
