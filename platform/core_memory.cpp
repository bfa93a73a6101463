// Global memory blocks: fixed blocks are their own address, moveable ones a stable handle.
#include "platform/winkernel.h"
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {
struct Block {
    BYTE* data;
    SIZE_T size;      // as requested
    SIZE_T capacity;  // as allocated
    UINT flags;
    UINT lockCount;
    bool fixed;
};

const SIZE_T kMaxBlock = 0x7FFFFFFF;

std::mutex g_mutex;
// Handle -> block, and start of memory -> block.
std::unordered_map<void*, Block*>& ByHandle()
{
    static std::unordered_map<void*, Block*> m;
    return m;
}
std::unordered_map<void*, Block*>& ByData()
{
    static std::unordered_map<void*, Block*> m;
    return m;
}

Block* Find(HGLOBAL h)
{
    auto it = ByHandle().find(h);
    return it == ByHandle().end() ? nullptr : it->second;
}

void* HandleOf(Block* b) { return b->fixed ? (void*)b->data : (void*)b; }
} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    if (dwBytes > kMaxBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    // At least one byte, so every block has its own address.
    BYTE* data = (BYTE*)std::calloc(dwBytes ? dwBytes : 1, 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    Block* b = new Block{data, dwBytes, dwBytes ? dwBytes : 1, uFlags, 0, !(uFlags & GMEM_MOVEABLE)};
    std::lock_guard<std::mutex> lock(g_mutex);
    ByHandle()[HandleOf(b)] = b;
    ByData()[data] = b;
    return HandleOf(b);
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* b = Find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    if (!b->fixed && b->lockCount < 0xFF)
        b->lockCount++;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* b = Find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (b->lockCount > 0)
        b->lockCount--;
    SetLastError(NO_ERROR);
    return b->lockCount > 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* b = Find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    if (uFlags & GMEM_MODIFY) {
        if (!b->fixed || !(uFlags & GMEM_MOVEABLE))
            return hMem;  // attributes only; a moveable block stays moveable
        ByHandle().erase(HandleOf(b));
        b->fixed = false;
        ByHandle()[HandleOf(b)] = b;
        return HandleOf(b);
    }
    if (dwBytes > kMaxBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    if (dwBytes <= b->capacity) {
        if (dwBytes > b->size)
            std::memset(b->data + b->size, 0, dwBytes - b->size);
        b->size = dwBytes;
        return hMem;
    }
    // The memory has to move: not while a moveable block is locked, unless the caller allows it.
    if (!b->fixed && b->lockCount > 0 && !(uFlags & GMEM_MOVEABLE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    BYTE* data = (BYTE*)std::malloc(dwBytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    std::memcpy(data, b->data, b->size);
    std::memset(data + b->size, 0, dwBytes - b->size);
    ByHandle().erase(HandleOf(b));
    ByData().erase(b->data);
    std::free(b->data);
    b->data = data;
    b->size = b->capacity = dwBytes;
    ByHandle()[HandleOf(b)] = b;
    ByData()[data] = b;
    return HandleOf(b);
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return NULL;
    Block* b;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        b = Find(hMem);
        if (!b) {
            SetLastError(ERROR_INVALID_HANDLE);
            return hMem;
        }
        ByHandle().erase(hMem);
        ByData().erase(b->data);
    }
    std::free(b->data);
    delete b;
    return NULL;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* b = Find(hMem);
    return b ? b->size : 0;
}

HGLOBAL GlobalHandle(LPCVOID pMem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = ByData().find((void*)pMem);
    if (it == ByData().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return NULL;
    }
    return HandleOf(it->second);
}

UINT GlobalFlags(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* b = Find(hMem);
    return b ? (b->lockCount & GMEM_LOCKCOUNT) : GMEM_INVALID_HANDLE;
}
