// What the Sky Diary's Events page shows for one event: the date line, up to eight
// computed lines, the picture and description block of its kind, and the place and
// time the Apply button moves the sky to. Computed here, without windows, so the page
// only moves the texts into its controls.
#pragma once
#include "ephemeris/kosmil32.h"
#include "events/skydiary/diaryevents.h"
#include "events/skydiary/diarypicture.h"
#include <functional>
#include <string>

// Where Apply moves the view: object type 6 (a body by BodyIndex) or -1 (none), the
// object index or -1, a direction (radians, equator of date) and an ephemeris time.
struct DiaryApplyTarget {
    int type = -1;
    int index = -1;
    double rightAscension = 0;
    double declination = 0;
    int32_t jd = 0;
    double fraction = 0;
};

// The observer and the files the details read.
struct DiaryDetailContext {
    double longitude = 0;  // radians, east positive
    double latitude = 0;
    double altitude = 0;
    double observer[3] = {};  // the place in the Earth's frame (equator of the library)
    std::function<double(int32_t, double)> utcOffsetHours = [](int32_t, double) { return 0.0; };
    std::string meteorPath;
    bool monthFirst = false;  // the date line puts the month before the day
    // The constellation 0-87 holding a direction (radians), -1 when none; and its name.
    std::function<int(double, double)> constellationAt = [](double, double) { return -1; };
    std::function<std::string(int)> constellationName = [](int) { return std::string(); };
    DiaryObjectLookup objectInfo;  // stars and deep-sky objects of close approaches
};

struct DiaryEventDetails {
    std::string caption;     // the list line without its day
    std::string texts[10];   // 0 the date line, 1-8 the detail lines, 9 the description
    std::string picture;     // under "Media:SkyDiary:"
    int block = 0;           // the SkyDiary.txt block; 0 none
    DiaryApplyTarget target;
    double utcOffset = 0;    // days, at the event
    // The Moon the picture shows (a close approach's), at the phase the lines state;
    // none (lit below 0) for the other pictures.
    DiaryMoonPhase moon;
    // The planet (BodyIndex) the picture shows (an opposition's); -1 for the other pictures.
    int planet = -1;
};

// Everything but the description, which ReadDiaryText appends.
void ComposeEventDetails(const SkyDiaryEvent& event, const DiaryDetailContext& context, DiaryEventDetails& out);

// The nine text lines of a block of the description file, each followed by a blank;
// empty when the file or the block is missing. The search stops at a block number of
// 0 or less and at the end of the file.
std::string ReadDiaryText(const char* path, int block);

// The visibility query of one object on one date at the observer's place.
VisibilityRequest MakeVisibilityRequest(int16_t objectClass, int16_t number, const CalendarParts& date,
                                        double longitude, double latitude, double rightAscension,
                                        double declination);
