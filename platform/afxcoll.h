// Collections of the class library: arrays, hashed maps and linked lists.
#pragma once
#include "platform/wintypes.h"
#include "platform/core_object.h"
#include "platform/afxstr.h"
#include "platform/afxfile.h"
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Containers of pointers cannot be written to an archive; Serialize throws CNotSupportedException.
#define NX_POINTER_CONTAINER_SERIALIZE \
public: \
    void Serialize(CArchive&) override { AfxThrowNotSupportedException(); }

// Stores program data in growable arrays, hashed maps and doubly linked lists, and writes them to
// or reads them from a CArchive. Arrays keep their elements in one std::vector, while maps and
// lists give each entry its own heap node. Walks over maps and lists pass a POSITION from call to
// call until it becomes NULL. Serialize puts an element count first and then hands the elements to
// SerializeElements, which moves raw bytes unless a type has its own version. The typed wrappers
// at the end add no state: they cast to and from the untyped pointer containers.
struct __POSITION {};
// Points to no real __POSITION object: it is a CNode or CAssoc pointer in disguise, so it is valid
// only for the container that gave it and only while that node exists.
typedef __POSITION* POSITION;
// Means a map walk that has not begun. It must differ from NULL, which means the walk is over;
// GetNextAssoc swaps it for the first entry it finds.
#define BEFORE_START_POSITION ((POSITION)(intptr_t)-1)

// ---------------------------------------------------------------- element helpers
template <class TYPE> inline BOOL CompareElements(const TYPE* p1, const TYPE* p2) { return *p1 == *p2; }

// Raw bytes for plain data, one string at a time for CString.
template <class TYPE> void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount);
// Declared before any use, so that string containers pick this version and not the raw-byte
// template.
template <> void SerializeElements<CString>(CArchive& ar, CString* pElements, INT_PTR nCount);

// Hash of a key: integers and pointers shift out the low four bits; strings mix every byte.
template <class ARG_KEY> inline UINT HashKey(ARG_KEY key)
{
    // The branch is chosen at compile time. Keys that differ only in their low four bits collide:
    // 0x1230 and 0x123F both give 0x123, and integer keys 0 to 15 all give 0. An integer is cut to
    // 32 bits before the shift, so higher bits of a wider key play no part.
    if constexpr (std::is_pointer_v<ARG_KEY>)
        return (UINT)(((uintptr_t)key) >> 4);
    else
        return (UINT)(((uintptr_t)(DWORD)key) >> 4);
}
UINT NXHashString(LPCSTR key);
// Without this version a string key would be hashed by its address, and equal texts in different
// buffers would land in different buckets.
template <> inline UINT HashKey<LPCSTR>(LPCSTR key) { return NXHashString(key); }
template <> inline UINT HashKey<const CString&>(const CString& key) { return NXHashString(key); }
template <> inline UINT HashKey<CString>(CString key) { return NXHashString(key); }

// ---------------------------------------------------------------- CArray
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return (INT_PTR)m_v.size(); }
    INT_PTR GetCount() const { return (INT_PTR)m_v.size(); }
    BOOL IsEmpty() const { return m_v.empty(); }
    // Gives -1 for an empty array, so a loop up to and including this bound does not run.
    INT_PTR GetUpperBound() const { return (INT_PTR)m_v.size() - 1; }
    // New elements are zero/default initialised; nGrowBy > 0 sets how many slots each growth adds.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        // The default of -1 keeps the growth step set earlier; 0 goes back to the automatic step
        // in Reserve.
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        if (nNewSize < 0)
            nNewSize = 0;
        // Reserving first makes growth follow m_nGrowBy instead of the vector's own policy. When
        // the array shrinks this does nothing and the capacity stays.
        Reserve((size_t)nNewSize);
        m_v.resize((size_t)nNewSize);
    }
    // Also asks the vector to give its memory back, which SetSize(0) does not.
    void RemoveAll() { m_v.clear(); m_v.shrink_to_fit(); }

    // The index is not checked here or in the other accessors: it must lie in 0 to GetSize() - 1.
    // References and data pointers obtained from the array become invalid once it reallocates.
    const TYPE& GetAt(INT_PTR nIndex) const { return m_v[(size_t)nIndex]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_v[(size_t)nIndex]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_v[(size_t)nIndex] = newElement; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_v[(size_t)nIndex]; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_v[(size_t)nIndex]; }
    const TYPE* GetData() const { return m_v.empty() ? NULL : m_v.data(); }
    TYPE* GetData() { return m_v.empty() ? NULL : m_v.data(); }
    const TYPE& operator[](INT_PTR nIndex) const { return m_v[(size_t)nIndex]; }
    TYPE& operator[](INT_PTR nIndex) { return m_v[(size_t)nIndex]; }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        // A negative index is ignored. An index past the end stretches the array: writing index 7
        // of a 3-element array makes its size 8, with elements 3 to 6 left at their default value.
        if (nIndex < 0)
            return;
        if ((size_t)nIndex >= m_v.size()) {
            TYPE copy(newElement);  // the argument may live inside this array
            SetSize(nIndex + 1);
            m_v[(size_t)nIndex] = std::move(copy);
        } else {
            m_v[(size_t)nIndex] = newElement;
        }
    }
    INT_PTR Add(ARG_TYPE newElement)
    {
        // The old size is the index the new element gets, so it is read before the array grows.
        INT_PTR n = GetSize();
        SetAtGrow(n, newElement);
        return n;
    }
    INT_PTR Append(const CArray& src)
    {
        INT_PTR n = GetSize();
        // Copied first because src may be this same array, whose elements move when it grows.
        // Appending [1, 2] to itself gives [1, 2, 1, 2] and returns 2, the index of the first
        // element added.
        std::vector<TYPE> copy(src.m_v);
        Reserve(m_v.size() + copy.size());
        m_v.insert(m_v.end(), copy.begin(), copy.end());
        return n;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_v = src.m_v;
    }
    // Inserting beyond the end grows the array first (as SetAtGrow does).
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount <= 0)
            return;
        // Taken before any growth or shifting, since newElement may refer to an element of this
        // array.
        TYPE copy(newElement);
        // Fills the gap with default elements: inserting one element at index 5 of a 2-element
        // array first makes the size 5, then 6.
        if ((size_t)nIndex >= m_v.size())
            SetSize(nIndex);
        Reserve(m_v.size() + (size_t)nCount);
        m_v.insert(m_v.begin() + nIndex, (size_t)nCount, copy);
    }
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray)
    {
        if (!pNewArray || nStartIndex < 0)
            return;
        // The copy lets an array be inserted into itself.
        std::vector<TYPE> copy(pNewArray->m_v);
        if ((size_t)nStartIndex >= m_v.size())
            SetSize(nStartIndex);
        m_v.insert(m_v.begin() + nStartIndex, copy.begin(), copy.end());
    }
    // Out-of-range parts are ignored.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount <= 0 || (size_t)nIndex >= m_v.size())
            return;
        // Both terms are non-negative here, so the unsigned sum cannot wrap before it is clipped.
        // With 5 elements, RemoveAt(3, 10) gets end 13, clipped to 5, and removes elements 3 and
        // 4.
        size_t end = (size_t)nIndex + (size_t)nCount;
        if (end > m_v.size())
            end = m_v.size();
        m_v.erase(m_v.begin() + nIndex, m_v.begin() + (ptrdiff_t)end);
    }

    void Serialize(CArchive& ar) override;

    // Range-for support for code written in this project.
    TYPE* begin() { return m_v.data(); }
    TYPE* end() { return m_v.data() + m_v.size(); }
    const TYPE* begin() const { return m_v.data(); }
    const TYPE* end() const { return m_v.data() + m_v.size(); }

protected:
    // Makes room for n elements in total, with spare slots so that repeated Add calls do not
    // reallocate each time. The automatic step is an eighth of the size, held between 4 and 1024:
    // a full array of 100 elements grows by 12 to 112, one of 8 elements by 4, and one of 100000
    // by 1024.
    void Reserve(size_t n)
    {
        if (n <= m_v.capacity())
            return;
        size_t grow = (size_t)m_nGrowBy;
        if (m_nGrowBy <= 0) {
            grow = m_v.size() / 8;
            grow = grow < 4 ? 4 : (grow > 1024 ? 1024 : grow);
        }
        size_t want = m_v.size() + grow;
        // A request beyond the usual step is reserved exactly as asked, without extra slots.
        m_v.reserve(n > want ? n : want);
    }

    std::vector<TYPE> m_v;
    // Slots added at each growth; 0 or less selects the automatic step.
    INT_PTR m_nGrowBy = 0;
};

// Holds bare pointers and does not own what they point to: removing elements or destroying the
// array deletes no pointee.
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
    NX_POINTER_CONTAINER_SERIALIZE
};
class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_DYNAMIC(CObArray)
    NX_POINTER_CONTAINER_SERIALIZE
};
// Plain values, so the inherited Serialize works: a count followed by the raw bytes of the
// elements.
class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
};
class CWordArray : public CArray<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
};
class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
};
// Unlike CDWordArray, this array cannot be archived: its Serialize throws as those of the pointer
// arrays do.
class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
    NX_POINTER_CONTAINER_SERIALIZE
};
class CStringArray : public CArray<CString, LPCTSTR> {
    DECLARE_SERIAL(CStringArray)
public:
    INT_PTR Add(LPCTSTR s) { return CArray<CString, LPCTSTR>::Add(s); }
    // Passing an element of this same array works, because SetAtGrow builds its own CString from
    // the pointer before the array grows.
    INT_PTR Add(const CString& s) { return CArray<CString, LPCTSTR>::Add((LPCTSTR)s); }
};

// ---------------------------------------------------------------- CMap
// A chained hash table: 17 buckets unless InitHashTable says otherwise; new entries go to the
// front of their bucket; iteration runs bucket by bucket from the first.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext;
        // The bucket index, already reduced by the table size, not the full hash. GetNextAssoc
        // relies on it to find the next bucket.
        UINT nHashValue;
        KEY key;
        VALUE value;
    };

public:
    // CTypedPtrMap reads these names to declare its parameters and temporaries with the base map's
    // own types.
    typedef KEY BASE_KEY;
    typedef ARG_KEY BASE_ARG_KEY;
    typedef VALUE BASE_VALUE;
    typedef ARG_VALUE BASE_ARG_VALUE;

    explicit CMap(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    // Frees the entries, but not objects that pointer values refer to.
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        UINT nHash;
        CAssoc* a = GetAssocAt(key, nHash);
        // On a miss rValue keeps what the caller had in it.
        if (!a)
            return FALSE;
        rValue = a->value;
        return TRUE;
    }
    // Adds an entry with an empty (zero) value when the key is new.
    VALUE& operator[](ARG_KEY key)
    {
        // Even a plain read through this operator adds a missing key; use Lookup to test for one.
        // The returned reference survives later insertions, since entries are separate nodes that
        // do not move, and ends when its entry is removed.
        UINT nHash;
        CAssoc* a = GetAssocAt(key, nHash);
        if (a)
            return a->value;
        // The table is built on the first insertion. The size does not change here, so the nHash
        // worked out above still fits.
        if (m_pHashTable.empty())
            InitHashTable(m_nHashTableSize);
        // The current bucket head becomes the new entry's successor, which puts the new entry in
        // front.
        a = new CAssoc{m_pHashTable[nHash], nHash, KEY(key), VALUE()};
        m_pHashTable[nHash] = a;
        ++m_nCount;
        return a->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_pHashTable.empty())
            return FALSE;
        UINT nHash = HashKey<ARG_KEY>(key) % m_nHashTableSize;
        // pp addresses the link that leads to the current entry, either the bucket head or the
        // previous entry's pNext, so unlinking is the same for both.
        CAssoc** pp = &m_pHashTable[nHash];
        for (CAssoc* a = *pp; a; pp = &a->pNext, a = *pp) {
            if (CompareElements(&a->key, &key)) {
                *pp = a->pNext;
                delete a;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        // Taken by reference so that the bucket slot itself moves along the chain and ends as
        // null.
        for (CAssoc*& head : m_pHashTable) {
            while (head) {
                CAssoc* n = head->pNext;
                delete head;
                head = n;
            }
        }
        // Drops the buckets but keeps m_nHashTableSize, so the next insertion rebuilds a table of
        // the same size.
        m_pHashTable.clear();
        m_nCount = 0;
    }

    POSITION GetStartPosition() const { return m_nCount == 0 ? NULL : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        CAssoc* a = (CAssoc*)rNextPosition;
        // First call of a walk: take the head of the first bucket that is not empty.
        if (a == (CAssoc*)BEFORE_START_POSITION) {
            a = NULL;
            for (UINT b = 0; b < m_pHashTable.size() && !a; b++)
                a = m_pHashTable[b];
        }
        if (!a) {  // misuse: nothing left
            rNextPosition = NULL;
            rKey = KEY();
            rValue = VALUE();
            return;
        }
        // The successor is found before returning, so the caller may remove the entry just handed
        // out. Removing the one rNextPosition now refers to would leave a dangling position.
        CAssoc* n = a->pNext;
        if (!n) {
            // At the end of a chain the search goes on in the bucket after this one: from the last
            // entry in bucket 3, with buckets 4 to 8 empty, it reaches the head of bucket 9. If
            // none follows, the position becomes NULL and the walk ends.
            for (UINT b = a->nHashValue + 1; b < m_pHashTable.size() && !n; b++)
                n = m_pHashTable[b];
        }
        rNextPosition = (POSITION)n;
        rKey = a->key;
        rValue = a->value;
    }

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the bucket count; only while the map is empty.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
    {
        // Entries sit in buckets chosen with the old size and store that index, so the size cannot
        // change under them. A size of 0 is refused because it is used as a divisor.
        if (m_nCount != 0 || hashSize == 0)
            return;
        m_pHashTable.clear();
        m_nHashTableSize = hashSize;
        // Without this the table stays empty until operator[] inserts the first key.
        if (bAllocNow)
            m_pHashTable.assign(hashSize, nullptr);
    }

    void Serialize(CArchive& ar) override;

protected:
    CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const
    {
        // Set even when there is no table yet, because operator[] uses it to place a new entry.
        nHash = HashKey<ARG_KEY>(key) % m_nHashTableSize;
        if (m_pHashTable.empty())
            return NULL;
        for (CAssoc* a = m_pHashTable[nHash]; a; a = a->pNext)
            if (CompareElements(&a->key, &key))
                return a;
        return NULL;
    }

    // One chain head per bucket; empty, not merely full of nulls, until the first insertion or
    // InitHashTable.
    std::vector<CAssoc*> m_pHashTable;
    UINT m_nHashTableSize = 17;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;
};

// Lets a map with CString keys be searched by a plain string pointer. The generic template needs
// two pointers to the same type; this overload compares the text.
inline BOOL CompareElements(const CString* a, LPCTSTR const* b) { return *a == *b; }
inline BOOL CompareElements(const CString* a, const CString* b) { return *a == *b; }

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
    NX_POINTER_CONTAINER_SERIALIZE
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
    DECLARE_DYNAMIC(CMapPtrToWord)
    NX_POINTER_CONTAINER_SERIALIZE
public:
    explicit CMapPtrToWord(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
    NX_POINTER_CONTAINER_SERIALIZE
public:
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
    DECLARE_DYNAMIC(CMapWordToOb)
    NX_POINTER_CONTAINER_SERIALIZE
public:
    explicit CMapWordToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
// Callers pass a plain string pointer, but each entry keeps the key as its own CString, so the
// caller's buffer need not outlive the call.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
    NX_POINTER_CONTAINER_SERIALIZE
public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
    DECLARE_DYNAMIC(CMapStringToOb)
    NX_POINTER_CONTAINER_SERIALIZE
public:
    explicit CMapStringToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
// Both key and value are strings, so this map keeps the working Serialize of CMap, unlike the maps
// that hold pointers.
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
    DECLARE_DYNAMIC(CMapStringToString)
public:
    explicit CMapStringToString(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

// ---------------------------------------------------------------- CList
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
protected:
    struct CNode {
        // NULL in the last node, as pPrev is in the first.
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The list must not be empty for this or GetTail: the node pointer is used unchecked.
    TYPE& GetHead() { return m_pNodeHead->data; }
    const TYPE& GetHead() const { return m_pNodeHead->data; }
    TYPE& GetTail() { return m_pNodeTail->data; }
    const TYPE& GetTail() const { return m_pNodeTail->data; }

    TYPE RemoveHead()
    {
        CNode* n = m_pNodeHead;
        // The value is copied out before RemoveAt deletes the node that holds it. The list must
        // not be empty.
        TYPE v = n->data;
        RemoveAt((POSITION)n);
        return v;
    }
    TYPE RemoveTail()
    {
        CNode* n = m_pNodeTail;
        TYPE v = n->data;
        RemoveAt((POSITION)n);
        return v;
    }
    POSITION AddHead(ARG_TYPE newElement) { return InsertNode(NULL, m_pNodeHead, newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return InsertNode(m_pNodeTail, NULL, newElement); }
    void AddHead(CList* pNewList)
    {
        // Walks the source backwards so that its order survives: adding [1, 2] in front of [3]
        // gives [1, 2, 3]. The source is left unchanged and must be a different list, since the
        // walk would otherwise meet the nodes being added.
        for (POSITION p = pNewList->GetTailPosition(); p;)
            AddHead(pNewList->GetPrev(p));
    }
    void AddTail(CList* pNewList)
    {
        for (POSITION p = pNewList->GetHeadPosition(); p;)
            AddTail(pNewList->GetNext(p));
    }
    void RemoveAll()
    {
        for (CNode* n = m_pNodeHead; n;) {
            // Read before the node is deleted.
            CNode* next = n->pNext;
            delete n;
            n = next;
        }
        m_pNodeHead = m_pNodeTail = NULL;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
    POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
    TYPE& GetNext(POSITION& rPosition)
    {
        // Returns the element at the position and moves the position on, to NULL after the last
        // one. The position must not be NULL on entry. As it has already moved, the caller may
        // remove the node just returned if it saved the old position.
        CNode* n = (CNode*)rPosition;
        rPosition = (POSITION)n->pNext;
        return n->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* n = (CNode*)rPosition;
        rPosition = (POSITION)n->pNext;
        return n->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* n = (CNode*)rPosition;
        rPosition = (POSITION)n->pPrev;
        return n->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* n = (CNode*)rPosition;
        rPosition = (POSITION)n->pPrev;
        return n->data;
    }
    TYPE& GetAt(POSITION position) { return ((CNode*)position)->data; }
    const TYPE& GetAt(POSITION position) const { return ((CNode*)position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { ((CNode*)pos)->data = newElement; }
    void RemoveAt(POSITION position)
    {
        CNode* n = (CNode*)position;
        // NULL is ignored. Otherwise both neighbours are linked past the node; where a neighbour
        // is missing, the list's head or tail pointer is changed instead.
        if (!n)
            return;
        (n->pPrev ? n->pPrev->pNext : m_pNodeHead) = n->pNext;
        (n->pNext ? n->pNext->pPrev : m_pNodeTail) = n->pPrev;
        delete n;
        --m_nCount;
    }
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        // With no position the element goes to the front here, and to the back in InsertAfter.
        if (!position)
            return AddHead(newElement);
        CNode* at = (CNode*)position;
        return InsertNode(at->pPrev, at, newElement);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        if (!position)
            return AddTail(newElement);
        CNode* at = (CNode*)position;
        return InsertNode(at, at->pNext, newElement);
    }
    // Searches from the head, or after startAfter; NULL when not found.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = NULL) const
    {
        CNode* n = startAfter ? ((CNode*)startAfter)->pNext : m_pNodeHead;
        for (; n; n = n->pNext) {
            // Converts the argument to the stored type so that CompareElements gets two pointers
            // of one type; a CStringList searched with a plain string pointer thus compares text.
            TYPE v(searchValue);
            if (CompareElements(&n->data, &v))
                return (POSITION)n;
        }
        return NULL;
    }
    POSITION FindIndex(INT_PTR nIndex) const
    {
        // An index outside the list gives NULL. A valid one is reached by stepping from the head,
        // so the cost rises with the index.
        if (nIndex < 0 || nIndex >= m_nCount)
            return NULL;
        CNode* n = m_pNodeHead;
        while (nIndex--)
            n = n->pNext;
        return (POSITION)n;
    }

    void Serialize(CArchive& ar) override;

protected:
    POSITION InsertNode(CNode* prev, CNode* next, ARG_TYPE value)
    {
        // A null neighbour means the node becomes the head or the tail. In an empty list both are
        // null, so it becomes both at once.
        CNode* n = new CNode{next, prev, TYPE(value)};
        (prev ? prev->pNext : m_pNodeHead) = n;
        (next ? next->pPrev : m_pNodeTail) = n;
        ++m_nCount;
        return (POSITION)n;
    }

    CNode* m_pNodeHead = NULL;
    CNode* m_pNodeTail = NULL;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;
};

class CObList : public CList<CObject*, CObject*> {
    DECLARE_DYNAMIC(CObList)
    NX_POINTER_CONTAINER_SERIALIZE
public:
    explicit CObList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};
class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
    NX_POINTER_CONTAINER_SERIALIZE
public:
    explicit CPtrList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};
// Holds its strings by value, so it keeps the Serialize of CList, unlike the two pointer lists.
class CStringList : public CList<CString, LPCTSTR> {
    DECLARE_DYNAMIC(CStringList)
public:
    explicit CStringList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};

// ---------------------------------------------------------------- serialisation
template <class TYPE> void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    static_assert(std::is_trivially_copyable_v<TYPE>, "give SerializeElements for this type");
    // Covers the empty array, whose GetData gives NULL.
    if (nCount <= 0)
        return;
    if (ar.IsStoring())
        ar.Write(pElements, (UINT)(nCount * (INT_PTR)sizeof(TYPE)));
    else
        ar.ReadExact(pElements, (UINT)(nCount * (INT_PTR)sizeof(TYPE)));
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD)m_v.size());
        SerializeElements<TYPE>(ar, GetData(), GetSize());
    } else {
        DWORD n = ar.ReadCount();
        // Loading replaces the old contents, whereas maps and lists add to theirs.
        SetSize(0);
        // Grow in steps so a damaged count cannot ask for a huge block before the data runs out.
        const DWORD step = 4096;
        for (DWORD done = 0; done < n;) {
            DWORD k = n - done < step ? n - done : step;
            // For 10000 elements the size goes 4096, 8192, 10000. The data pointer is fetched
            // again after each step because growing may move the block.
            SetSize((INT_PTR)done + k);
            SerializeElements<TYPE>(ar, GetData() + done, k);
            done += k;
        }
    }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD)m_nCount);
        // Entries are written in bucket order, not in the order they were added.
        for (POSITION p = GetStartPosition(); p;) {
            KEY k;
            VALUE v;
            GetNextAssoc(p, k, v);
            SerializeElements<KEY>(ar, &k, 1);
            SerializeElements<VALUE>(ar, &v, 1);
        }
    } else {
        DWORD n = ar.ReadCount();
        while (n--) {
            KEY k;
            VALUE v;
            SerializeElements<KEY>(ar, &k, 1);
            SerializeElements<VALUE>(ar, &v, 1);
            // Entries already in the map stay; a loaded key that is already present overwrites its
            // value.
            SetAt(k, v);
        }
    }
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD)m_nCount);
        for (CNode* n = m_pNodeHead; n; n = n->pNext)
            SerializeElements<TYPE>(ar, &n->data, 1);
    } else {
        DWORD n = ar.ReadCount();
        while (n--) {
            TYPE v{};
            SerializeElements<TYPE>(ar, &v, 1);
            // Appending keeps the saved order, after any elements the list already holds.
            AddTail(v);
        }
    }
}

// ---------------------------------------------------------------- typed pointer wrappers
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
public:
    TYPE GetAt(INT_PTR nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
    // Reinterprets the stored pointer in place so that it can be assigned through. No address
    // adjustment takes place, so over CObArray the CObject base must lie at the very start of the
    // pointed-to class.
    TYPE& ElementAt(INT_PTR nIndex) { return (TYPE&)BASE_CLASS::ElementAt(nIndex); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1) { BASE_CLASS::InsertAt(nIndex, newElement, nCount); }
    TYPE operator[](INT_PTR nIndex) const { return (TYPE)BASE_CLASS::operator[](nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return (TYPE&)BASE_CLASS::operator[](nIndex); }
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
    explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
    // As in CTypedPtrArray, the non-const forms reinterpret the stored pointer itself, while the
    // const forms return a converted copy.
    TYPE& GetHead() { return (TYPE&)BASE_CLASS::GetHead(); }
    TYPE GetHead() const { return (TYPE)BASE_CLASS::GetHead(); }
    TYPE& GetTail() { return (TYPE&)BASE_CLASS::GetTail(); }
    TYPE GetTail() const { return (TYPE)BASE_CLASS::GetTail(); }
    TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
    TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }
    TYPE& GetNext(POSITION& rPosition) { return (TYPE&)BASE_CLASS::GetNext(rPosition); }
    TYPE GetNext(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetNext(rPosition); }
    TYPE& GetPrev(POSITION& rPosition) { return (TYPE&)BASE_CLASS::GetPrev(rPosition); }
    TYPE GetPrev(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetPrev(rPosition); }
    TYPE& GetAt(POSITION position) { return (TYPE&)BASE_CLASS::GetAt(position); }
    TYPE GetAt(POSITION position) const { return (TYPE)BASE_CLASS::GetAt(position); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    POSITION InsertBefore(POSITION position, TYPE newElement) { return BASE_CLASS::InsertBefore(position, newElement); }
    POSITION InsertAfter(POSITION position, TYPE newElement) { return BASE_CLASS::InsertAfter(position, newElement); }
};

template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
public:
    explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}
    BOOL Lookup(typename BASE_CLASS::BASE_ARG_KEY key, VALUE& rValue) const
    {
        // The base map fills a variable of its own value type, which is then cast; on a miss
        // rValue is left alone.
        typename BASE_CLASS::BASE_VALUE v;
        if (!BASE_CLASS::Lookup(key, v))
            return FALSE;
        rValue = (VALUE)v;
        return TRUE;
    }
    // A new key gets a null pointer, which the caller can assign through the returned reference.
    VALUE& operator[](typename BASE_CLASS::BASE_ARG_KEY key) { return (VALUE&)BASE_CLASS::operator[](key); }
    void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
    BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
    void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const
    {
        // Temporaries of the base types are needed because the base method fills its arguments by
        // reference, and a reference to KEY or VALUE would not match.
        typename BASE_CLASS::BASE_KEY k;
        typename BASE_CLASS::BASE_VALUE v;
        BASE_CLASS::GetNextAssoc(rPosition, k, v);
        rKey = (KEY)k;
        rValue = (VALUE)v;
    }
};
