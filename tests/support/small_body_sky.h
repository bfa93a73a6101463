// The small-body layer tests' shared setting-up: a comet catalogue of one comet, the
// search space the labels are placed in, and the comets shown in one display mode.
#pragma once
#include "framework/displaysettings.h"
#include "framework/searchspace.h"
#include "sky/smallbody_file.h"
#include "tests/sky/label_crowd_fixture.h"

#include <cstdint>
#include <cstring>

namespace label_crowd {

// The comet catalogue in the test's folder: the one comet "C/2004 X6" of the element
// record rec and the description d (its name set here).
inline void WriteCometCatalogue(const SmallBodyElementRecord& rec, CometDescription d)
{
    uint8_t bytes[kCometDescriptionSize];
    EncodeSmallBodyRecord(rec, bytes);
    Write("COM_SPH.DAT", bytes, kSmallBodyRecordSize);
    CometNameEntry entry{};
    std::strcpy(entry.name, "C/2004 X6");
    EncodeCometNameEntry(entry, bytes);
    Write("FCOMNAM.IDX", bytes, kCometNameEntrySize);
    char designation[kCometDesignationSize] = "C/2004 X6";
    Write("COM_DIDX.DAT", reinterpret_cast<const uint8_t*>(designation), sizeof designation);
    std::strcpy(d.name, "C/2004 X6");
    EncodeCometDescription(d, bytes);
    Write("COM_DESC.DAT", bytes, kCometDescriptionSize);
}

// The search space of the view, its labels kept in labels and measured by measurer.
inline void SetUpLabelSpace(SearchSpace& space, LabelMap& labels, LabelMeasurer& measurer)
{
    SearchSpaceSetup(space, kWidth, kHeight, 100, 75);
    space.labels = &labels;
    space.measurer = &measurer;
}

// Settings that show the comets of the first kind in the display mode, with their names.
inline void ShowComets(DisplaySettings& s, int mode)
{
    std::memset(&s, 0, sizeof s);
    s.m_cometsOn = 1;
    s.m_cometDisplayMode = int16_t(mode);
    s.m_cometLabels = 10;  // names shown
    s.m_cometPerihelionRange[1] = 100.0f;
    s.m_cometPeriodRange[1] = 1000.0f;
    s.m_cometLabelPerihelion = 50.0f;
    s.m_cometKinds[0] = 1;
}

}  // namespace label_crowd
