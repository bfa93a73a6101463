// The Sun and corona pictures (MEDIA:SKYOBJCT:IMAGES:SUN:11.00 .. 11.10): JPEG streams
// whose disc radius is 36 pixels. Picture 0 is the plain Sun, a limb-darkened disc;
// pictures 1 to 10 are the corona around the dark Moon from solar minimum (long
// equatorial streamers, short polar plumes) to maximum (a round corona with streamers
// all around), grey, faded smoothly to black well inside the picture's edges.
// Synthesised, deterministic.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sunpic {

constexpr int kDiscRadius = 36;

// The picture's size: 80 x 80 for the plain Sun, 256 x 256 for the coronae.
int PictureSize(int number);
// RGB pixels of picture 0..10, rows top to bottom.
std::vector<uint8_t> Render(int number);
// The JPEG stream of picture 0..10: colour for the plain Sun, one grey component for
// the coronae.
bool Build(int number, std::vector<uint8_t>& jpeg, std::string* why);

}  // namespace sunpic
