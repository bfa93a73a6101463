/*
 * Looks up panel sizes and control records in a block of bytes, and loads the bitmap and fonts
 * that go with it. The bytes are a run of tagged chunks, each holding entries found by id, and
 * FindPanelSize and ReadControlSet both reach their data through FindEntry. PanelResourceSet keeps
 * a pointer to those bytes, taken from the resource by Load or handed in beforehand, and passes it
 * to these lookups.
 */
#include "panels/layout_resource.h"
#include "document/sysbitmap.h"
#include "framework/skyutil.h"
#include "res/resids.h"
#include <cstring>

using namespace panel_layout;

namespace {

// Puts a little-endian word together byte by byte, so the address need not be aligned; the caller
// makes sure that four bytes are there.
uint32_t Word(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool panel_layout::FindEntry(const uint8_t* data, size_t size, uint32_t tag, int32_t id, const uint8_t*& entry,
                             size_t& entrySize)
{
    if (!data)
        return false;
    size_t pos = 0;
    // The position stays at or below the size, because each length is checked against what is
    // left; the unsigned subtraction therefore cannot wrap.
    while (size - pos >= 4) {
        const uint32_t chunkSize = Word(data + pos);
        if (chunkSize == 0 || chunkSize < 4 || chunkSize > size - pos - 4)
            return false;
        const size_t chunkEnd = pos + 4 + chunkSize;
        if (Word(data + pos + 4) == tag) {
            // The first chunk with the tag decides; a later one is not looked at.
            size_t e = pos + 8;
            while (chunkEnd - e >= 4) {
                const uint32_t es = Word(data + e);
                if (es == 0 || es < 4 || es > chunkEnd - e - 4)
                    return false;
                if (int32_t(Word(data + e + 4)) == id) {
                    entry = data + e + 8;
                    // The entry's length counts its id too: a length of 12 leaves 8 data bytes,
                    // just enough for a width and a height.
                    entrySize = es - 4;
                    return true;
                }
                e += 4 + es;
            }
            return false;
        }
        pos = chunkEnd;
    }
    return false;
}

bool panel_layout::FindPanelSize(const uint8_t* data, size_t size, int32_t layoutId, int& width, int& height)
{
    const uint8_t* e;
    size_t n;
    // On failure the width and height are left as the caller had them.
    if (!FindEntry(data, size, kTagPanelSizes, layoutId, e, n) || n < 8)
        return false;
    width = int32_t(Word(e));
    height = int32_t(Word(e + 4));
    return true;
}

bool panel_layout::ReadControlSet(const uint8_t* data, size_t size, int32_t setId, std::vector<ControlRecord>& records)
{
    records.clear();
    const uint8_t* e;
    size_t n;
    if (!FindEntry(data, size, kTagControlSets, setId, e, n))
        return false;
    size_t r = 0;
    while (n - r >= 4) {
        const uint32_t len = Word(e + r);
        // A bad record ends the walk, yet the records before it are kept and the result is still
        // true.
        if (len == 0 || len % 4 || len < 4 * kRecordHeaderWords || len > uint32_t(kMaxRecordLength) ||
            len > n - r - 4)
            break;
        ControlRecord rec;
        rec.length = int32_t(len);
        for (uint32_t i = 0; i < len / 4; ++i)
            rec.words[i] = int32_t(Word(e + r + 4 + 4 * i));
        records.push_back(rec);
        r += 4 + len;
    }
    return true;
}

PanelResourceSet::~PanelResourceSet() { DeleteAll(); }

void PanelResourceSet::DeleteAll()
{
    m_altFont.DeleteObject();
    m_normalFont.DeleteObject();
    m_editFont.DeleteObject();
    m_boldFont.DeleteObject();
    m_bitmap.DeleteObject();
}

int PanelResourceSet::Load()
{
    // Bytes that are already set, by SetLayoutData or an earlier call, are kept and the resource
    // is not searched.
    if (!m_data) {
        HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(m_resourceId), RT_RCDATA);
        HRSRC res = module ? FindResource(module, MAKEINTRESOURCE(m_resourceId), RT_RCDATA) : nullptr;
        if (res) {
            m_data = static_cast<const uint8_t*>(LockResource(LoadResource(module, res)));
            m_size = m_data ? SizeofResource(module, res) : 0;
        }
    }
    if (!m_data)
        return 0;
    const bool ok = LoadBitmap() && CreateScaledFont(&m_altFont, 70, 60, 100, 0, 0x22, "Arial") &&
                    CreateScaledFont(&m_normalFont, 65, 0, 300, 0, 0x22, "Arial") &&
                    CreateScaledFont(&m_editFont, 65, 0, 300, 0, 0x22, "Arial") &&
                    CreateScaledFont(&m_boldFont, 65, 0, 700, 0, 0x21, "Arial");
    // The chain stops at the first failure, so whatever was made before it is deleted here; the
    // layout bytes stay.
    if (!ok) {
        DeleteAll();
        return 0;
    }
    return 1;
}

int PanelResourceSet::LoadBitmap() { return LoadBitmapWithSysColorsId(&m_bitmap, UINT(m_resourceId)); }

bool PanelResourceSet::FindLayout(int layoutId, int& width, int& height) const
{
    return FindPanelSize(m_data, m_size, layoutId, width, height);
}

bool PanelResourceSet::FindControlSet(int setId, std::vector<ControlRecord>& records) const
{
    return ReadControlSet(m_data, m_size, setId, records);
}

bool PanelsUseAlternativeFont()
{
    CString language;
    return language.LoadString(IDS_LANGUAGE) && language == "Russian";
}
