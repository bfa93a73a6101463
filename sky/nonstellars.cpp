#include "sky/nonstellars.h"
#include "framework/byteorder.h"
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "framework/fixedproj.h"
#include "framework/objectref.h"
#include "framework/picture.h"
#include "framework/picturequad.h"
#include "framework/sprite.h"
#include "platform/afx.h"
#include "sky/colourramps.h"
#include "sky/skyframe.h"
#include "sky/skyzone.h"
#include "sky/stars.h"
#include "sky/stars_place.h"
#include "legend/printlegend.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Objects smaller than this on the screen are drawn as sprites, whatever their style.
constexpr double kSmallestOutline = 15.0;
constexpr int kMinPickRadius = 4;
constexpr uint8_t kMissingMagnitudeAs = 252;
// Objects are drawn only in front of the viewer.
constexpr double kFrontLimit = 0.01;
// The star-like sprite of an object drawn without its outline: the sky ramp's row, and
// the size of an object without a magnitude.
constexpr int8_t kSpriteRampRow = 6;
constexpr uint8_t kFaintSpriteCode = 120;
// The symbol of each class in the deep-sky sprite set, whose frames run open cluster,
// cluster with nebula, globular cluster, the four galaxies, the three nebulae, radio
// source, quasar, BL Lac object, X-ray source.
constexpr int kSymbolFrame[kDcCount] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 13, 11, 12};

bool IsActiveSource(int subtype)
{
    return subtype == kDsRadioSource || subtype == kDsQuasar || subtype == kDsBlLac || subtype == kDsXRaySource;
}

// The group style word of a subtype: 0 clusters, 1 galaxies, 2 nebulae.
int GroupOf(int subtype)
{
    if (subtype <= kDsGlobularCluster)
        return 0;
    if (subtype < kDsPlanetaryNebula)
        return 1;
    return 2;
}

bool IsExtendedClass(int subtype) { return !IsActiveSource(subtype); }


// A cluster's code of a user object for the picture test: its magnitude spread over its
// area, so that a large faint cluster counts as faint.
uint8_t UserClusterCode(uint8_t code, double major)
{
    const double area = major <= 0.013089969389957459 ? 2.1153987485188057e-08 : 7.615435494667699e-05;
    const double c = std::trunc(((code - 20) * 0.1 + 2.512 * std::log10(major * major / area) + 2) * 10);
    if (c > 255)
        return 254;
    return c < 0 ? 0 : uint8_t(c);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    bool found = false;
    return ::ReadWholeFile(path, found);
}

}  // namespace

DeepSkyColour DeepSkyClassColour(DeepSkyClass c)
{
    switch (c) {
    case kDcOpenCluster:
    case kDcGlobularCluster:
    case kDcClusterNebula: return {51, 255, 255};
    case kDcEllipticalGalaxy:
    case kDcSpiralGalaxy:
    case kDcBarredGalaxy:
    case kDcIrregularGalaxy: return {255, 102, 0};
    case kDcPlanetaryNebula:
    case kDcBrightNebula:
    case kDcDarkNebula: return {0, 119, 0};
    case kDcRadioSource: return {255, 153, 153};
    case kDcXRaySource: return {153, 51, 255};
    case kDcQuasar: return {255, 102, 153};
    case kDcBlLac: return {255, 202, 153};
    default: return {255, 255, 255};
    }
}

namespace {
// The layer that answers deep-sky names for titles and pick lists: the scene's layer
// last initialised.
T_NonStellars* g_nameSource = nullptr;
}  // namespace

T_NonStellars::T_NonStellars() = default;

T_NonStellars::~T_NonStellars()
{
    if (g_nameSource == this) {
        RegisterObjectNameSource(OBJ_DEEPSKY, nullptr);
        g_nameSource = nullptr;
    }
}

void T_NonStellars::Init(const int16_t* zones, SearchSpace* space)
{
    m_zoneTable = zones;
    m_space = space;
    m_initialised = 1;
    RegisterObjectNameSource(OBJ_DEEPSKY, this);
    g_nameSource = this;
}

int T_NonStellars::LoadCatalogue()
{
    if (!m_loadTried) {
        m_loadTried = true;
        m_catalogue.Load();
        m_nameBlock = NameBlock();
        LoadUserDeepSky();
        if (!m_figuresTried)
            LoadPictureOutlines();
    }
    return m_catalogue.RecordCount() > 0 ? 1 : 0;
}

int T_NonStellars::LoadUserDeepSky()
{
    m_catalogue.LoadUserObjects();
    // The label grid copies a user object's name from 100-byte records; the names here
    // are cut and terminated within their field.
    m_userBlock.assign(size_t(m_catalogue.UserCount()) * kDeepSkyUserRecordSize, 0);
    for (int i = 0; i < m_catalogue.UserCount(); ++i)
        PutDescText(m_userBlock.data() + size_t(i) * kDeepSkyUserRecordSize, 0, 36, m_catalogue.User(i).name);
    return 1;
}

std::vector<uint8_t> T_NonStellars::NameBlock() const
{
    std::vector<uint8_t> b(size_t(m_catalogue.NameCount()) * kDeepSkyNameRecordSize, 0);
    for (int i = 0; i < m_catalogue.NameCount(); ++i)
        PutDescText(b.data() + size_t(i) * kDeepSkyNameRecordSize, 0, kDeepSkyNameLength, m_catalogue.Name(i));
    return b;
}

void T_NonStellars::SetSprites(SpriteSet* symbols, SpriteSet* stars)
{
    m_symbols = symbols;
    m_stars = stars;
    m_spritesTried = true;
}

void T_NonStellars::EnsureSprites()
{
    if (m_spritesTried)
        return;
    m_spritesTried = true;
    if (g_NSSprite.FrameCount() > 0 && g_STSprite.FrameCount() > 0) {
        m_symbols = &g_NSSprite;
        m_stars = &g_STSprite;
        return;
    }
    auto load = [](const char* path) -> std::unique_ptr<SpriteSet> {
        const std::vector<uint8_t> bytes = ReadWholeFile(FW_ResolveMediaPath(path));
        auto set = std::make_unique<SpriteSet>();
        if (bytes.empty() || !set->Parse(bytes.data(), bytes.size()))
            return nullptr;
        return set;
    };
    m_ownSymbols = load("MEDIA:SKYOBJCT:ICONS:NSSPRITE.DAT");
    m_ownStars = load("MEDIA:SKYOBJCT:ICONS:STSPRITE.DAT");
    m_symbols = m_ownSymbols.get();
    m_stars = m_ownStars.get();
}

int T_NonStellars::ClassStyle(const DeepSkyBlock& s, int subtype)
{
    const DeepSkyClass c = DeepSkyClassOf(subtype);
    if (c == kDcNone || !s.m_deepSkyClassOn[c])
        return kDsHidden;
    if (IsActiveSource(subtype))
        return s.m_activeSourcesOn ? kDsSymbol : kDsHidden;
    const int16_t word = s.m_deepSkyGroupStyle[GroupOf(subtype)];
    return (word & kDsGroupShown) ? (word & kDsGroupStyleMask) + 1 : kDsHidden;
}

bool T_NonStellars::TakeRecord(const DeepSkyBlock& s, const DeepSkyRecord& r, bool user, const Vector3& unit,
                               DeepSkyShown& o) const
{
    const int style = m_subtypeStyle[r.subtype];
    if (style == kDsHidden)
        return false;
    // Photographs are not shown in a bright sky.
    if (style == kDsPicture && g_SkyBrightness >= 2)
        return false;
    uint8_t code = r.magnitude;
    if (!user) {
        if (code == kDeepSkyNoMagnitudeCode) {
            code = kMissingMagnitudeAs;
            if (!s.m_deepSkyUndefinedMagnitude)
                return false;
        } else if (code < s.m_deepSkyMagnitudeRange[0] || code > s.m_deepSkyMagnitudeRange[1] ||
                   (style == kDsPicture && code > g_LimitingMagnitudeCode)) {
            return false;
        }
    } else if (style == kDsPicture && code != kDeepSkyNoMagnitudeCode) {
        if (r.subtype <= kDsGlobularCluster && r.major > 0.00021816615649929098)
            code = UserClusterCode(code, r.major);
        if (code < s.m_deepSkyMagnitudeRange[0] || code > s.m_deepSkyMagnitudeRange[1] ||
            code > g_LimitingMagnitudeCode)
            return false;
    }
    const bool large = !IsActiveSource(r.subtype) && r.major >= 0 && r.major * m_screenWidthPerFov >= kSmallestOutline;
    if (style == kDsPicture && !large && code > g_LimitingMagnitudeCode)
        return false;
    const bool extended = style == kDsOutline || style == kDsPicture;
    if (m_cull) {
        // Aberration moves a direction by less than 1e-4 radians.
        constexpr double kMargin = 2e-4;
        const double depth = unit.x * m_cullAxis.x + unit.y * m_cullAxis.y + unit.z * m_cullAxis.z;
        if (depth < kFrontLimit - kMargin)
            return false;
        const double reach =
            extended && r.major > 0 ? std::cos(std::min(kPi, g_pSkyViewState->m_fieldOfView + r.major * 0.5)) : m_cullCos;
        if (depth < reach - kMargin)
            return false;
    }
    o.record = r;
    // Tested on the source: the copy's minor diameter straddles two stores just made.
    if (r.minor < 0)
        o.record.minor = r.major;
    o.cls = DeepSkyClassOf(r.subtype);
    o.style = style;
    o.outlineAllowed = o.pictureAllowed = large;
    Vector3 d = unit;
    star_place::Aberrate(d, m_aberration);
    o.direction = d;
    return true;
}

bool T_NonStellars::NextObject(const int16_t* zoneFlags, const DeepSkyBlock& s, DeepSkyWalk& w, DeepSkyShown& o)
{
    if (!s.m_deepSkyOn)
        return false;
    if (w.zone == 0 && w.record == 0 && w.user == 0) {
        // A new walk: the view's values it filters and places with, the style of each
        // subtype by the settings.
        for (int t = 0; t < 256; ++t)
            m_subtypeStyle[t] = uint8_t(ClassStyle(s, t));
        m_aberration = T_Stars::FrameAberration();
        if (g_pSkyViewState && g_pSkyViewState->m_fieldOfView > 0)
            m_screenWidthPerFov = g_pSkyViewState->m_screenSize[0] / g_pSkyViewState->m_fieldOfView;
    }
    for (; w.zone < kDeepSkyZoneCount; ++w.zone, w.record = 0) {
        if (zoneFlags && !zoneFlags[w.zone])
            continue;
        const DeepSkyZoneEntry& e = m_catalogue.Zone(w.zone);
        while (w.record < e.count) {
            const int k = e.first + w.record++;
            if (TakeRecord(s, m_catalogue.Record(k), false, m_catalogue.Unit(k), o)) {
                o.user = false;
                o.userIndex = -1;
                o.id = int32_t(o.record.subtype) << 16 | uint16_t(o.record.number);
                return true;
            }
        }
    }
    w.zone = kDeepSkyUserZone;
    while (w.user < m_catalogue.UserCount()) {
        const int i = w.user++;
        const DeepSkyUserValues& u = m_catalogue.User(i);
        const DeepSkyRecord r = DeepSkyCatalogue::UserRecord(u);
        const Vector3 unit = Vector3Normalize({r.dir[0], r.dir[1], r.dir[2]});
        if (TakeRecord(s, r, true, unit, o)) {
            o.user = true;
            o.userIndex = i;
            o.id = int32_t(USER_OBJECT_FLAG | uint32_t(o.record.subtype) << 16 | uint32_t(u.id & 0x7FFF));
            return true;
        }
    }
    return false;
}

void T_NonStellars::PlaceObjectLabel(const DeepSkyBlock& s, const DeepSkyShown& o, int x, int y, bool userNames)
{
    int kind = s.m_deepSkyLabels;
    if (!m_space || kind < kDsLabelNames)
        return;
    const uint8_t code = o.record.magnitude;
    const bool missing = code == kDeepSkyNoMagnitudeCode;
    if (missing ? !s.m_deepSkyUndefinedMagnitude : code > s.m_deepSkyLabelLimit)
        return;
    if (o.user && (userNames || kind != kDsLabelMagnitude))
        kind = kDsLabelUser;
    int32_t n = -1;
    switch (kind) {
    case kDsLabelNames:
        n = o.record.nameIndex;
        m_space->labelSource = m_nameBlock.data();
        m_space->labelSourceCount = m_catalogue.NameCount();
        break;
    case kDsLabelMessier: n = o.record.messier == kDeepSkyNoMessier ? -1 : o.record.messier; break;
    case kDsLabelNgc:
        n = o.record.ngc == kDeepSkyNoNgc ? -1 : uint16_t(o.record.ngc);
        m_space->suffixLetter = uint8_t(o.record.suffix);
        break;
    case kDsLabelMagnitude: n = missing ? -1 : code; break;
    case kDsLabelUser:
        n = o.userIndex;
        m_space->labelSource = m_userBlock.data();
        m_space->labelSourceCount = m_catalogue.UserCount();
        break;
    default: break;
    }
    if (n < 0)
        return;
    uint32_t number = 0;
    PlaceLabel(*m_space, kind, n, x, y, OBJ_DEEPSKY, number);
}

int T_NonStellars::DrawOutline(CDC* dc, const DeepSkyShown& o, int x, int y)
{
    if (!dc)
        return 0;
    const DeepSkyRecord& r = o.record;
    const int a = int(r.major * m_pixelsPerRadian * 0.5);
    const int b = int(r.minor * m_pixelsPerRadian * 0.5);
    if (a <= 0)
        return 0;
    // The Magellanic Clouds and the bright nebulae that have one draw their figure.
    int figure = -1;
    if (r.subtype >= kDsEllipticalGalaxy && r.subtype <= kDsIrregularGalaxy)
        figure = r.nameIndex == kDeepSkyLmcNameIndex   ? kDeepSkyLmcFigure
                 : r.nameIndex == kDeepSkySmcNameIndex ? kDeepSkySmcFigure
                                                       : -1;
    else if (r.subtype == kDsBrightNebula && (r.flags & kDsHasOutline))
        figure = DeepSkyNebulaFigureId(r);
    if (figure >= 0 && DrawChildPicture(uint16_t(figure), dc))
        return 1;
    CBrush brush;
    CPen pen;
    brush.CreateSolidBrush(RGB(64, 64, 64));
    pen.CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    if (r.subtype <= kDsGlobularCluster) {
        dc->Ellipse(x - a, y - a, x + a, y + a);
    } else {
        // A filled 20-point ellipse turned by the position angle and the view's roll.
        const double t = -(r.positionAngle * kPi / 180.0) - m_roll;
        const double ct = std::cos(t), st = std::sin(t);
        POINT p[20];
        for (int j = 0; j < 20; ++j) {
            const double q = j * 0.314159265358979;
            p[j].x = LONG(x + ct * (b * std::cos(q)) - st * (a * std::sin(q)));
            p[j].y = LONG(y + ct * (a * std::sin(q)) + st * (b * std::cos(q)));
        }
        dc->SetPolyFillMode(WINDING);
        dc->Polygon(p, 20);
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    return 1;
}

int T_NonStellars::LoadPictureOutlines()
{
    m_figuresTried = true;
    m_figures.clear();
    m_figureIndex.clear();
    const std::vector<uint8_t> bytes = ReadWholeFile(m_catalogue.Path("GALAXY.DAT"));
    if (bytes.empty() || !ReadFigureFile(bytes.data(), bytes.size(), FigureTag::GalaxyFile, m_figures, nullptr))
        m_figures.clear();
    for (size_t i = 0; i < m_figures.size(); ++i)
        m_figureIndex.emplace(uint16_t(m_figures[i]->m_id), i);
    m_childCount = int16_t(std::min<size_t>(m_figures.size(), 32767));
    return int(m_figures.size());
}

int T_NonStellars::DrawChildPicture(uint16_t id, CDC* dc)
{
    const auto it = m_figureIndex.find(id);
    if (it == m_figureIndex.end() || !g_pSkyViewState || !dc)
        return 0;
    RegionHolder region;
    FigureDrawContext ctx;
    ctx.view = g_pSkyViewState;
    ctx.dc = dc->GetSafeHdc();
    ctx.screen = true;
    ctx.region = &region;
    ctx.poly = &m_poly;
    ctx.buffer = &m_patchBuffer;
    m_figures[it->second]->Draw(ctx);
    return 1;
}

std::string T_NonStellars::PicturePath(const std::string& name) const
{
    if (m_pictureFolderSet)
        return m_pictureFolder + name;
    return FW_ResolveMediaPath(("MEDIA:SKYOBJCT:IMAGES:NONSTELL:" + name).c_str());
}

bool T_NonStellars::LoadPicture(const std::string& name)
{
    // The picture held stays until another one is decoded in its place.
    const auto cached = m_pictureCache.find(name);
    if (cached != m_pictureCache.end()) {
        cached->second.second = ++m_pictureUses;
        m_picture = cached->second.first;
        m_pictureName = name;
        return true;
    }
    const std::vector<uint8_t> bytes = ReadWholeFile(PicturePath(name));
    if (bytes.empty())
        return false;
    static ColorTable16 grey;
    static const bool built = (BuildGreyRamp(&grey), true);
    (void)built;
    PicImage image;
    const long pixels = LoadPicImageFromBytes(bytes.data(), bytes.size(), &image, &grey);
    bool loaded = false;
    if (pixels > 0 && image.handle && image.width > 0 && image.height > 0) {
        auto decoded = std::make_shared<DecodedPicture>();
        const auto* p = static_cast<const uint8_t*>(FW_HandleLock(image.handle));
        decoded->grey.assign(p, p + size_t(image.width) * size_t(image.height));
        FW_HandleUnlock(image.handle);
        decoded->width = image.width;
        decoded->height = image.height;
        m_picture = decoded;
        m_pictureName = name;
        ++m_pictureLoads;
        loaded = true;
        if (m_pictureCache.size() >= kPictureCacheSize) {
            auto oldest = m_pictureCache.begin();
            for (auto it = m_pictureCache.begin(); it != m_pictureCache.end(); ++it)
                if (it->second.second < oldest->second.second)
                    oldest = it;
            m_pictureCache.erase(oldest);
        }
        m_pictureCache[name] = {m_picture, ++m_pictureUses};
    }
    if (image.handle)
        FW_HandleFree(image.handle);
    return loaded;
}

int T_NonStellars::DrawPicture(const DeepSkyShown& o, int x, int y, const RasterInfo& raster, const void* ramp,
                               double scale)
{
    const DeepSkyRecord& r = o.record;
    if (r.flags & kDsNoPictureDraw) {
        m_pictureFamily = -1;
        return 1;
    }
    const double k = m_pixelsPerRadian;
    if (!(r.major * k > kSmallestOutline))
        return 0;
    bool own = false;
    if (r.flags & kDsHasPicture) {
        const std::string name = DeepSkyOwnPictureName(r);
        // An own picture whose file does not open leaves the picture held (a family
        // picture, reused below) as it is.
        if (!name.empty()) {
            own = m_pictureFamily < 0 && m_pictureName == name && m_picture;
            if (!own && LoadPicture(name)) {
                m_pictureFamily = -1;
                own = true;
            }
        }
    }
    if (!own) {
        const char* name = DeepSkyFamilyPictureName(r.subtype);
        if (!name[0])
            return 0;
        if (!(m_pictureFamily == r.subtype && m_pictureName == name && m_picture)) {
            if (!LoadPicture(name)) {
                m_pictureFamily = -1;
                m_pictureName.clear();
                return 0;
            }
            m_pictureFamily = int16_t(r.subtype);
        }
    }
    const GreyPicture picture{m_picture->grey.data(), m_picture->width, m_picture->height};
    const double major = r.major * k, minor = r.minor * k;
    if (own) {
        const double sx = major / (m_picture->width * scale);
        DrawPictureCentred(picture, raster, x, y, sx, sx, m_roll, ramp, 0);
    } else {
        // IC 2118's catalogue angle does not fit its family picture.
        const bool ic2118 = r.ngc != kDeepSkyNoNgc && uint16_t(r.ngc) == (kDeepSkyIcBit | 2118);
        const double pa = (ic2118 ? 29.0 : double(r.positionAngle)) + 90.0;
        DrawPictureCentred(picture, raster, x, y, major / (m_picture->width * scale), minor / (m_picture->height * scale),
                           m_roll + pa * kPi / 180.0, ramp, 0);
    }
    return 1;
}

const DeepSkyBlock* T_NonStellars::Block() const
{
    return m_block ? m_block : SettingsBlockView<DeepSkyBlock>(m_settings);
}

void T_NonStellars::Draw(CDC* dc, const RasterInfo* raster, const DeepSkyBlock* block)
{
    if (block)
        m_block = block;
    if (!Block() || !raster || !g_pSkyViewState)
        return;
    LoadCatalogue();
    const DeepSkyBlock& s = *Block();
    const SkyViewState& vs = *g_pSkyViewState;
    EnsureSprites();
    if (m_symbols && m_runsOf != m_symbols) {
        m_symbolRuns.Build(*m_symbols);
        m_runsOf = m_symbols;
        SetSpriteRaster(*raster);  // the frame's raster, which the reading replaced
    }
    BeginFrame(vs);
    const int centreX = raster->width / 2, centreY = raster->height / 2;
    // The symbol colour of each class in the raster's format.
    uint16_t colours[kDcCount];
    for (int c = 0; c < kDcCount; ++c) {
        const DeepSkyColour rgb = DeepSkyClassColour(DeepSkyClass(c));
        colours[c] = SetSpriteColour(rgb.r, rgb.g, rgb.b);
    }
    int lastClass = -1;
    DeepSkyWalk walk;
    DeepSkyShown o;
    while (NextObject(m_zoneTable, s, walk, o)) {
        const DeepSkyRecord& r = o.record;
        int x, y;
        if (!ScreenPoint(o, vs, raster->width, raster->height, x, y))
            continue;
        PlaceObjectLabel(s, o, x, y, false);
        double pick = kMinPickRadius;
        bool drawn = true;
        switch (o.style) {
        case kDsSymbol:
            if (m_symbols && kSymbolFrame[o.cls] < m_symbols->FrameCount()) {
                if (m_symbolRuns.Ready()) {
                    m_symbolRuns.Draw(*raster, x, y, kSymbolFrame[o.cls], colours[o.cls]);
                } else {
                    if (o.cls != lastClass) {
                        const DeepSkyColour c = DeepSkyClassColour(o.cls);
                        SetSpriteColour(c.r, c.g, c.b);
                        lastClass = o.cls;
                    }
                    m_symbols->DrawSolid(x, y, kSymbolFrame[o.cls]);
                }
            }
            break;
        case kDsOutline:
        case kDsPicture: {
            const bool outlined = o.style == kDsOutline ? o.outlineAllowed && DrawOutline(dc, o, x, y)
                                                        : o.pictureAllowed && DrawPicture(o, x, y, *raster, g_SkyRamp, 1.0);
            if (!outlined && m_stars) {
                SpriteDescriptor desc{};
                desc.sizeMode = 1;
                SpriteIndexFromMagnitude(desc, r.magnitude == kDeepSkyNoMagnitudeCode ? kFaintSpriteCode : r.magnitude,
                                         kSpriteRampRow);
                m_stars->Draw(x, y, desc);
            }
            pick = (o.style == kDsOutline ? r.major : r.minor) * m_pixelsPerRadian * 0.5;
            break;
        }
        default: drawn = false; break;
        }
        if (!drawn)
            continue;
        pick = std::max(pick, double(kMinPickRadius));
        const double dx = x - centreX, dy = y - centreY;
        if (dx * dx + dy * dy < pick * pick) {
            g_pSkyViewState->m_frameObjectRef[0] = OBJ_DEEPSKY;
            g_pSkyViewState->m_frameObjectRef[1] = o.id;
        }
    }
    m_cull = false;
}

void T_NonStellars::BeginFrame(const SkyViewState& vs)
{
    m_view = Matrix3FromArray(&vs.m_viewMatrix[0][0]);
    // Sizes on the screen: pixels per radian, half the diagonal over the field (the
    // projection's scale at the centre of the view).
    m_pixelsPerRadian = vs.m_fieldOfView > 0 ? vs.m_halfScreenDiagonal / vs.m_fieldOfView : 0.0;
    double yaw, pitch;
    Matrix3ToAngles(Matrix3FromArray(&vs.m_directionMatrix[0][0]), yaw, pitch, m_roll);
    m_cull = true;
    m_cullAxis = {m_view.m20, m_view.m21, m_view.m22};
    m_cullCos = vs.m_cosFieldOfView;
}

bool T_NonStellars::ScreenPoint(const DeepSkyShown& o, const SkyViewState& vs, int width, int height, int& x,
                                int& y) const
{
    const double size = std::max(double(o.record.major), 0.0);
    const bool extended = o.style == kDsOutline || o.style == kDsPicture;
    const Vector3& d = o.direction;
    const double depth = d.x * m_view.m20 + d.y * m_view.m21 + d.z * m_view.m22;
    // An outline may show while its centre lies just outside the view.
    const double reach = extended ? std::cos(std::min(kPi, vs.m_fieldOfView + size * 0.5)) : vs.m_cosFieldOfView;
    if (!(depth > reach) || !(depth > kFrontLimit))
        return false;
    const ProjPoint p = ProjectVector(m_view.m00 * d.x + m_view.m01 * d.y + m_view.m02 * d.z,
                                      m_view.m10 * d.x + m_view.m11 * d.y + m_view.m12 * d.z, depth,
                                      vs.m_projectionScale, vs.m_screenSize[0] / 2, vs.m_screenSize[1] / 2,
                                      vs.m_fixedUnit);
    x = p.x;
    y = p.y;
    const int reachPixels = 8 + (extended ? int(size * m_pixelsPerRadian * 0.5) : 0);
    return !(x < -reachPixels || y < -reachPixels || x > width + reachPixels || y > height + reachPixels);
}

int T_NonStellars::FindNear(double ra, double dec, ObjectRefArray* out, double radius)
{
    int16_t zones[kSkyZoneCount] = {};
    MarkSkyZonesAround(ra, dec, radius, zones);
    LoadCatalogue();
    if (!Block())
        return 0;
    DeepSkyWalk walk;
    DeepSkyShown o;
    int found = 0;
    while (NextObject(zones, *Block(), walk, o)) {
        double a, b;
        AnglesFromVector(o.direction.x, o.direction.y, o.direction.z, a, b);
        const double c = std::sin(b) * std::sin(dec) + std::cos(a - ra) * std::cos(b) * std::cos(dec);
        const double distance = std::acos(std::clamp(c, -1.0, 1.0));
        double limit = radius;
        if ((o.style == kDsOutline || o.style == kDsPicture) && IsExtendedClass(o.record.subtype) && o.record.major > 0)
            limit += o.record.major * 0.5;
        if (distance < limit) {
            ++found;
            if (out) {
                char title[128];
                FormatObjectTitle(OBJ_DEEPSKY, o.id, title, sizeof title);
                ObjectRef ref(title, OBJ_DEEPSKY, o.id);
                out->Add(ref);
            }
        }
    }
    return found;
}

int T_NonStellars::GetDescription(int32_t id, uint8_t out[kDeepSkyDescMaxSize])
{
    if (uint32_t(id) & USER_OBJECT_FLAG)
        LoadCatalogue();
    return m_catalogue.GetDescription(id, out) ? 1 : 0;
}

void T_NonStellars::GetDesignation(int32_t id, CString& out)
{
    LoadCatalogue();
    std::string d;
    if (m_catalogue.GetDesignation(id, d))
        out = d.c_str();
}

std::string T_NonStellars::GetCatalogueName(const char* section, int code)
{
    LoadCatalogue();
    return m_catalogue.GetCatalogueName(section, code);
}

int T_NonStellars::GetName(int32_t index, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    LoadCatalogue();
    std::string d;
    if (!m_catalogue.GetDesignation(index, d))
        return 0;
    const size_t n = std::min(d.size(), size - 1);
    std::memcpy(buffer, d.data(), n);
    buffer[n] = 0;
    return 1;
}

float T_NonStellars::GetApparentPosition(int32_t id, int32_t jd, double fraction, double& ra, double& dec,
                                         int precess, char* name, size_t size, bool* known)
{
    uint8_t r[kDeepSkyDescMaxSize];
    ra = dec = 0;
    const bool read = GetDescription(id, r) != 0;
    if (known)
        *known = read;
    if (!read)
        return kDeepSkyNoMagnitude;
    const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(DeepSkyDescClassOf((uint32_t(id) >> 16) & 0xFF));
    if (name && size) {
        const std::string n = DescText(r, l.name, l.nameSize);
        const size_t k = std::min(n.size(), size - 1);
        std::memcpy(name, n.data(), k);
        name[k] = 0;
    }
    const float magnitude = l.magnitude >= 0 ? DescFloat(r, l.magnitude) : kDeepSkyNoMagnitude;
    const double a = DescFloat(r, l.ra), d = DescFloat(r, l.dec);
    Vector3 u = {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
    star_place::Aberrate(u, T_Stars::FrameAberration());
    if (precess && g_pSkyViewState) {
        double m[9];
        const SkyViewState& vs = *g_pSkyViewState;
        if (std::fabs(double(jd - vs.m_jd) + (fraction - vs.m_dayFraction)) > 1.0)
            reduction_matrix(0, 3, 2451545, 0.0, jd, fraction, nullptr, nullptr, m, nullptr, nullptr, nullptr,
                             nullptr);
        else
            std::memcpy(m, vs.m_reductionMatrix, sizeof m);
        u = Matrix3MulVector(Matrix3FromArray(m), u);
    }
    AnglesFromVector(u.x, u.y, u.z, ra, dec);
    return magnitude;
}
