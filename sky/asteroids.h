// The asteroid layer: the asteroid catalogue (CATALOGS:AST_SPH.DAT, AST_ND.DAT,
// AST_DESC.DAT; sky/smallbody_file.h), which asteroids are seen in a frame, where
// they are, how bright and how large, their labels and hit-list items, the orbit of
// the selected asteroid, and its precise path by numerical integration.
#pragma once
#include "framework/settingsblocks.h"
#include "framework/codes.h"
#include "sky/smallbodies.h"
#include "sky/smallbody_file.h"
#include <cstdint>
#include <vector>

struct IntegrationRecord;

// Apparent magnitude of an asteroid from its absolute magnitude H and slope G at
// distance delta from the observer and r from the Sun (AU) seen at phase angle
// alpha (radians). With distances (image mode) the H,G phase law applies up to a
// phase of 120 degrees; without, the magnitude is H. Never fainter than 23.3.
double AsteroidMagnitude(double H, double G, bool withDistances, double delta, double r, double alpha);

// The group switch that governs an element record: its own group (255: the
// "others" switch 12), or the Earth-crossing switch 0 when that switch is on and the
// orbit's perihelion lies inside 1 AU and its aphelion outside.
int AsteroidGroupSwitch(const SmallBodyElementRecord& r, bool earthCrossingOn);

// Whether a catalogue asteroid that is not the selected one passes the block's
// group, diameter and eccentricity filters.
bool AsteroidPassesFilters(const SmallBodyElementRecord& r, const AsteroidsBlock& s);

class T_Asteroids : public T_IntegratedSmallBodyLayer {
public:
    T_Asteroids() : T_IntegratedSmallBodyLayer(OBJ_ASTEROID) {}
    ~T_Asteroids() override;

    // Loads the element records (and the names once); 1 when both are loaded. A file
    // that is missing, not a whole number of records or longer than 32767 records is
    // reported once and refused; it is tried again on the next call.
    int16_t LoadCatalogue();
    // Frees the element records; the names stay.
    void FreeCatalogue();

    // The description of a catalogue asteroid: 1 when out was filled from a whole
    // record of AST_DESC.DAT, 0 for an id outside the catalogue, a missing file or a
    // short read. User asteroids (ids with USER_OBJECT_FLAG) are not kept here: 0.
    int16_t GetDescription(int32_t id, AsteroidDescription* out);
    // The description of any body (a user one too) with its elements in the J2000
    // ecliptic, as the ephemerides take them (ToEclipticJ2000); 0 when GetDescription
    // gives none.
    int16_t GetEclipticDescription(int32_t id, AsteroidDescription* out);

    // Heliocentric position (AU) and velocity (AU/day), equatorial J2000, at the given
    // time: from the integration for the selected asteroid while its precise orbit is
    // on, else from the description's elements. 0 when no description is available.
    int16_t IntegratePosition(int32_t id, int32_t jd, double dayFraction, double position[3], double velocity[3]);

    // Starts the integration of the asteroid from its description; 1 on success.
    int16_t SelectForIntegration(int32_t id);
    // With the selected asteroid shown, its precise orbit and the integrator-step
    // switch on, the document's time step becomes the integration's step.
    void LimitTimeStep(const AsteroidsBlock& s, double* timeStep) const;

    // The frame step: queues one item per asteroid seen, places labels and puts the
    // selected asteroid's orbit into the orbit map. Draws nothing itself. An asteroid
    // that DrawItem will draw nothing for takes no label, and so pushes out no other label.
    void Draw(const RasterInfo* raster, const AsteroidsBlock& s, SkyItemArray* items);
    // Draws one queued item as an icon, a sprite or a disc; sets the view's centre
    // object when the item lies at the centre of the picture. 0 when nothing was drawn
    // (an item off the view, a disc too small in area mode, no display mode): the item
    // then gets no label.
    int16_t DrawItem(CDC* dc, SkyItem* item, const RasterInfo* raster, const AsteroidsBlock& s);

    size_t Count() const { return m_elements.size(); }
    const SmallBodyElementRecord* Elements() const { return m_elements.data(); }
    const std::vector<AsteroidNameRecord>& Names() const { return m_names; }
    bool Loaded() const { return m_loaded; }

    // The user asteroid's label record, magnitude, diameter and slope (from its last
    // description).

private:
    struct Frame;
    struct Candidate;
    bool SelectedAndIntegrated(int32_t id) const;
    const AsteroidsBlock* Block() const { return static_cast<const AsteroidsBlock*>(GetSettingsBlock()); }
    int16_t GetUserDescription(int32_t id, AsteroidDescription* out);
    // The description's name (an asteroid has no second name).
    bool CatalogueNames(int32_t id, std::string& name, std::string& second) override;
    // Places a body seen this frame (light time, magnitude, size, projection) and
    // queues its item and label.
    void Queue(const Frame& f, Candidate& c, SkyItemArray* items);

    std::vector<SmallBodyElementRecord> m_elements;
    std::vector<AsteroidNameRecord> m_names;
    bool m_loaded = false;
    bool m_namesLoaded = false;
    size_t m_knownCount = 0;          // records of AST_SPH.DAT, kept when the block is freed
    bool m_reportedDescription = false;
    AsteroidDescription m_held{};
    AsteroidNameRecord m_userName{};
    double m_userH = 0.0, m_userDiameter = 0.0, m_userG = 0.0;
};
