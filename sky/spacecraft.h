// The spacecraft layer: one selected spacecraft flying its mission along a chain of
// trajectory segments (conics about the Sun or a planet, each valid over an
// interval of days). It places the craft at the view time from the current
// segment's elements or by numerical integration, queues one hit-list item with its
// label, hands its osculating orbit to the orbit map, draws the item, steps the
// segment as the clock crosses a boundary and answers the craft's heliocentric
// state, description, central body and name to the rest of the program.
#pragma once
#include "framework/objectnames.h"
#include "framework/settingsblocks.h"
#include "sky/kepler.h"
#include "sky/smallbodies.h"
#include "sky/spacecraft_file.h"
#include <cstdint>
#include <cstdio>
#include <string>

struct IntegrationRecord;

// Elements in the layer's working form, from a description: the conic (a for
// ellipses, q otherwise; angles in radians; n in radians per day), μ of the central
// body and the matrix from the elements' plane to the J2000 equator. False when the
// description's equinox or base plane is not one the layer knows, or its numbers do
// not make a conic; nothing is then placed rather than placed wrongly. The anomaly field
// is read by the anomaly code: 0 the time of pericentre, 1 the mean anomaly, 2 the true
// anomaly (both in the angle unit), 3 the time of the ascending node; any other code a
// mean anomaly in radians.
bool SpacecraftElements(const SpacecraftDescription& d, OrbitElements& el, double& mu, Matrix3& toEquator);

// Where the time is let to go inside a segment [from, to] for one time step (days)
// and what happens at its ends; the result of LimitSpacecraftTime.
enum class SegmentStep { None, Clamped, Next, Previous, Finished };
// With the time t and activity (>0 forward, <0 backward) inside the current
// segment: clamps t so that the next step lands on the segment's end, or tells that
// the end was reached and whether a neighbour segment takes over (t is then set one
// step back inside the boundary) or the clock stops.
SegmentStep LimitSpacecraftTime(double from, double to, bool hasPrevious, bool hasNext, double step,
                                int16_t activity, double& t);

class T_SpaceCraft : public T_SmallBodyLayer, private ObjectNameSource {
public:
    T_SpaceCraft();
    ~T_SpaceCraft() override;

    // Keeps the links, marks the integration record for a restart, forgets the held
    // and integrated craft and becomes the source of the spacecraft's central body and
    // of its name (object type 7; the index is not used).
    void Init(OrbitMap* orbits, SearchSpace* space, void* integration);

    // The description of a spacecraft (a catalogue index, or a user id with
    // USER_OBJECT_FLAG) in the current segment: 1 when out was filled. 0 for a
    // segment index of -1, an id outside UO_Desc.dat, a craft without trajectory, a
    // segment that does not exist or belongs to another mission, a missing file or
    // an unknown user id. The segment is the one of the settings the layer holds (the
    // first while it holds none); a user spacecraft is found with or without settings,
    // so the view can turn to one before any frame has drawn the layer.
    int16_t GetDescription(int32_t id, SpacecraftDescription* out);

    // Heliocentric position (AU) and velocity (AU/day), equatorial J2000, at a time,
    // and the central body's heliocentric state (zero for the Sun). From the
    // integration while the precise orbit is on (integrated to the time asked for),
    // else from the current segment's elements. 0 when no description or
    // integration is available.
    int16_t IntegratePosition(int32_t id, int32_t jd, double dayFraction, double position[3], double velocity[3],
                              double centralPosition[3], double centralVelocity[3]);

    // Starts the integration of the craft's current segment from its epoch; with
    // twoBody set the perturbers and option words A, F, I and K are off. 1 on success.
    int16_t SelectForIntegration(int32_t id, int16_t twoBody);

    // Keeps the document's time inside the current segment and steps the segment at
    // its ends (see LimitSpacecraftTime); the stop message goes through the message
    // function. With the precise orbit and the integrator step on, the time step
    // becomes the integration's. 1 when it clamped the time or stopped the clock.
    int16_t LimitTimeStep(SpacecraftBlock& s, int32_t* jd, double* dayFraction, double* timeStep,
                          int16_t* timeActivity);

    // The next request reads the description again and restarts the integration.
    void ForgetSelection();

    // The frame step: places the selected craft, queues its item and label and puts
    // its orbit about the central body into the orbit map.
    void ComputePositions(const RasterInfo* raster, const void* block, SkyItemArray* items);
    // Draws a queued item as an icon, a sprite or a disc; 0 when nothing was drawn (off
    // the view, no display mode): the item then gets no label.
    int16_t DrawItem(CDC* dc, SkyItem* item, const RasterInfo* raster, const void* block);

    // Closes the open description file so that the user catalogue can be rewritten; 1.
    int16_t CloseUserFile();
    // The central body of the held description (BodyIndex, 10 the Sun).
    int16_t GetReferenceBody() const;
    // Copies the held name (up to 100 bytes with its terminator); 0 when none is held.
    int16_t GetCurrentName(char* buffer) const;
    int32_t HeldId() const { return m_heldId; }

    // Where the user spacecraft file is (empty: the user catalogue folder).
    void SetUserFile(std::string path) { CloseUserFile(); m_userFile = std::move(path); }
    // Shows a string of the string table with an OK button (AfxMessageBox by default).
    static void (*s_showMessage)(unsigned id);
    // Asked when a user spacecraft is not found: the open information window closes.
    static void (*s_closeObjectInfo)();

private:
    int GetName(int32_t index, char* buffer, size_t size) override;
    IntegrationRecord* Record() const { return static_cast<IntegrationRecord*>(m_integration); }
    // The settings the layer works with: those the scene binds to it (the document's,
    // before every frame and every recomputation of the view) or the ones last drawn.
    SpacecraftBlock* Block() const { return const_cast<SpacecraftBlock*>(static_cast<const SpacecraftBlock*>(m_settings)); }
    int16_t SegmentIndex() const;
    bool ReadBuiltIn(int32_t id, int16_t segment, SpacecraftDescription* out);
    bool ReadUser(int32_t id, SpacecraftDescription* out);
    bool Hold(int32_t id);
    void PutOrbit(const double position[3], const double velocity[3], const double central[3],
                  const double centralVelocity[3]);

    SpacecraftDescription m_held{};
    std::FILE* m_file = nullptr;   // UO_Desc.dat or the user file, kept open between requests
    bool m_fileIsUser = false;
    int32_t m_heldId = -1, m_integratedId = -1;
    int16_t m_segment = -1;        // segment of the held elements
    int16_t m_integratedSegment = -1;
    bool m_user = false, m_integratedUser = false;
    bool m_elementsValid = false;
    OrbitElements m_elements{};
    double m_mu = 0;
    Matrix3 m_frame;
    std::string m_userFile;
};
