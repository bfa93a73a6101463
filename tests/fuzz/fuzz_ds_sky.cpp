// The deep-sky windows' outside input: the landmark file DS_Sky.txt, the catalogue table
// CATALOGS.TAB read by both of its readers, and description records of every class
// turned into strip and page texts; everything must stay inside what was read.
#include "objinfo/deepsky/deepskypages.h"
#include "objinfo/deepsky/deepskystrip.h"
#include "objinfo/deepsky/ds_landmarks.h"
#include "sky/deepsky_file.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {
// Builds a record of class R from the front of the input. The buffer starts zeroed and the copy
// stops at kDeepSkyDescMaxSize, so short input leaves a zero tail, longer input is cut, and the
// converter is handed a full-size buffer either way.
template <class R> R RecordFrom(const uint8_t* data, size_t size)
{
    uint8_t buffer[kDeepSkyDescMaxSize] = {};
    std::memcpy(buffer, data, std::min(size, sizeof buffer));
    return DeepSkyRecordFrom<R>(buffer);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Byte 0 picks the path by remainder: 0 reads landmarks, 1 the table alone, 2 the table and
    // then the records. A first byte of 7 gives 7 % 3 = 1.
    const int mode = data[0] % 3;
    const int code = data[1];
    // The payload has no terminating zero, so its length n must go with it to each reader; n is 0
    // for a two-byte input.
    const char* text = reinterpret_cast<const char*>(data + 2);
    const size_t n = size - 2;
    if (mode == 0) {
        const DeepSkyLandmarkSet set = ReadDeepSkyLandmarks(text, n);
        // No range may hold more than kMaxDeepSkyLandmarks entries, however many the text lists;
        // the trap turns an excess into a crash the fuzzer records.
        for (const auto& range : set.range)
            if (range.size() > size_t(kMaxDeepSkyLandmarks))
                __builtin_trap();
        return 0;
    }
    static const char* const kSections[] = {"OCL", "GCL", "GAL", "PLN", "LBN", "LDN", "RS", "QSO"};
    std::string a, b;
    for (const char* s : kSections) {
        // Both readers get the same section and code (0 to 255). Their lines are not compared, as
        // only the reading is under test.
        CatalogueTableLine(text, n, s, code, a);
        CatalogueTableLineBySubstring(text, n, s, code, b);
    }
    if (mode == 1)
        return 0;
    // Records of every class from the input, with a table from the input too.
    DeepSkyStripInput in;
    // The code becomes the top byte of the id: 3 gives 0x03000000. Shifting as unsigned keeps
    // codes from 128 up, which make the id negative, out of signed overflow.
    in.id = int32_t(uint32_t(code) << 24);
    // Captures text and n by reference, so `in` must not outlive this call.
    in.cataloguePrefix = [&](const char* section, int c) {
        std::string line;
        CatalogueTableLine(text, n, section, c, line);
        return line;
    };
    // The same payload bytes serve as record and as table text. The results are dropped: a fault
    // inside a call is what counts.
    OpenClusterStrip(RecordFrom<OpenClusterDescRecord>(data + 2, n), in);
    OpenClusterStructure(RecordFrom<OpenClusterDescRecord>(data + 2, n));
    OpenClusterColour(RecordFrom<OpenClusterDescRecord>(data + 2, n));
    GlobularClusterStrip(RecordFrom<GlobularClusterDescRecord>(data + 2, n), in);
    GlobularClusterColour(RecordFrom<GlobularClusterDescRecord>(data + 2, n));
    GlobularClusterStructure(RecordFrom<GlobularClusterDescRecord>(data + 2, n));
    GalaxyStrip(RecordFrom<GalaxyDescRecord>(data + 2, n), in);
    GalaxyType(RecordFrom<GalaxyDescRecord>(data + 2, n));
    PlanetaryNebulaStrip(RecordFrom<PlanetaryNebulaDescRecord>(data + 2, n), in);
    PlanetaryVisibility(RecordFrom<PlanetaryNebulaDescRecord>(data + 2, n));
    PlanetaryType(RecordFrom<PlanetaryNebulaDescRecord>(data + 2, n));
    BrightNebulaStrip(RecordFrom<BrightNebulaDescRecord>(data + 2, n), in);
    BrightNebulaType(RecordFrom<BrightNebulaDescRecord>(data + 2, n));
    IlluminatingStar(RecordFrom<BrightNebulaDescRecord>(data + 2, n));
    DarkNebulaStrip(RecordFrom<DarkNebulaDescRecord>(data + 2, n), in);
    DarkNebulaType(RecordFrom<DarkNebulaDescRecord>(data + 2, n));
    DarkNebulaPosition(RecordFrom<DarkNebulaDescRecord>(data + 2, n));
    RadioSourceStrip(RecordFrom<RadioSourceDescRecord>(data + 2, n), in);
    RadioSourceType(RecordFrom<RadioSourceDescRecord>(data + 2, n));
    QSOStrip(RecordFrom<QSODescRecord>(data + 2, n), in);
    QSOEmission(RecordFrom<QSODescRecord>(data + 2, n));
    XRaySourceStrip(RecordFrom<XRaySourceDescRecord>(data + 2, n), in);
    XRaySourceType(RecordFrom<XRaySourceDescRecord>(data + 2, n));
    XRaySourcePosition(RecordFrom<XRaySourceDescRecord>(data + 2, n));
    return 0;
}
