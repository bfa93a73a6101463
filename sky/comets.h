// The comet layer: the comet catalogue (CATALOGS:COM_SPH.DAT, INDEX:FCOMNAM.IDX,
// CATALOGS:COM_DIDX.DAT, CATALOGS:COM_DESC.DAT; sky/smallbody_file.h). A periodic
// comet may have several element sets; a frame takes the one whose epoch is nearest
// the displayed time. Each comet seen is queued with its coma size, and drawn with a
// tail pointing away from the Sun.
#pragma once
#include "framework/codes.h"
#include "sky/smallbodies.h"
#include "framework/settingsblocks.h"
#include "sky/smallbody_file.h"
#include "framework/picturequad.h"
#include <cstdint>
#include <vector>

struct IntegrationRecord;

// Radius of the coma in AU at r AU from the Sun; doubled for the great comet.
double CometComaRadius(double r, bool doubled);
// Length of the tail in AU at r AU from the Sun; 20 times longer for the great comet.
double CometTailLength(double r, bool longTail);
// Whether an element set that is not the selected comet's passes the block's kind,
// perihelion and (elliptic orbits) period filters; a period equal to a limit does not.
bool CometPassesFilters(const SmallBodyElementRecord& rec, const CometsBlock& s);
// The terms of a comet's magnitude law (CometMagnitude): H and its slope K (0: none
// given, the plain 5) and the nucleus's H (99: unknown).
struct CometBrightness {
    double H = 99.0, K = 0.0, nucleusH = 99.0;
};
// An element record keeps H in its magnitude class byte ((c - 20) / 10) and, in the word
// an asteroid keeps its slope in, K in quarters in the low byte (0 none) and the
// nucleus's H as a magnitude class in the high byte (0 none).
CometBrightness CometBrightnessOfRecord(const SmallBodyElementRecord& rec);
// That word from K and the nucleus's H: K rounded to a quarter and kept to 0.25..63.75,
// the nucleus's H to a tenth within 0.1..23.5; an unknown term (K not above 0, H not
// between 0 and 90 or not a number) is left 0.
int16_t CometSlopeWord(double K, double nucleusH);
// The terms a description keeps (H at 209, K at 201, the nucleus's H at 95).
CometBrightness CometBrightnessOfDescription(const CometDescription& d);
// The comet's magnitude delta AU from the observer and r AU from the Sun.
double CometMagnitudeOf(const CometBrightness& b, double delta, double r);

// The catalogue word and element-set index of the great comet.
constexpr int kGreatCometSet = 781;

class T_Comets : public T_IntegratedSmallBodyLayer {
public:
    T_Comets() : T_IntegratedSmallBodyLayer(OBJ_COMET) {}
    ~T_Comets() override;

    // Keeps the links (as every small-body layer does), then loads the tail picture and,
    // when it loaded, the head picture. A picture that cannot be read is reported once;
    // image mode then draws the comet as a sprite.
    void Init(OrbitMap* orbits, SearchSpace* space, void* integration);


    // Loads the element sets, the name index (sorted by first set) and the
    // designations; 1 when all three are loaded. A file that breaks its rules (not whole
    // records, over 32767, name-index ranges outside the sets or overlapping) is
    // refused and reported once.
    int16_t LoadCatalogue();
    // Frees the element sets; the name index and the designations stay.
    void FreeCatalogue();

    // Replaces *set by the set of the same comet whose epoch is nearest the displayed
    // time (the first of equals), *last by the comet's last set; sets the current comet
    // name and range. A set that belongs to no comet is left as it is. 0 only when the
    // catalogue cannot be loaded.
    int16_t ChooseElementSet(int16_t* set, int16_t* last, size_t* entryHint = nullptr);

    // The description of an element set: 1 when out was filled from a whole record, 0
    // for an id outside the sets, a missing file or a short read. User comets are not
    // kept here: 0.
    int16_t GetDescription(int32_t id, CometDescription* out);
    // The description of any body (a user one too) with its elements in the J2000
    // ecliptic, as the ephemerides take them (ToEclipticJ2000); 0 when GetDescription
    // gives none.
    int16_t GetEclipticDescription(int32_t id, CometDescription* out);

    // Heliocentric equatorial J2000 position (AU) and velocity (AU/day) of an element
    // set at a time; the selected comet with its precise orbit on is integrated to that
    // time. 0 when no description is available.
    int16_t IntegratePosition(int32_t id, int32_t jd, double dayFraction, double position[3], double velocity[3]);
    int16_t SelectForIntegration(int32_t id);

    // Keeps the time inside the held element set's validity interval while the clock
    // runs: a step that would pass its end (start, going back) is shortened to land on
    // it; reaching it stops the clock (*activity 0) and answers 1 so the caller shows
    // " Time interval is finished " once. With the integrator-step switch on the step
    // becomes the integration's.
    int16_t LimitTimeStep(const CometsBlock& s, int32_t* jd, double* dayFraction, double* timeStep,
                          int16_t* activity);

    // The frame step: one item per comet seen (type 3), labels, no drawing. A comet that
    // DrawItem will draw nothing for takes no label, and so pushes out no other label.
    void Draw(const RasterInfo* raster, const CometsBlock& s, SkyItemArray* items);
    // Draws a queued item: icon, disc, or in image mode the coma and a tail away from
    // the Sun; 0 when nothing was drawn (off the view, too faint in image mode, a nucleus
    // too small in area mode, no display mode): the item then gets no label.
    int16_t DrawItem(CDC* dc, SkyItem* item, const RasterInfo* raster, const CometsBlock& s);

    size_t SetCount() const { return m_elements.size(); }
    const SmallBodyElementRecord* Elements() const { return m_elements.data(); }
    const std::vector<CometNameEntry>& NameEntries() const { return m_entries; }
    const char* CurrentName() const { return m_currentName; }
    // The designation of a set ("" outside the catalogue).
    const char* Designation(size_t set) const;

    // The tail and head pictures (grey levels, empty when not loaded).
    const GreyPicture& TailPicture() const { return m_tail; }
    const GreyPicture& HeadPicture() const { return m_head; }

private:
    struct Frame;
    struct Candidate;
    bool SelectedAndIntegrated(int32_t id) const;
    const CometsBlock* Block() const { return static_cast<const CometsBlock*>(GetSettingsBlock()); }
    int16_t GetUserDescription(int32_t id, CometDescription* out);
    // The description's name and designation (its second name).
    bool CatalogueNames(int32_t id, std::string& name, std::string& second) override;
    // The name entry holding element set `set`; with a hint (the entry found for a lower
    // set), the search goes on from there.
    const CometNameEntry* EntryOf(int set, size_t* hint = nullptr) const;
    // Places a comet seen this frame and queues its item and label.
    void Queue(const Frame& f, Candidate& c, SkyItemArray* items);
    // Draws the coma and the tail of an item in image mode; false when they are too
    // small to show.
    bool DrawPictures(CDC* dc, const SkyItem& item, const RasterInfo& raster, const SkyViewState& view,
                      const double sun[3], double r, double tailLength);

    std::vector<SmallBodyElementRecord> m_elements;
    // The catalogue sets' places from their elements, kept for the time they were worked
    // out for: a frame at that same time (the view turned or zoomed, a setting changed)
    // takes them from here. A set's place is kept when its stamp is the current one.
    struct KeptPlace {
        double p[3], v[3];
        uint32_t stamp;
    };
    std::vector<KeptPlace> m_places;
    uint32_t m_placesStamp = 0;
    int32_t m_placesDay = 0;
    double m_placesFraction = 0.0;
    std::vector<CometNameEntry> m_entries;
    std::vector<char> m_designations;  // 16 bytes per set
    bool m_loaded = false, m_indexLoaded = false;
    size_t m_knownCount = 0;
    bool m_reported = false, m_reportedDescription = false;
    CometDescription m_held{};
    double m_validStart = 0.0, m_validEnd = 5373484.0;
    char m_currentName[48] = {};
    // The user comet's magnitude class (H x 10 + 20, the element records' scale).
    float m_userMagnitudeClass = 0.0f;
    int16_t m_first = 0, m_last = 0;
    std::vector<uint8_t> m_tailPixels, m_headPixels;
    GreyPicture m_tail, m_head;
};
