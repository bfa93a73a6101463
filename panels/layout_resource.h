// The panel layout resource and the things every panel shares: the layout (RCDATA 768),
// the sprite sheet (bitmap 768) and the four panel fonts. The panel manager owns the one
// set; panel windows ask it for their size and their controls.
#pragma once
#include "panels/layout_format.h"
#include "platform/afx.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// One control record copied out of the resource: the header words and up to 14 kind words;
// words the record does not carry read as 0.
struct ControlRecord {
    int32_t length = 0;                                 // bytes after the length word
    int32_t words[panel_layout::kMaxRecordWords] = {};  // kind, flags, id, x, y, w, h, kind words
    int32_t Kind() const { return words[0]; }
    int32_t Flags() const { return words[1]; }
    int32_t Id() const { return words[2]; }
    int32_t X() const { return words[3]; }
    int32_t Y() const { return words[4]; }
    int32_t Width() const { return words[5]; }
    int32_t Height() const { return words[6]; }
    int32_t KindWord(int i) const { return words[panel_layout::kRecordHeaderWords + i]; }
    int KindWordsCarried() const { return length / 4 - panel_layout::kRecordHeaderWords; }
};

// Lookups over the bytes of a layout resource. Every size and count is checked against the
// bytes given: a chunk, entry or record that would reach past its container ends the walk.
namespace panel_layout {
// The data of the first entry with `id` in the first chunk tagged `tag`; false when absent.
bool FindEntry(const uint8_t* data, size_t size, uint32_t tag, int32_t id, const uint8_t*& entry,
               size_t& entrySize);
bool FindPanelSize(const uint8_t* data, size_t size, int32_t layoutId, int& width, int& height);
// The records of a control set in order; false when the set is absent. A record whose length
// is not a multiple of 4, is under the header's 28 bytes, over 84 bytes or past the set's end
// ends the set.
bool ReadControlSet(const uint8_t* data, size_t size, int32_t setId, std::vector<ControlRecord>& records);
}  // namespace panel_layout

class PanelResourceSet : public CObject {
public:
    PanelResourceSet() = default;
    ~PanelResourceSet() override;
    void SetResourceId(int id) { m_resourceId = id; }
    // Finds the layout in the current resource module (a localised bundle may replace it),
    // loads the bitmap and makes the fonts; 1 on success.
    int Load();
    // (Re)loads the sprite sheet in the current system colours.
    int LoadBitmap();
    // Uses these bytes as the layout (tests, fuzzing); they must outlive the set.
    void SetLayoutData(const uint8_t* data, size_t size)
    {
        m_data = data;
        m_size = size;
    }

    bool FindLayout(int layoutId, int& width, int& height) const;
    bool FindControlSet(int setId, std::vector<ControlRecord>& records) const;

    CBitmap* GetBitmap() { return &m_bitmap; }
    CFont* GetNormalFont() { return &m_normalFont; }
    CFont* GetAltFont() { return &m_altFont; }
    CFont* GetBoldFont() { return &m_boldFont; }
    CFont* GetEditFont() { return &m_editFont; }

private:
    void DeleteAll();
    int m_resourceId = 0;
    CBitmap m_bitmap;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    CFont m_normalFont, m_altFont, m_boldFont, m_editFont;
};

// True when resource string 39447 (the language of the resources) reads "Russian": the
// panels then use the alternative font for their texts.
bool PanelsUseAlternativeFont();
