// The object and site menus of the panels and the surface-feature index.
//
// Pop_menu.dat (big-endian): u16 n; n directory records {u16 kind, u32 offset, u16 count};
// site blocks (kinds 0-7) of 40-byte entries {char name[32], f32 latitude, f32 longitude
// (radians, east)}, 44 bytes for kinds 2 and 3 (+ f32 height in metres); catalogue blocks
// (kinds 8-12) of 32-byte entries {char name[28], u32 object id}.
//
// Feature files (little-endian; filters/recordfiles.h has the whole format): <body>.nms
// {u16 count, u16 record size, count records of a zero-terminated name}; <body>.top {u16 kind,
// u16, u16 count, count × {u32 offset, u16 length}, records starting with f32 latitude,
// f32 longitude in degrees, east, 0-360}.
#pragma once
#include "platform/afx.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CNX3Doc;

struct SiteEntry {
    double latitude = 0;    // radians
    double longitude = 0;   // radians
    double height = 0;      // astronomical units (kinds 2 and 3 only)
};

// Site kinds 0-7 and catalogue kinds 8-12 of the menu file.
enum MenuKind {
    kVenusFeatures = 0, kVenusLandings = 1, kEarthCities = 2, kEarthObservatories = 3,
    kMoonFeatures = 4, kMoonLandings = 5, kMarsFeatures = 6, kMarsLandings = 7,
    kAsteroids = 8, kComets = 9, kConstellations = 10, kStars = 11, kDeepSky = 12,
};
constexpr int kSiteKinds = 8, kCatalogueKinds = 5;
constexpr int kMaxCatalogueEntries = 32, kMaxSiteEntries = 31;
constexpr size_t kSiteEntrySize = 40, kSiteEntrySizeWithHeight = 44, kCatalogueEntrySize = 32;

// First command id of each kind's menu items.
UINT FirstMenuCommand(int kind);

class SurfaceFeatureIndex {
public:
    // Reads the feature files of a body (1 Venus, 2 Earth, 3 Mars, 9 Moon); any other body
    // leaves the index without features.
    void Load(int body);
    // Reads features from the bytes of a names file and a positions file.
    bool LoadFromBytes(int body, const std::vector<uint8_t>& names, const std::vector<uint8_t>& positions);
    // The name of the feature nearest the position of those within 0.003 radian of it in the
    // same cell.
    void FindNearest(double latitude, double longitude, std::string& name) const;
    int GetBody() const { return m_body; }
    int GetCount() const { return int(m_names.size()); }
    // Code of feature i: colatitude and east longitude in units of 1e-4 radian.
    void GetCode(int i, uint16_t& colatitude, uint16_t& longitude) const
    {
        colatitude = m_codes[size_t(i)][0];
        longitude = m_codes[size_t(i)][1];
    }

private:
    static constexpr int kRows = 6, kColumns = 12;
    std::vector<uint16_t> m_cells[kRows * kColumns];   // feature numbers per cell
    std::vector<std::array<uint16_t, 2>> m_codes;
    std::vector<std::string> m_names;
    int m_body = -1;
};

class ObjectMenus {
public:
    ObjectMenus();
    // Site and object-id lists start with 20 zero entries.
    void Initialize();
    int BuildSolarSystemMenu();
    // Reads "Media\panels\Pop_menu.dat"; a missing file leaves the menus empty (one warning).
    int LoadObjectMenuFile();
    // Builds the menus from a menu file's bytes; 0 when a menu cannot be created.
    int LoadObjectMenus(const uint8_t* data, size_t size);
    void UpdateSelectedObjectEntries(CNX3Doc* doc);
    int GetSelectedObject(UINT commandId) const;
    void GetSurfaceFeatureName(CNX3Doc* doc, CString& out);

    CMenu* GetSolarSystemMenu() { return &m_solarSystem; }
    CMenu* GetCatalogueMenu(int kind) { return kind >= 8 && kind <= 12 ? &m_catalogue[kind - 8] : nullptr; }
    CMenu* GetSiteMenu(int kind) { return kind >= 0 && kind < 8 ? &m_siteMenus[kind] : nullptr; }
    const std::vector<int32_t>& GetObjectIds(int kind) const { return m_ids[kind - 8]; }
    const std::vector<SiteEntry>& GetSites(int kind) const { return m_sites[kind]; }
    int GetAsteroidCount() const { return int(m_ids[0].size()); }
    int GetCometCount() const { return int(m_ids[1].size()); }
    int GetConstellationCount() const { return int(m_ids[2].size()); }
    int GetStarCount() const { return int(m_ids[3].size()); }
    int GetDeepSkyCount() const { return int(m_ids[4].size()); }
    // 1 when the handle is one of these menus (panels lend them into their own menus).
    int OwnsMenu(HMENU menu) const;

private:
    int BuildLocationMenu(const uint8_t* entries, int count, int kind);
    int BuildCatalogueMenu(const uint8_t* entries, int count, int kind);

    CMenu m_solarSystem;
    CMenu m_catalogue[kCatalogueKinds];
    CMenu m_siteMenus[kSiteKinds];
    std::vector<int32_t> m_ids[kCatalogueKinds];
    std::vector<SiteEntry> m_sites[kSiteKinds];
    int32_t m_selected[3] = {-1, -1, -1};   // asteroid, comet, spacecraft
    SurfaceFeatureIndex m_features;
};
