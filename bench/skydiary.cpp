// The Sky Diary's month: every search of the month's builder with the built list of
// close-approach objects (CATALOGS/stars.ctl: the bright stars and Messier objects near
// the ecliptic), their places read from the built catalogues. The diary builds a month
// while the user waits, with its progress shown: a few seconds at most.
#include "build_folder.h"
#include "events/skydiary/monthbuilder.h"
#include "sky/deepsky_file.h"
#include "sky/stars_file.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// J2000 places (radians) of the stars and deep-sky objects by their layer ids.
struct Places {
    std::map<int32_t, std::pair<double, double>> stars, deepSky;
    Places()
    {
        const std::string catalogs = BuildFolder() + "/CATALOGS/";
        const std::string s = ReadWhole(catalogs + "ST_RAM_3.DAT");
        std::vector<StarRecord> records;
        StarZoneEntry index[kStarZoneCount];
        std::string why;
        SalvageStarFile(reinterpret_cast<const uint8_t*>(s.data()), s.size(), kStarRecordSize, records, index, &why);
        for (const StarRecord& r : records)
            stars[r.number] = {std::atan2(double(r.dir[1]), double(r.dir[0])), std::asin(r.dir[2] / 32767.0)};
        const std::string d = ReadWhole(catalogs + "non_st_float.sph");
        for (size_t at = kDeepSkyIndexSize; at + kDeepSkyRecordSize <= d.size(); at += kDeepSkyRecordSize) {
            DeepSkyRecord r;
            DecodeDeepSkyRecord(reinterpret_cast<const uint8_t*>(d.data()) + at, r);
            deepSky[int32_t(uint32_t(r.subtype) << 16 | uint16_t(r.number))] = {std::atan2(r.dir[1], r.dir[0]),
                                                                                std::asin(r.dir[2])};
        }
    }
};

void BM_SkyDiaryMonth(benchmark::State& state)
{
    const std::string list = BuildFolder() + "/CATALOGS/stars.ctl";
    if (ReadWhole(list).empty()) {
        state.SkipWithError("the data tree has not been built");
        return;
    }
    static const Places places;
    size_t events = 0;
    for (auto _ : state) {
        SkyDiaryMonthBuilder b;
        dj(&b.m_monthStartJd, &b.m_monthStartFraction, 2024, 12, 1, 0, 0, 0.0);
        b.m_latitude = 0.87;
        b.m_longitude = 0.25;
        equator(3, b.m_latitude, b.m_longitude, 0.0, b.m_observerVector);
        b.m_starsPath = list;
        b.m_objectPlace = [](int deep, int32_t id, int32_t, double, double& ra, double& dec, std::string& name,
                             double& magnitude) {
            const auto& table = deep ? places.deepSky : places.stars;
            const auto it = table.find(id);
            if (it == table.end())
                return false;
            ra = it->second.first;
            dec = it->second.second;
            name = std::to_string(id);
            magnitude = 0;
            return true;
        };
        b.Build();
        events = b.m_events.size();
    }
    state.counters["events"] = double(events);
}
BENCHMARK(BM_SkyDiaryMonth)->Unit(benchmark::kMillisecond);

}  // namespace
