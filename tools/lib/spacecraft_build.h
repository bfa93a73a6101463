// The spacecraft catalogue builder: reads the authored mission list
// (data/spacecraft/missions.txt) and lays one heliocentric conic between each two
// events of a mission (the single-revolution transfer between the two places in the
// time between them), splits it at the course corrections between them, ends a mission
// that goes into orbit with an ellipse about its planet, then writes UO_Desc.dat and
// UOO_Desc.dat and checks them.
#pragma once
#include "sky/spacecraft_file.h"
#include <cstdint>
#include <string>
#include <vector>

// An event on the path that is not a place of its own: a course correction, whose place
// is that of the conic joining the events before and after it.
constexpr int kEventOnPath = -2;

struct SpacecraftEvent {
    double jd = 0;          // Julian date, TT
    int body = -1;          // BodyIndex of a planet, -1 for a given place, kEventOnPath
    int asteroid = 0;       // number of the asteroid met (its place is given by PlaceAsteroidEncounters)
    double place[3] = {};   // heliocentric J2000 equatorial place (AU) of a given place
    double closestKm = 0;   // published closest approach, km from the body's centre (0: none given)
    double orbitApocentreKm = 0;  // orbit insertion: the apocentre (km) of the orbit about the planet
};

struct SpacecraftMission {
    int16_t number = 0;
    std::string name;
    std::vector<SpacecraftEvent> events;
    double until = 0;       // Julian date the last segment stays valid to (0: its last event)
};

// Parses the mission list; false with a reason naming the line.
bool ParseSpacecraftMissions(const std::string& text, std::vector<SpacecraftMission>& out, std::string* why);

// The places of the asteroid encounters from the asteroids' elements in the list (the
// small-body list's JSON: fields full_name, epoch_mjd, e, a, i, om, w, ma), moved by
// two-body motion to the encounter's date. False with the reason when an asteroid met
// is not in the list.
bool PlaceAsteroidEncounters(std::vector<SpacecraftMission>& missions, const std::string& asteroidJson,
                             std::string* why);

// The transfer of a body about a centre of gravitational parameter mu from r1 to r2
// in tof days, moving prograde about the third axis (less than one revolution):
// the velocities at both ends. False when there is none (the places are in line
// with the centre, or the time is not positive).
bool SolveTransfer(const double r1[3], const double r2[3], double tof, double mu, double v1[3], double v2[3]);

// Osculating elements of a state about a centre: pericentre distance, e, i, node,
// argument of pericentre (radians) and the mean anomaly at the state (radians; e sinh H
// - H for hyperbolas).
struct ConicElements {
    double q = 0, e = 0, i = 0, node = 0, peri = 0, m = 0;
};
bool ElementsFromState(const double r[3], const double v[3], double mu, ConicElements& out);

struct SpacecraftFiles {
    std::vector<uint8_t> missions;   // UO_Desc.dat
    std::vector<uint8_t> segments;   // UOO_Desc.dat
    std::vector<TrajectorySegment> decoded;
};

// Builds both files from the missions and validates them: at most 15 segments per
// mission, each segment reproducing both of its end places within 1e-6 AU through the
// spacecraft layer's own element set-up, each encounter with a published closest
// approach within that distance of its body on both segments that meet there, neighbour
// flags and validity intervals chained, mission numbers distinct. False with the reason.
// `report`, when given, receives a line per flyby: the speeds relative to the body
// before and after it (equal for an unpowered flyby that the conics follow well).
bool BuildSpacecraftFiles(const std::vector<SpacecraftMission>& missions, SpacecraftFiles& out, std::string* why,
                          std::vector<std::string>* report = nullptr);
