/*
 * Builds tables of ready-made pixels for sprites and turns magnitudes and whole-degree or packed
 * directions into the values that drawing needs. The night ramps live in one heap block, while the
 * sky and grey ramps are fixed arrays. SelectColourRamps picks the ramps by g_SkyBrightness, and
 * SpriteIndexFromMagnitude copies that pointer into each sprite record, so selection has to come
 * first. ComputeLimitingMagnitude must likewise have set g_LimitingMagnitudeCode, against which
 * sprite frames are chosen. The direction functions at the end depend on none of the ramps.
 */
#include "sky/colourramps.h"
#include "framework/constants.h"
#include "framework/fw.h"
#include "sky/skyframe.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

NightRamps g_ColourRamps;
uint8_t g_SkyRamp[2 * kRampEntries];
uint8_t g_GreyRamp[2 * kRampEntries];
uint8_t g_PaletteBrightness[256];
ColorTable16 g_GreyColorTable;

namespace {

// Holds one octant only; UnitVectorFromLonLat gets the rest of the sphere by swapping components
// and changing signs.
Vector3 g_UnitVectorTable[91][91];  // [longitude][latitude], whole degrees
bool g_UnitVectorTableFilled = false;
// Records that SelectColourRamps set the lock, so that ReleaseColourRamps clears no lock set
// elsewhere.
bool g_RampsLockedBySelect = false;

// One entry of a ramp in the raster's format.
void StoreEntry(uint8_t* row, int i, int format, int r, int g, int b)
{
    // The 5-6-5 value is needed even for 8-bit surfaces, where it is the key for the palette
    // lookup.
    const uint16_t p565 = uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
    switch (format) {
    case PixelFormat::Indexed8:
        row[i] = RasterPaletteIndex(p565);
        break;
    case PixelFormat::Rgb555: {
        const uint16_t p = uint16_t(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
        std::memcpy(row + 2 * i, &p, 2);
        break;
    }
    default:
        std::memcpy(row + 2 * i, &p565, 2);
        break;
    }
}

int EntryBytes(int format)
{
    return format == PixelFormat::Indexed8 ? 1 : 2;
}

}  // namespace

uint16_t NightRampSaturation(int8_t q)
{
    // Truncation comes before the multiplication, so saturation moves in steps of 7936: q = 80
    // gives 2.56, hence 2 and 15872. The largest int8_t square gives step 6, or 47616, which fits
    // 16 bits.
    return static_cast<uint16_t>(static_cast<int>(std::trunc(double(q) * double(q) * 0.0004)) * 7936);
}

int BuildColourRamps(uint16_t saturation, uint16_t startValue, const RasterInfo* raster)
{
    if (!raster)
        return 0;
    const int format = raster->format;
    const int bytes = EntryBytes(format);
    // A block made for another pixel width has the wrong size and row stride. Freeing it also
    // clears g_CurrentRamps if it pointed there, so the ramps must be selected again.
    if (g_ColourRamps.data && g_ColourRamps.bytesPerEntry != bytes)
        FreeColourRamps();
    if (!g_ColourRamps.data) {
        g_ColourRamps.data = static_cast<uint8_t*>(std::calloc(size_t(kNightRampCount) * kRampEntries, size_t(bytes)));
        if (!g_ColourRamps.data)
            return 0;
        g_ColourRamps.bytesPerEntry = bytes;
    }
    struct Group {
        uint16_t h0, s0;
        int ds;
    };
    const int s = saturation;
    const Group groups[8] = {
        {0xD776, 0, s / 10},
        {0xAAAA, uint16_t(s), 0},
        {0x9554, uint16_t(s), 0},
        {0x7FFF, uint16_t(s), static_cast<int>(std::trunc(-s * 0.1))},
        {0x3FFF, 0, static_cast<int>(std::trunc(s * 0.1))},
        {0x2AAA, uint16_t(s), 0},
        {0x1555, uint16_t(s), 0},
        {0xFFFF, uint16_t(s), 0},
    };
    // Rounding down keeps the last entry within 16 bits: from 0x3900 (14592) the step is 198 and
    // entry 255 reaches 65082.
    const int dv = (65535 - startValue) / 256;
    for (int g = 0; g < 8; ++g) {
        uint16_t hue = groups[g].h0;
        uint16_t sat = groups[g].s0;
        for (int j = 0; j < 10; ++j) {
            // The step is taken before the first row, so no row has the group's listed hue itself.
            // The test below stops the hue from running down past zero: 0x1555 (5461) is at 547 in
            // its ninth row, and the tenth becomes 0xFFFF instead of 1.
            hue = uint16_t(hue - 546);
            if (hue <= 546)
                hue = 0xFFFF;
            // The first row keeps the starting saturation. With s = 15872 the rising groups go
            // from 0 to 14283 and the falling one from 15872 to 1589, so nothing wraps.
            if (j > 0)
                sat = uint16_t(sat + groups[g].ds);
            uint8_t* row = g_ColourRamps.data + size_t(10 * g + j) * kRampEntries * bytes;
            for (int i = 0; i < kRampEntries; ++i) {
                const FWColor16 hsv = {hue, sat, uint16_t(startValue + i * dv)};
                FWColor16 rgb;
                FW_HSVToRGB(&hsv, &rgb);
                StoreEntry(row, i, format, rgb.red >> 8, rgb.green >> 8, rgb.blue >> 8);
            }
        }
    }
    if (format == PixelFormat::Indexed8 && raster->colourTable) {
        for (int i = 0; i < 256; ++i) {
            const uint8_t* q = raster->colourTable + 4 * i;  // blue, green, red, 0
            // A palette entry's brightness is its largest component, whatever its hue.
            g_PaletteBrightness[i] = std::max({q[0], q[1], q[2]});
        }
        SetSpriteBrightnessTable(g_PaletteBrightness);
    }
    g_ColourRampsDirty = 0;
    return 1;
}

int BuildSkyRamp(int red, int green, int blue, const RasterInfo* raster)
{
    const int format = raster ? raster->format : PixelFormat::Rgb565;
    const int c[3] = {std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)};
    for (int i = 0; i < kRampEntries; ++i) {
        const int grey = 255 - i;
        StoreEntry(g_GreyRamp, i, format, grey, grey, grey);
        int e[3];
        // Dividing by 256 leaves the last entry just short of white: a component of 100 ends at
        // 254.
        for (int k = 0; k < 3; ++k)
            e[k] = static_cast<int>(c[k] + i * ((255 - c[k]) / 256.0));
        StoreEntry(g_SkyRamp, i, format, e[0], e[1], e[2]);
    }
    return 1;
}

void BuildGreyRamp(ColorTable16& out)
{
    for (int i = 0; i < 256; ++i)
        out.entry[i][0] = out.entry[i][1] = out.entry[i][2] = uint16_t(i * 257);
}

void SelectColourRamps()
{
    if (g_SkyBrightness != 0 || !g_ColourRamps.data) {
        // The pointer becomes null if the sky is dark and no night ramps have been built.
        g_CurrentRamps = g_SkyBrightness != 0 ? static_cast<const void*>(g_SkyRamp) : g_ColourRamps.data;
        g_RampsLockedBySelect = false;
        return;
    }
    g_ColourRamps.locked = 1;
    g_RampsLockedBySelect = true;
    g_CurrentRamps = g_ColourRamps.data;
}

void ReleaseColourRamps()
{
    if (g_RampsLockedBySelect)
        g_ColourRamps.locked = 0;
    g_RampsLockedBySelect = false;
}

void FreeColourRamps()
{
    // Compared before the block is freed, so that g_CurrentRamps can't be left pointing at
    // released memory.
    if (g_CurrentRamps == g_ColourRamps.data)
        g_CurrentRamps = nullptr;
    std::free(g_ColourRamps.data);
    g_ColourRamps = NightRamps{};
    g_RampsLockedBySelect = false;
}

uint8_t LimitingMagnitudeCode(double magnitude)
{
    const double code = (magnitude + 2.0) * 10.0;
    // Written as a negation so that a NaN also ends up at 5 and never reaches the cast.
    if (!(code >= 5.0))
        return 5;
    if (code >= 254.0)
        return 254;
    return static_cast<uint8_t>(code);
}

double ComputeLimitingMagnitude()
{
    const double fov = g_pSkyViewState ? g_pSkyViewState->m_fieldOfView : kDefaultFieldOfView;
    // A field ten times narrower than the default gains 5 magnitudes. The returned value is not
    // clamped; only the code is.
    const double m = g_BaseLimitingMagnitude + 5.0 * std::log10(kDefaultFieldOfView / fov);
    if (m > 23.4)
        g_LimitingMagnitudeCode = 254;
    else if (!(m >= -1.5))  // below the range, or no field of view at all
        g_LimitingMagnitudeCode = 5;
    else
        g_LimitingMagnitudeCode = static_cast<uint8_t>(static_cast<int>((m + 2.001) * 10.0));
    return m;
}

int SpriteIndexFromMagnitude(SpriteDescriptor& record, uint8_t magnitudeClass, int8_t rampRow)
{
    record.width = 15;
    record.height = 15;
    record.ramps = g_CurrentRamps;
    // The sky ramp has a single row, so any other row would read beyond it.
    record.rampRow = g_SkyBrightness != 0 ? 0 : rampRow;
    // sizeMode is both input and output: 0 asks for no sized frame, and 3 selects the second set
    // of frames, 19 further on. It is overwritten below, so a reused record needs it set again
    // before each call.
    if (record.sizeMode == 0) {
        record.frame = 255;
        return 1;
    }
    int c = magnitudeClass;
    if (c == 254)
        c = 5;
    else if (c == 255)
        c = 15;
    // One frame per whole magnitude above the limit, with lower frames for brighter objects: limit
    // 85 and class 25 give k = 6 and frame 12, or 31 in mode 3. Less than one magnitude leaves
    // frame 18, which falls back to mode 0.
    const int k = (int(g_LimitingMagnitudeCode) - c) / 10;
    int frame = std::max(18 - k, 0);
    if (frame < 18) {
        if (record.sizeMode == 3)
            frame += 19;
        record.sizeMode = 2;
        record.frame = int16_t(frame);
    } else {
        record.frame = 255;
        record.sizeMode = 0;
    }
    return 1;
}

void FillUnitVectorTable()
{
    for (int lon = 0; lon <= 90; ++lon)
        for (int lat = 0; lat <= 90; ++lat)
            g_UnitVectorTable[lon][lat] = {std::cos(lat * kDegToRad) * std::cos(lon * kDegToRad),
                                           std::cos(lat * kDegToRad) * std::sin(lon * kDegToRad), std::sin(lat * kDegToRad)};
    g_UnitVectorTableFilled = true;
}

void UnitVectorFromLonLat(int16_t longitude, int16_t latitude, Vector3* out)
{
    if (!out || longitude < 0 || longitude > 360 || latitude < -90 || latitude > 90)
        return;
    if (!g_UnitVectorTableFilled)
        FillUnitVectorTable();
    const int row = latitude < 0 ? -latitude : latitude;
    int lon = longitude;
    int quarter = 0;
    // Exact multiples of 90 stay in the lower quarter as 90 degrees, so the table index never
    // exceeds 90. Longitude 200 becomes 20 in quarter 2, which negates x and y.
    if (lon > 270) { lon -= 270; quarter = 3; }
    else if (lon > 180) { lon -= 180; quarter = 2; }
    else if (lon > 90) { lon -= 90; quarter = 1; }
    const Vector3 e = g_UnitVectorTable[lon][row];
    Vector3 v = e;
    switch (quarter) {
    case 1: v.x = -e.y; v.y = e.x; break;
    case 2: v.x = -e.x; v.y = -e.y; break;
    case 3: v.x = e.y; v.y = -e.x; break;
    default: break;
    }
    if (latitude < 0)
        v.z = -v.z;
    *out = v;
}

namespace {
Vector3 MovedDirection(const int16_t direction[3], const int32_t motion[2])
{
    const double scale = std::ldexp(1.0, -29) * g_YearsSinceJ2000;
    // The casts to int16_t restore the sign of each packed half. A component of 1000 over 100
    // years shifts the direction by about 0.000186.
    const int16_t dx = int16_t(motion[0] & 0xFFFF), dy = int16_t((uint32_t(motion[0]) >> 16) & 0xFFFF);
    const int16_t dz = int16_t(motion[1] & 0xFFFF);
    const Vector3 v = {direction[0] / 32767.0 + dx * scale, direction[1] / 32767.0 + dy * scale,
                       direction[2] / 32767.0 + dz * scale};
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // With no usable length the unmoved direction is returned, without being normalised.
    if (!(len > 0.0))
        return {direction[0] / 32767.0, direction[1] / 32767.0, direction[2] / 32767.0};
    return {v.x / len, v.y / len, v.z / len};
}
}  // namespace

void ApplyProperMotion(int16_t direction[3], const int32_t motion[2])
{
    const Vector3 v = MovedDirection(direction, motion);
    // Components of a unit vector stay within ±32767, so the casts can't overflow. The result
    // replaces the input, so a second call would add the whole motion again.
    direction[0] = int16_t(v.x * 32767.0);
    direction[1] = int16_t(v.y * 32767.0);
    direction[2] = int16_t(v.z * 32767.0);
}

Vector3 ProperMotionVector(const int16_t direction[3], const int32_t motion[2])
{
    // Keeps double precision and leaves the packed direction unchanged, unlike ApplyProperMotion.
    return MovedDirection(direction, motion);
}
