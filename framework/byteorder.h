// Byte order of catalogue files: they store their numbers big-endian. In-place
// swaps, readers of single values at any alignment, a bounds-checked record
// reader and the whole-file loader.
#pragma once
#include "framework/fw.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- in-place swaps
void SwapShort(void* p);
void SwapShorts(void* p, unsigned count);
void SwapLong(void* p);
// Nothing when the count is not positive.
void SwapLongs(void* p, int16_t count);
void SwapDouble(void* p);

// ---------------------------------------------------------------- unchecked readers
// Each reads at any alignment and returns the value in machine order; the
// caller makes sure the bytes are there (RecordReader does so for you).
uint8_t ReadByteAt(const void* p);
int16_t ReadShortBE(const void* p);
int32_t ReadLongBE(const void* p);
int32_t ReadLongNative(const void* p);
float ReadFloatBE(const void* p);
double ReadDoubleBE(const void* p);
void ReadShort3BE(const void* p, int16_t dst[3]);
void ReadLong2BE(const void* p, int32_t dst[2]);
void ReadDouble2BE(const void* p, double dst[2]);

// ---------------------------------------------------------------- unchecked writers
// Each writes the value big-endian at any alignment; the caller makes sure the
// bytes are there.
void WriteShortBE(void* p, int16_t v);
void WriteLongBE(void* p, int32_t v);
void WriteFloatBE(void* p, float v);
void WriteDoubleBE(void* p, double v);

// ---------------------------------------------------------------- records
// Converts a big-endian record in place with a field-size list: one signed
// entry per field in record order; 2, 4 and 8 are reversed (8-byte fields as
// a whole), any other entry covers |entry| bytes left as they are. Refused
// (false, nothing changed) when the list covers more than recordSize bytes.
bool ConvertRecordFields(void* record, size_t recordSize, const int16_t* fieldSizes, int count);
// The record size a field-size list describes (the sum of the magnitudes).
size_t FieldListSize(const int16_t* fieldSizes, int count);

// Bounds-checked cursor over a loaded file image. A read that would pass the
// end of the buffer is refused: it returns false, reads nothing and leaves
// the offset where it was.
class RecordReader {
public:
    RecordReader(const void* data, size_t size) : m_data((const uint8_t*)data), m_size(data ? size : 0) {}

    size_t Size() const { return m_size; }
    size_t Offset() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }
    bool Has(size_t n) const { return n <= m_size - m_pos; }

    bool Seek(size_t offset);
    bool Skip(size_t n);

    bool ReadByte(uint8_t& v);
    bool ReadShortBE(int16_t& v);
    bool ReadUShortBE(uint16_t& v);
    bool ReadLongBE(int32_t& v);
    bool ReadLongNative(int32_t& v);
    bool ReadFloatBE(float& v);
    bool ReadDoubleBE(double& v);
    bool ReadShort3BE(int16_t dst[3]);
    bool ReadLong2BE(int32_t dst[2]);
    bool ReadDouble2BE(double dst[2]);
    bool ReadBytes(void* dst, size_t n);
    // Copies one record of recordSize bytes and converts it with its
    // field-size list (null list: bytes as they are).
    bool ReadRecord(void* dst, size_t recordSize, const int16_t* fieldSizes = nullptr, int count = 0);
    // Record number index of a file made of records of one size, from the
    // start of the buffer; the offset is left after it.
    bool ReadRecordAt(size_t index, void* dst, size_t recordSize, const int16_t* fieldSizes = nullptr,
                      int count = 0);

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// ---------------------------------------------------------------- whole files
// Reads the file the virtual path names (through FW_ResolveMediaPath) into a
// new zero-filled handle; the caller frees it with FW_HandleFree. Shows
// "Catalog\nFile not found" or "Catalog\nFile reading error" and returns null
// on failure; null without a message when memory is short.
FWHandle LoadCatalogFile(const char* virtualPath, long* outSize);
// Reads a whole file by its path without messages: found tells whether it opened; a
// file that opens but cannot be read whole gives an empty vector.
std::vector<uint8_t> ReadWholeFile(const std::string& path, bool& found);
