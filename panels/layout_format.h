// The byte layout of the panel layout resource (RCDATA 768), shared by its reader and by
// the build-time generator that writes it from panels/layout768.txt.
//
// Little-endian 32-bit words throughout. The resource is a list of chunks
//   { u32 size (bytes after this word), u32 tag "PLAY" | "CSET", entries..., u32 0 }
// ended by a u32 0. An entry is { u32 size (bytes after this word), u32 id, data... }.
// "PLAY" data: i32 width, i32 height. "CSET" data: control records ended by a u32 0.
// A control record is { u32 length (bytes after this word), i32 kind, flags, control id,
// x, y, width, height, kind words... }.
#pragma once
#include <cstdint>

namespace panel_layout {

constexpr uint32_t kTagPanelSizes = 0x59414C50;   // "PLAY"
constexpr uint32_t kTagControlSets = 0x54455343;  // "CSET"
constexpr int kLayoutResourceId = 768;

// Control kinds of a record.
enum ControlKind : int32_t {
    kLabel = 1,
    kDropDown = 2,
    kWell = 3,
    kEdit = 4,
    kStripButton = 5,
    kChoiceButton = 6,
    kNavView = 7,
    kMediaView = 8,
    kTextButton = 9,
    kScrollBar = 10,
    kSprite = 11,
};

constexpr int kRecordHeaderWords = 7;   // kind, flags, id, x, y, width, height
constexpr int kMaxRecordWords = 21;     // the longest record the reader accepts
constexpr int kMaxRecordLength = 4 * kMaxRecordWords;

// The kind words each kind reads; a record carries at least these.
constexpr int KindWordCount(int kind)
{
    switch (kind) {
    case kLabel: return 4;
    case kDropDown: return 1;
    case kEdit: return 3;
    case kStripButton: return 2;
    case kChoiceButton: return 8;
    case kMediaView: return 1;
    case kTextButton: return 1;
    case kSprite: return 2;
    default: return 0;   // well, navigation view, scroll bar
    }
}

// Record flags.
constexpr int32_t kFlagShow = 1;
constexpr int32_t kFlagDisabled = 2;

// Label style word: bits 0-1 alignment, bit 2 bold.
constexpr int32_t kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kStyleBold = 4;
// Edit flags.
constexpr int32_t kEditDigits = 1, kEditReadOnly = 2, kEditDecimal = 4, kEditList = 8;
// A colour word with this bit names a system colour (COLOR_x in the low 16 bits).
constexpr uint32_t kSystemColourFlag = 0x10000000;

}  // namespace panel_layout
