// A few 2048-byte pages of one file in memory, the least recently used one replaced
// first: the keyword indexes and topic files are read through it and never whole.
// Page 0 (the file's header) is read at opening and stays in its own slot.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The little-endian numbers of the pages (at any alignment).
inline uint16_t PageLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t PageLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class BlockCache {
public:
    static constexpr uint32_t kBlockSize = 2048;

    explicit BlockCache(int slots);
    virtual ~BlockCache();
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;

    // Opens the file (a real path) and reads page 0; false, with nothing held, when the
    // file cannot be opened or holds less than one whole page.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The 2048 bytes of a page, or null when there is no file or the page cannot be read
    // whole (a short last page is no page). The pointer stays valid until a later call
    // puts another page into its slot; page 0's while the file is open.
    const uint8_t* GetBlock(uint32_t page);

    // The pages held now, most recently used first (0 for an empty slot); page 0 is not
    // among them.
    std::vector<uint32_t> PagesByUse() const;
    // Pages read from the file since opening, page 0 included.
    uint64_t GetReadCount() const { return m_reads; }

private:
    struct Node {
        int slot;        // memory slot 1..c
        uint32_t page;   // 0: empty
        int next, prev;
    };
    uint8_t* Slot(int slot) { return m_memory.data() + size_t(slot) * kBlockSize; }
    bool ReadPage(uint32_t page, uint8_t* out);
    void MoveToFront(int node);
    void MoveToBack(int node);
    void Unlink(int node);
    void LinkBeforeHead(int node);

    int m_slots;
    int m_fd = -1;
    std::vector<uint8_t> m_memory;   // (c + 1) pages; slot 0 holds page 0
    std::vector<Node> m_nodes;       // a ring, circular both ways
    int m_head = 0;                  // most recently used; its previous node is the least
    uint64_t m_reads = 0;
};
