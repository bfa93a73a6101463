/*
 * Serves pages of a file from a fixed set of slots joined in a ring ordered by last use. Open
 * reads page 0 into slot 0, outside the ring; GetBlock looks for other pages from m_head on and,
 * on a miss, reads into the first empty node or else the oldest one. Nodes are relinked but keep
 * their index in m_nodes. Empty nodes stay behind the filled ones, which lets the search stop at
 * the first empty one.
 */
#include "filters/blockcache.h"
#include "platform/core_regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

BlockCache::BlockCache(int slots) : m_slots(slots < 1 ? 1 : slots) {}

BlockCache::~BlockCache() { Close(); }

void BlockCache::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_memory.clear();
    m_memory.shrink_to_fit();
    m_nodes.clear();
    m_head = 0;
}

bool BlockCache::ReadPage(uint32_t page, uint8_t* out)
{
    const off_t at = off_t(page) * off_t(kBlockSize);
    size_t done = 0;
    while (done < kBlockSize) {
        // pread may return fewer bytes than asked, so the loop goes on from done; 0 is the end of
        // the file and makes a short page fail.
        const ssize_t n = ::pread(m_fd, out + done, kBlockSize - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    ++m_reads;
    return true;
}

bool BlockCache::Open(const char* path)
{
    Close();
    if (!path || !*path)
        return false;
    m_fd = NXOpenRegularFile(path, O_RDONLY);
    if (m_fd < 0)
        return false;
    m_memory.assign(size_t(m_slots + 1) * kBlockSize, 0);
    m_nodes.resize(size_t(m_slots));
    // With 3 slots, node 0 gets slot 1, next 1 and prev 2; node 2 gets slot 3, next 0 and prev 1.
    for (int i = 0; i < m_slots; ++i)
        m_nodes[size_t(i)] = {i + 1, 0, (i + 1) % m_slots, (i + m_slots - 1) % m_slots};
    m_head = 0;
    m_reads = 0;
    if (!ReadPage(0, Slot(0))) {
        Close();
        return false;
    }
    return true;
}

void BlockCache::Unlink(int node)
{
    Node& n = m_nodes[size_t(node)];
    m_nodes[size_t(n.prev)].next = n.next;
    m_nodes[size_t(n.next)].prev = n.prev;
}

void BlockCache::LinkBeforeHead(int node)
{
    Node& head = m_nodes[size_t(m_head)];
    const int last = head.prev;
    Node& n = m_nodes[size_t(node)];
    n.prev = last;
    n.next = m_head;
    m_nodes[size_t(last)].next = node;
    head.prev = node;
}

void BlockCache::MoveToFront(int node)
{
    if (node == m_head)
        return;
    if (node == m_nodes[size_t(m_head)].prev) {   // the last one: the ring turns
        m_head = node;
        return;
    }
    Unlink(node);
    LinkBeforeHead(node);
    m_head = node;
}

void BlockCache::MoveToBack(int node)
{
    if (node == m_head) {   // the ring turns: the head becomes the last node
        m_head = m_nodes[size_t(node)].next;
        return;
    }
    if (node == m_nodes[size_t(m_head)].prev)
        return;
    Unlink(node);
    LinkBeforeHead(node);
}

const uint8_t* BlockCache::GetBlock(uint32_t page)
{
    if (m_fd < 0)
        return nullptr;
    // 0 marks an empty node, so page 0 must not enter the search.
    if (page == 0)
        return Slot(0);
    // The first node that is empty or holds the page; else the least recently used.
    int node = m_head, walked = m_head;
    for (;;) {
        const Node& n = m_nodes[size_t(node)];
        if (n.page == 0 || n.page == page)
            break;
        walked = node;
        node = n.next;
        if (node == m_head) {
            node = walked;
            break;
        }
    }
    Node& n = m_nodes[size_t(node)];
    if (n.page != page) {
        if (!ReadPage(page, Slot(n.slot))) {
            // The failed read may have overwritten part of the slot, so the page it held before is
            // given up too.
            n.page = 0;
            MoveToBack(node);
            return nullptr;
        }
        n.page = page;
    }
    MoveToFront(node);
    return Slot(n.slot);
}

std::vector<uint32_t> BlockCache::PagesByUse() const
{
    std::vector<uint32_t> out;
    if (m_nodes.empty())
        return out;
    int node = m_head;
    do {
        out.push_back(m_nodes[size_t(node)].page);
        node = m_nodes[size_t(node)].next;
    } while (node != m_head);
    return out;
}
