// Big-endian catalogue records and the star description files.
//
// Every catalogue record is stored big-endian and turned into native order in place
// by a list of field sizes: an entry of 2, 4 or 8 is a field of that many bytes that
// is byte-reversed (8-byte fields are doubles), any other entry covers |entry| bytes
// left as they are (bytes, texts, packed designations, gaps).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>


// Star records of the star files: 42 bytes (bright stars), 32 (Hipparcos and HD
// files) and 26 (Tycho file); each shorter form is a prefix of the 42-byte one.
void ConvertStarRecord42(void* record);
void ConvertStarRecord32(void* record);
void ConvertStarRecord26(void* record);

// Deep-sky description records, one layout per object class.
void ConvertOpenCluster(void* record);
void ConvertGlobularCluster(void* record);
void ConvertGalaxy(void* record);
void ConvertPlanetaryNebula(void* record);
void ConvertBrightNebula(void* record);
void ConvertDarkNebula(void* record);
void ConvertRadioSource(void* record);
void ConvertQuasar(void* record);
void ConvertXRaySource(void* record);

// Sizes of the star description files.
constexpr int kStarDescBaseSize = 46;       // one record of st_desc.bas
constexpr int kStarDescRecordSize = 122;    // base and extension together
constexpr int kStarDescExtensionBits = 12;  // fields of an st_desc.add entry
constexpr int kMultipleStarComponentSize = 25;
constexpr int kMultipleStarMaxComponents = 4;
constexpr int kMultipleStarBlockSize = kMultipleStarComponentSize * kMultipleStarMaxComponents;

// Offset and size of extension field i (0..11) in the 122-byte record.
int StarDescExtensionSize(int bit);

// Converts a 122-byte description record from big-endian (base by its layout flag,
// then the extension) and the components of a multiple-star block.
void ConvertStarDescription(uint8_t* record);
void ConvertMultipleStarComponent(uint8_t* component);

// The 122-byte template of fields a star's entries do not supply, in native order.
void StarDescTemplate(uint8_t out[kStarDescRecordSize]);

// Reads the star descriptions: st_desc.bas, st_desc.add, st_desc.dms in one folder.
class T_StarDescReader {
public:
    // folder: the prefix the three file names are appended to ("CATALOGS\" resolved).
    explicit T_StarDescReader(const char* folder);

    // The converted record of star number r, or null (r out of range, file missing,
    // short read or a broken extension entry). The last record is kept.
    const uint8_t* ReadRecord(int32_t r);
    const uint8_t* ReadFirst();
    const uint8_t* ReadNext();
    // The converted block of multiple star k (1-based), or null.
    const uint8_t* ReadMultipleStarBlock(int32_t k);
    // Components in the block buffer (after a successful ReadMultipleStarBlock).
    int MultipleStarComponents() const { return m_blockComponents; }
    // Writes the catalogue number (bit 1 Hipparcos, 2 Tycho, 4 BSC, 8 FK5, 16 HD) of the
    // record in the buffer; answers the bit when the record's flags have it.
    int FormatCatalogueNumber(char* text, size_t size, int bit) const;

    int32_t RecordCount() const { return m_count; }
    int32_t BlockCount() const { return m_blockCount; }
    int FileReads() const { return m_fileReads; }

private:
    const uint8_t* Load(int32_t r);

    std::string m_baseName, m_addName, m_dmsName;
    int32_t m_count = 0;
    int32_t m_current = -1;
    uint8_t m_record[kStarDescRecordSize] = {};
    int32_t m_blockCount = 0;
    int32_t m_currentBlock = -1;
    int m_blockComponents = 0;
    uint8_t m_block[kMultipleStarBlockSize] = {};
    int m_fileReads = 0;
};
