// The deep-sky pictures of MEDIA:SKYOBJCT:IMAGES:NONSTELL: synthetic grey renderings,
// not photographs. Each is drawn from the object's class, axis ratio and position
// angle (and a seed for its texture), so the same catalogue gives the same pictures.
//
// An object's own picture is square, north up and east left, its major axis across
// the whole width and turned by the position angle; the layer scales it by the
// object's major diameter and turns it by the view's roll only. A family picture has
// its major axis along the width; the layer stretches it to the object's two
// diameters and turns it by the position angle.
#pragma once
#include "tools/lib/deepsky_build.h"
#include <cstdint>
#include <string>
#include <vector>

constexpr int kDeepSkyPictureSize = 128;

// A grey picture of size x size pixels (rows top to bottom). axisRatio: minor / major
// (used by own pictures; family pictures are drawn round and stretched).
std::vector<uint8_t> RenderDeepSkyPicture(int subtype, double axisRatio, double positionAngleDegrees, bool own,
                                          uint32_t seed, int size = kDeepSkyPictureSize);

struct DeepSkyPictureFile {
    std::string name;
    std::vector<uint8_t> jpeg;
};
// Every Messier object that can have an own picture and has a known size gets one
// (flag kDsHasPicture); then the family pictures and FAMILY.PIC. False (why) when a
// picture does not encode.
bool BuildDeepSkyPictures(DeepSkyBuild& b, std::vector<DeepSkyPictureFile>& out, std::string* why);
