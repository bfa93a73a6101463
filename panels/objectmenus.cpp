/*
 * Builds popup menus of solar-system bodies, catalogue objects and surface sites, and finds the
 * named surface feature nearest to an observer. Menu lists come from one big-endian file whose
 * directory sends each block to the catalogue or the site builder. A builder stores entry i's id
 * or position at index i and gives its item the command FirstMenuCommand(kind) + i, so a chosen
 * command leads back to its data. Initialize clears those lists, so it belongs before loading. The
 * feature index is separate: it reads little-endian tables for one body at a time, when the
 * observer's owner changes.
 */
#include "panels/objectmenus.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "framework/constants.h"
#include "framework/byteorder.h"
#include "framework/objectnames.h"
#include "panels/panelservices.h"
#include "res/resids.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Site heights are read in metres but kept in au, so a height of 4000 m becomes about 2.7e-8.
constexpr double kMetresPerAu = 1000.0 * kAuKm;
constexpr UINT kSelectedAsteroid = 38608, kSelectedComet = 38609, kSpacecraft = 38529;

// A planet's moons are a run in kSolarSystemMoons: `moons` is the length and `firstMoon` the
// starting index. Row {4, 4, 3} takes indices 3 to 6, which are bodies 13, 14, 15 and 16.
struct SolarRow {
    int body, moons, firstMoon;
};
// The runs follow one another without gaps and together cover the moon list, so a moon inserted
// there shifts `firstMoon` in every later row that has moons.
const SolarRow kSolarSystemMenuTable[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 4, 3},
                                          {5, 1, 7}, {6, 1, 8}, {7, 1, 9}, {8, 1, 10}};
const int kSolarSystemMoons[] = {9, 11, 12, 13, 14, 15, 16, 34, 42, 43, 45};
constexpr int kSolarSystemType = 6;

// A name field: at most `size` bytes, ending at the first zero.
std::string FieldName(const uint8_t* p, size_t size)
{
    size_t n = 0;
    while (n < size && p[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

bool ReadWholeFile(const char* virtualPath, std::vector<uint8_t>& out)
{
    // The resolver's answer is overwritten by its next call: copy it at once.
    const std::string path = ResolveMediaPath(virtualPath);
    bool found = false;
    // The leading :: is needed because this function hides the global one of the same name. An
    // unresolved path gives an empty buffer and false.
    out = path.empty() ? std::vector<uint8_t>() : ::ReadWholeFile(path, found);
    return found;
}

// Putting the value together byte by byte works at any alignment and on any host byte order.
uint16_t LE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t LE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
float LEFloat(const uint8_t* p)
{
    const uint32_t u = LE32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

}  // namespace

// Kinds 0 to 7 are site lists and 8 to 12 catalogue lists; any other kind gives 0. Site ranges
// start 31 ids apart (39115, 39146, 39177) and catalogue ranges at least 32, so a longer list
// would run into commands of another kind.
UINT FirstMenuCommand(int kind)
{
    static const UINT first[13] = {39146, 39270, 39115, 39239, 39177, 39301, 39208, 39332,
                                   38465, 38497, 38785, 38721, 38753};
    return kind >= 0 && kind < 13 ? first[kind] : 0;
}

ObjectMenus::ObjectMenus() = default;

void ObjectMenus::Initialize()
{
    // The builders grow these lists but do not shrink them, so after a reload with fewer entries
    // the old tail stays until this runs again.
    for (auto& ids : m_ids)
        ids.assign(20, 0);
    for (auto& sites : m_sites)
        sites.assign(20, SiteEntry{});
}

int ObjectMenus::BuildSolarSystemMenu()
{
    // The old handle has to go first, because CreatePopupMenu attaches a new one to the same
    // object.
    m_solarSystem.DestroyMenu();
    if (!m_solarSystem.CreatePopupMenu())
        return 0;
    char name[64];
    for (const SolarRow& row : kSolarSystemMenuTable) {
        if (!GetObjectName(kSolarSystemType, row.body, name, sizeof name))
            continue;
        // Planets and moons share one numbering: the command is 38401 plus the body, so body 13 is
        // 38414.
        m_solarSystem.AppendMenu(MF_STRING, 38401 + UINT(row.body), name);
        if (row.moons == 0)
            continue;
        CMenu moons;
        if (!moons.CreatePopupMenu())
            continue;
        for (int m = 0; m < row.moons; ++m) {
            const int moon = kSolarSystemMoons[row.firstMoon + m];
            char moonName[64];
            if (GetObjectName(kSolarSystemType, moon, moonName, sizeof moonName))
                moons.AppendMenu(MF_STRING, 38401 + UINT(moon), moonName);
        }
        CString suffix;
        suffix.LoadString(IDS_MOONS_SUFFIX);
        const CString text = CString(name) + suffix;
        // Detach hands the submenu to its parent, which destroys it along with itself. Without it
        // the local CMenu would destroy the handle at the end of this pass.
        m_solarSystem.AppendMenu(MF_POPUP, UINT_PTR(moons.Detach()), text);
    }
    return 1;
}

int ObjectMenus::LoadObjectMenuFile()
{
    std::vector<uint8_t> data;
    if (!ReadWholeFile("Media\\panels\\Pop_menu.dat", data)) {
        // Without the file the menus stay empty; the program goes on.
        if (g_PanelServices.objectMenusWarning)
            g_PanelServices.objectMenusWarning("The object menus cannot be read (Media\\panels\\Pop_menu.dat); they stay empty.");
        return 1;
    }
    return LoadObjectMenus(data.data(), data.size());
}

// Returns 0 only when a menu cannot be created. Missing or cut-off data returns 1 and leaves the
// menus built so far in place.
int ObjectMenus::LoadObjectMenus(const uint8_t* data, size_t size)
{
    RecordReader r(data, size);
    uint16_t n = 0;
    if (!r.ReadUShortBE(n))
        return 1;
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t kind = 0, count = 0;
        int32_t offset = 0;
        // A directory entry is 8 bytes: kind, offset from the start of the file, and entry count.
        // A cut-off entry ends the list.
        if (!r.ReadUShortBE(kind) || !r.ReadLongBE(offset) || !r.ReadUShortBE(count))
            break;
        if (kind > 12)
            continue;
        const size_t entrySize = kind >= 8 ? kCatalogueEntrySize
                                 : (kind == kEarthCities || kind == kEarthObservatories) ? kSiteEntrySizeWithHeight
                                                                                         : kSiteEntrySize;
        // The block must lie inside the file; a list longer than its id range is cut.
        const size_t at = uint32_t(offset);
        // A negative offset has become a huge unsigned number by now, so this test rejects it too.
        if (at > size)
            continue;
        // Whole entries only: with 100 bytes left and 32-byte entries, a count of 5 is cut to 3.
        size_t entries = std::min<size_t>(count, (size - at) / entrySize);
        entries = std::min<size_t>(entries, kind >= 8 ? kMaxCatalogueEntries : kMaxSiteEntries);
        const int ok = kind >= 8 ? BuildCatalogueMenu(data + at, int(entries), kind)
                                 : BuildLocationMenu(data + at, int(entries), kind);
        if (!ok)
            return 0;
    }
    return 1;
}

// An entry is a 28-byte name followed by a 4-byte id. The caller must have checked that `count`
// entries lie in the buffer and that kind is 8 to 12.
int ObjectMenus::BuildCatalogueMenu(const uint8_t* e, int count, int kind)
{
    CMenu& menu = m_catalogue[kind - 8];
    std::vector<int32_t>& ids = m_ids[kind - 8];
    menu.DestroyMenu();
    if (!menu.CreatePopupMenu())
        return 0;
    const UINT first = FirstMenuCommand(kind);
    for (int i = 0; i < count; ++i, e += kCatalogueEntrySize) {
        const std::string name = FieldName(e, 28);
        menu.AppendMenu(MF_STRING, first + UINT(i), name.c_str());
        RecordReader r(e + 28, 4);
        int32_t id = 0;
        r.ReadLongBE(id);
        if (size_t(i) >= ids.size())
            ids.resize(size_t(i) + 1, 0);
        ids[size_t(i)] = id;
    }
    if (kind == kAsteroids || kind == kComets) {
        CString text;
        text.LoadString(kind == kAsteroids ? IDS_SELECTED_ASTEROID : IDS_SELECTED_COMET);
        menu.AppendMenu(MF_SEPARATOR);
        // This item has a fixed command outside the list's own range, so
        // UpdateSelectedObjectEntries can find it however long the list is.
        menu.AppendMenu(MF_STRING, kind == kAsteroids ? kSelectedAsteroid : kSelectedComet, text);
    }
    return 1;
}

// An entry is a 32-byte name, then latitude and longitude as floats, then a height for Earth
// cities and observatories. Other kinds get height 0.
int ObjectMenus::BuildLocationMenu(const uint8_t* e, int count, int kind)
{
    CMenu& menu = m_siteMenus[kind];
    std::vector<SiteEntry>& sites = m_sites[kind];
    menu.DestroyMenu();
    if (!menu.CreatePopupMenu())
        return 0;
    const bool withHeight = kind == kEarthCities || kind == kEarthObservatories;
    const size_t entrySize = withHeight ? kSiteEntrySizeWithHeight : kSiteEntrySize;
    const UINT first = FirstMenuCommand(kind);
    for (int i = 0; i < count; ++i, e += entrySize) {
        const std::string name = FieldName(e, 32);
        menu.AppendMenu(MF_STRING, first + UINT(i), name.c_str());
        RecordReader r(e + 32, entrySize - 32);
        float lat = 0, lon = 0, height = 0;
        r.ReadFloatBE(lat);
        r.ReadFloatBE(lon);
        if (withHeight)
            r.ReadFloatBE(height);
        if (size_t(i) >= sites.size())
            sites.resize(size_t(i) + 1);
        sites[size_t(i)] = SiteEntry{lat, lon, withHeight ? height / kMetresPerAu : 0.0};
    }
    return 1;
}

// After an update a slot holds -1 if nothing is selected; a command that is not one of these three
// gives 0.
int ObjectMenus::GetSelectedObject(UINT commandId) const
{
    switch (commandId) {
    case kSelectedAsteroid: return m_selected[0];
    case kSelectedComet: return m_selected[1];
    case kSpacecraft: return m_selected[2];
    default: return 0;
    }
}

void ObjectMenus::UpdateSelectedObjectEntries(CNX3Doc* doc)
{
    // The individually selected asteroid and comet name their entries; without one the
    // entries read "Selected asteroid" and "Selected comet" and choose nothing.
    const struct { int32_t type; UINT command; UINT fallback; int slot; } kinds[3] = {
        {4, kSelectedAsteroid, 3187, 0}, {3, kSelectedComet, 3188, 1}, {7, 0, 0, 2}};
    for (const auto& k : kinds) {
        std::string name;
        int32_t id = -1;
        if (doc)
            doc->GetSelectedBodyName(name, k.type, &id);
        // The name decides whether there is a selection; an id that comes without one is ignored.
        m_selected[k.slot] = name.empty() ? -1 : id;
        // The third kind has no menu item, so just its id is refreshed. Before the menus are
        // loaded there is no handle to modify, but the ids are still kept.
        if (!k.command || !m_catalogue[k.slot].GetSafeHmenu())
            continue;
        CString text;
        if (name.empty())
            text.LoadString(k.fallback);
        else
            text = name.c_str();
        // The item is given its own command again, so the next update can still find it.
        m_catalogue[k.slot].ModifyMenu(k.command, MF_BYCOMMAND | MF_STRING, k.command, text);
    }
}

int ObjectMenus::OwnsMenu(HMENU menu) const
{
    // Menus not yet built also report a null handle, so a null argument would otherwise match one
    // of them. Moon submenus are not recognised here, as their handles were detached.
    if (!menu)
        return 0;
    if (menu == m_solarSystem.GetSafeHmenu())
        return 1;
    for (const CMenu& m : m_catalogue)
        if (menu == m.GetSafeHmenu())
            return 1;
    for (const CMenu& m : m_siteMenus)
        if (menu == m.GetSafeHmenu())
            return 1;
    return 0;
}

void ObjectMenus::GetSurfaceFeatureName(CNX3Doc* doc, CString& out)
{
    out.Empty();
    if (!doc)
        return;
    const int32_t type = doc->GetPositionType();
    int32_t ownerType = 0, owner = -1;
    doc->GetPositionOwner(ownerType, owner);
    if ((type != 0 && type != 1) || ownerType != kSolarSystemType)
        return;
    // The tables are reloaded when the owner changes, not on every call.
    if (owner != m_features.GetBody())
        m_features.Load(owner);
    if (m_features.GetBody() == -1)
        return;
    double lon = 0, lat = 0, dist = 0;
    doc->GetPositionValue(lon, lat, dist);
    std::string name;
    // FindNearest takes latitude first, the reverse of GetPositionValue, and both angles in
    // radians.
    m_features.FindNearest(lat, lon, name);
    out = name.c_str();
}

// ---- Surface features -----------------------------------------------------------------------

void SurfaceFeatureIndex::Load(int body)
{
    const char* stem = body == 1 ? "venus" : body == 2 ? "cities" : body == 3 ? "mars" : body == 9 ? "moon" : nullptr;
    m_body = body;
    m_names.clear();
    m_codes.clear();
    for (auto& c : m_cells)
        c.clear();
    if (!stem) {
        // A body without tables is recorded as -1, which tells GetSurfaceFeatureName to stop.
        m_body = -1;
        return;
    }
    std::vector<uint8_t> names, positions;
    char path[64];
    std::snprintf(path, sizeof path, "catalogs\\features\\%s.nms", stem);
    const bool haveNames = ReadWholeFile(path, names);
    std::snprintf(path, sizeof path, "catalogs\\features\\%s.top", stem);
    if (!haveNames || !ReadWholeFile(path, positions))
        return;   // the body keeps its number: not read again until another body was loaded
    LoadFromBytes(body, names, positions);
}

// Names and codes are collected locally and moved in at the end. After damaged data m_names is
// therefore empty and FindNearest returns at once, even if some cells were already filled.
bool SurfaceFeatureIndex::LoadFromBytes(int body, const std::vector<uint8_t>& nms, const std::vector<uint8_t>& top)
{
    m_body = body;
    m_names.clear();
    m_codes.clear();
    for (auto& c : m_cells)
        c.clear();
    if (nms.size() < 4)
        return false;
    const size_t count = LE16(nms.data()), recordSize = LE16(nms.data() + 2);
    // The names file is a count, a record size and fixed-size records. The division counts whole
    // records: 100 bytes with 32-byte records hold 3.
    if (count == 0 || recordSize == 0 || (nms.size() - 4) / recordSize < count)
        return false;
    // Positions: u16 kind, u16 unused, u16 count, then the index.
    if (top.size() < 6 || LE16(top.data() + 4) < count || (top.size() - 6) / 6 < count)
        return false;
    std::vector<std::string> names(count);
    std::vector<std::array<uint16_t, 2>> codes(count);
    for (size_t i = 0; i < count; ++i) {
        names[i] = FieldName(nms.data() + 4 + i * recordSize, recordSize);
        // A name is text: one with a control character is damage.
        if (std::any_of(names[i].begin(), names[i].end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; }))
            return false;
        const uint8_t* dir = top.data() + 6 + 6 * i;
        const uint32_t offset = LE32(dir);
        const uint16_t length = LE16(dir + 4);
        // The offset is compared before the subtraction, which would wrap round if the offset lay
        // past the end. The 8 bytes are the latitude and longitude, in degrees.
        if (length < 8 || offset > top.size() || top.size() - offset < 8)
            return false;
        const double lat = LEFloat(top.data() + offset), lon = LEFloat(top.data() + offset + 4);
        if (!std::isfinite(lat) || !std::isfinite(lon) || lat < -90 || lat > 90 || lon < -360 || lon > 360)
            return false;
        const double colat = 90 - lat;
        // Longitudes are stored east, 0-360; a negative one is folded in.
        const double east = lon < 0 ? lon + 360 : lon;
        // Codes are ten-thousandths of a radian, cut to whole numbers. Latitude 25, longitude -80
        // becomes colatitude 65 and east 280, giving 11344 and 48869. The largest, a full turn, is
        // 62831 and still fits 16 bits.
        codes[i] = {uint16_t(int(colat * kPi / 180 * 10000)), uint16_t(int(east * kPi / 180 * 10000))};
        // Cells are 30 degrees wide, so that example falls in row 2, column 9. FindNearest must
        // divide the same way or it would look in a different cell.
        const int row = int(colat / 30) % kRows, column = int(east / 30) % kColumns;
        m_cells[row * kColumns + column].push_back(uint16_t(i));
    }
    m_names = std::move(names);
    m_codes = std::move(codes);
    return true;
}

// Leaves `name` untouched when nothing is close enough.
void SurfaceFeatureIndex::FindNearest(double latitude, double longitude, std::string& name) const
{
    // The range tests are written as negated conditions so that a NaN, which fails every
    // comparison, is turned away before the integer casts.
    if (m_names.empty() || !(latitude >= -kPi / 2 && latitude <= kPi / 2) ||
        !(longitude >= -2 * kPi && longitude <= 2 * kPi))
        return;
    const double theta = kPi / 2 - latitude;
    const uint16_t codeTheta = uint16_t(int(theta * 10000));
    if (longitude < 0)
        longitude += 2 * kPi;
    const uint16_t codeLambda = uint16_t(int(longitude * 10000));
    const int row = int(theta / (kPi / 6)) % kRows, column = int(longitude / (kPi / 6)) % kColumns;
    // Towns lie closer together than the reach (Santiago and San Bernardo, Lima and
    // Callao): of those within it, the one nearest the position names it.
    int best = -1, bestDistance = 0;
    for (uint16_t f : m_cells[row * kColumns + column]) {
        const auto& c = m_codes[f];
        const int dt = std::abs(int(c[0]) - int(codeTheta)), dl = std::abs(int(c[1]) - int(codeLambda));
        // The reach is 30 codes, or 0.003 radian (about 0.17 degrees), on each axis separately.
        // Squared code differences rank the candidates: (10, 20) gives 500 and beats (25, 5) with
        // 650. On a tie the earlier entry stays.
        if (dt <= 30 && dl <= 30 && (best < 0 || dt * dt + dl * dl < bestDistance)) {
            best = f;
            bestDistance = dt * dt + dl * dl;
        }
    }
    if (best >= 0)
        name = m_names[size_t(best)];
}
