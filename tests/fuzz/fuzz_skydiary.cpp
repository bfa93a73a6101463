// The Sky Diary's files from outside, five in one input (fuzz_files.h): the meteor
// showers (read, turned into a month's events and into a shower's details), the
// description blocks, the candidates of the constellations of the month, the objects of
// the close approaches and a picture of the night diagram's Moon.
#include "events/skydiary/constellationsofmonth.h"
#include "events/skydiary/diarydetails.h"
#include "events/skydiary/diarypicture.h"
#include "events/skydiary/monthbuilder.h"
#include "fuzz_files.h"

#include <cstdlib>
#include <string>

namespace {

enum { kMeteors, kTexts, kConstellations, kApproachObjects, kMoonPicture, kFileCount };
const char* const kNames[kFileCount] = {"meteor.ctl", "SkyDiary.txt", "constellations.ctl", "stars.ctl",
                                        "Moon0.bmp"};

void MeteorShowers(const std::string& path)
{
    const std::vector<MeteorShowerRecord> showers = ReadMeteorShowers(path.c_str());
    const MeteorShowerRecord* shown = nullptr;
    for (const MeteorShowerRecord& m : showers) {
        if (m.name.size() != 15 || m.parentBody.size() != 26)
            std::abort();
        if (!shown && m.maxMonth >= 1 && m.maxMonth <= 12 && m.maxDay >= 1 && m.maxDay <= 28)
            shown = &m;
    }
    // The month of the first shower with a day in every month, as the diary lists it.
    SkyDiaryMonthBuilder builder;
    builder.m_meteorPath = path;
    builder.m_monthYear = 2024;
    builder.m_month = int16_t(shown ? shown->maxMonth : 1);
    dj(&builder.m_monthStartJd, &builder.m_monthStartFraction, 2024, builder.m_month, 1, 0, 0, 0.0);
    builder.AddMeteorShowers();
    for (const SkyDiaryEvent& e : builder.m_events)
        if (e.m_kind != kMeteorShower || e.m_detail < 1 || e.m_detail > 31)
            std::abort();
    if (!shown || builder.m_events.empty())
        return;
    // Its details, once per input: they ask the ephemerides for the Moon's light.
    DiaryDetailContext context;
    context.latitude = 0.87;
    context.longitude = 0.24;
    equator(3, context.latitude, context.longitude, 0.0, context.observer);
    context.meteorPath = path;
    DiaryEventDetails details;
    ComposeEventDetails(builder.m_events.front(), context, details);
}

void DescriptionBlocks(const std::string& path)
{
    for (int block : {-1, 0, 1, 10, 21, 30, 100, 99999})
        ReadDiaryText(path.c_str(), block);
}

void ConstellationsOfMonth(const std::string& path)
{
    ConstellationsOfMonthRequest q;
    q.path = path;
    q.year = 2024;
    q.month = 12;
    q.place.latitude = 0.87;
    q.place.longitude = 0.24;
    // Names for every number; one point near the pole for a few, so that the visibility
    // test runs, and none for the others (listed without a test).
    q.boundary = [](int k, std::string& name, std::vector<std::pair<double, double>>& vertices) {
        if (k < 0 || k > 87)
            std::abort();
        name = "C" + std::to_string(k);
        if (k % 29 == 0)
            vertices.emplace_back(1.0, 1.48);
        return k != 87;
    };
    q.progress = [](const char* format, int percent) {
        if (percent < 0 || percent > 100)
            std::abort();
        char text[16];
        std::snprintf(text, sizeof text, format, percent);
    };
    FindConstellationsOfMonth(q);
}

void ApproachObjects(const std::string& path)
{
    SkyDiaryMonthBuilder builder;
    builder.m_starsPath = path;
    dj(&builder.m_monthStartJd, &builder.m_monthStartFraction, 2024, 12, 1, 0, 0, 0.0);
    builder.m_objectPlace = [](int isDeepSky, int32_t id, int32_t, double, double&, double&, std::string&, double&) {
        if (id < 0 || (isDeepSky != 0 && isDeepSky != 1))
            std::abort();
        return false;   // no object of a scene: nothing is computed
    };
    builder.m_onProgress = [](int percent) {
        if (percent < 0 || percent > 100)
            std::abort();
    };
    builder.AddCloseApproaches();
}

void MoonPicture(const std::string& path)
{
    DiaryPicture24 picture;
    if (!picture.Read(path.c_str()))
        return;
    uint32_t sum = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            sum += picture.Pixel(x, y);
    (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::vector<uint8_t>> files = nxfuzz::SplitFiles(data, size, kFileCount);
    std::string paths[kFileCount];
    for (int i = 0; i < kFileCount; ++i) {
        paths[i] = nxfuzz::Folder() + kNames[i];
        nxfuzz::WriteFile(paths[i], files[size_t(i)]);
    }
    MeteorShowers(paths[kMeteors]);
    DescriptionBlocks(paths[kTexts]);
    ConstellationsOfMonth(paths[kConstellations]);
    ApproachObjects(paths[kApproachObjects]);
    MoonPicture(paths[kMoonPicture]);
    return 0;
}
