// The ephemeris table of one solar-system object: one row a day from a starting
// instant, for the centre of the Earth, and the orbit events found in those rows
// (conjunctions, greatest elongations, oppositions, quadratures, the closest approach,
// a comet's perihelia and aphelion).
#pragma once
#include "ephemeris/kosmil32.h"
#include <cstddef>
#include <cstdint>
#include <vector>

struct IntegrationRecord;

#pragma pack(push, 1)
// One day of the table (468 bytes): the body record the ephemeris servers fill, then
// what the table adds.
struct EphemerisRow {
    EphemerisBodyRecord body;   // 0   geocentric position and velocity relative to the Earth (see the servers)
    double moonIlluminated;     // 428 illuminated fraction of the Moon that day
    double tilt;                // 436 degrees; solar-system bodies only, else 0
    double sunGeocentric[3];    // 444 the Sun seen from the Earth (AU)
};
#pragma pack(pop)
static_assert(sizeof(EphemerisRow) == 468);
static_assert(offsetof(EphemerisRow, moonIlluminated) == 428 && offsetof(EphemerisRow, tilt) == 436);
static_assert(offsetof(EphemerisRow, sunGeocentric) == 444);

// An orbit event: days from the table's starting instant and a value whose meaning
// depends on the list. An event without a usable date lies at Julian day 0.
struct OrbitEvent {
    float offset;
    float value;
};
static_assert(sizeof(OrbitEvent) == 8);

// How the rows of the object are obtained.
enum class EphemerisSource : int {
    Comet = 3,        // from a comet's catalogue description
    Asteroid = 4,     // from an asteroid's catalogue description
    Body = 6,         // the Sun, a planet or a moon
    Integrated = 7,   // from an orbit-integration record (a private copy, advanced here)
};

struct EphemerisSubject {
    int32_t objectType = 0;      // 3 comet, 4 asteroid, 6 solar-system body, 7 spacecraft
    int32_t objectIndex = 0;     // body index for type 6
    EphemerisSource source = EphemerisSource::Body;
    // Comets and asteroids: the layer's description record (CometDescription or
    // AsteroidDescription), also under integration (brightness, size, orbit points).
    const void* description = nullptr;
    IntegrationRecord* context = nullptr;  // Integrated: advanced to every row's time
    double observer[3] = {0, 0, 0};        // the document's position value (longitude, latitude, distance)
};

// Told about the computation's progress: the dialog adds list items and repaints.
class EphemerisTableListener {
public:
    virtual ~EphemerisTableListener() = default;
    virtual void RowAdded(int /*index*/) {}
    virtual void EventAdded(int /*group 1..3*/) {}
    // After each row, priming rows included (j from -2 on).
    virtual void Progress(int /*j*/, int /*percent*/) {}
};

class EphemerisTable {
public:
    // Computes `days` rows from the starting instant (ephemeris time) and the events.
    // Everything from a previous computation is replaced.
    void Compute(const EphemerisSubject& subject, int32_t startJD, double startFraction, int days,
                 EphemerisTableListener* listener = nullptr);
    // The row for the instant held in the request. Returns 1.
    int ComputeRow(const EphemerisSubject& subject, EphemerisRow* row);
    // +1 (west of the Sun) or -1 (east) for the row's object.
    static int ElongationSide(const EphemerisRow& row);

    const std::vector<EphemerisRow>& Rows() const { return m_rows; }
    // The events of group 1 to 3; none for another group.
    const std::vector<OrbitEvent>& Events(int group) const
    {
        static const std::vector<OrbitEvent> kNone;
        return group >= 1 && group <= 3 ? m_events[group - 1] : kNone;
    }
    int32_t StartJD() const { return m_startJD; }
    double StartFraction() const { return m_startFraction; }
    void Clear();

    EphemerisRequest m_request{};

private:
    void AddEvent(int group, double offset, double value, EphemerisTableListener* listener);
    void AddCometOrbitPoints(const EphemerisSubject& subject, EphemerisTableListener* listener);
    double UndefinedOrOffset(double offset) const;

    std::vector<EphemerisRow> m_rows;
    std::vector<OrbitEvent> m_events[3];
    int32_t m_startJD = 0;
    double m_startFraction = 0;
    EphemerisBodyRecord m_bodies[46]{};
};
