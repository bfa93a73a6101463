// The colour ramps sprites are drawn through: 80 night ramps of 256 entries (eight
// hue groups of ten), a sky ramp from the sky colour to white for day and twilight
// skies, and a grey ramp; entries are pixels of the drawing surface (1 byte for
// 8-bit surfaces, 2 bytes for 5-5-5 and 5-6-5). Also the magnitude helpers every
// layer uses: magnitude classes, the limiting magnitude and the sprite frame of a
// magnitude.
#pragma once
#include "framework/raster.h"
#include "framework/sprite.h"
#include "framework/vecmath.h"
#include <cstdint>

constexpr int kNightRampCount = 80;
constexpr int kRampEntries = 256;
// The start value of the night ramps (about a fifth of full brightness).
constexpr uint16_t kNightRampStartValue = 0x3900;

// ColorTable16: 256 colours of three 16-bit components, with the pictures.
#include "framework/picture.h"

// The night ramps: kNightRampCount x 256 entries of `bytesPerEntry` bytes.
struct NightRamps {
    uint8_t* data = nullptr;
    int bytesPerEntry = 0;
    int locked = 0;
};

extern NightRamps g_ColourRamps;
extern uint8_t g_SkyRamp[2 * kRampEntries];
extern uint8_t g_GreyRamp[2 * kRampEntries];
extern uint8_t g_PaletteBrightness[256];
extern ColorTable16 g_GreyColorTable;


// Builds the 80 night ramps for a saturation parameter s and start value V in the
// raster's format. 0 when the ramps cannot be allocated (the request stays pending);
// else 1 and g_ColourRampsDirty cleared.
int BuildColourRamps(uint16_t saturation, uint16_t startValue, const RasterInfo* raster);
// The saturation parameter of the stars' saturation setting q: trunc(q x q x 0.0004) x 7936.
uint16_t NightRampSaturation(int8_t q);
// Builds the grey ramp and the sky ramp from (red, green, blue); 1.
int BuildSkyRamp(int red, int green, int blue, const RasterInfo* raster);
// The grey table of the picture drawers: entry i has all components i x 257.
void BuildGreyRamp(ColorTable16& out);
// g_CurrentRamps: the sky ramp while g_SkyBrightness is non-zero, else the night
// ramps (locked until ReleaseColourRamps).
void SelectColourRamps();
void ReleaseColourRamps();
// Frees the night ramps (the first layer destroyed does it).
void FreeColourRamps();

// Magnitude classes: (magnitude + 2) x 10 as a byte; classes of limiting magnitudes
// stay within 5 .. 254.
uint8_t LimitingMagnitudeCode(double magnitude);
// The limiting magnitude of the current field of view (g_BaseLimitingMagnitude at
// 37 degrees, 5 log10 of the ratio of fields beyond); sets g_LimitingMagnitudeCode.
double ComputeLimitingMagnitude();
// Fills a sprite draw record for a magnitude class and ramp row; 1.
int SpriteIndexFromMagnitude(SpriteDescriptor& record, uint8_t magnitudeClass, int8_t rampRow);

// The unit vectors of whole degrees 0..90 in longitude and latitude.
void FillUnitVectorTable();
// Direction of a whole-degree longitude (0..360) and latitude (-90..90); a longitude
// outside 0..360 or a latitude outside -90..90 leaves out untouched.
void UnitVectorFromLonLat(int16_t longitude, int16_t latitude, Vector3* out);

// Proper motion over g_YearsSinceJ2000: packed directions are three int16 scaled by
// 32767; the motion holds dx (low) and dy (high) of its first word and dz (low) of the
// second, per year in units of 2^-29.
void ApplyProperMotion(int16_t direction[3], const int32_t motion[2]);
Vector3 ProperMotionVector(const int16_t direction[3], const int32_t motion[2]);
