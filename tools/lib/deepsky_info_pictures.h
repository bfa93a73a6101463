// The scale pictures and pictograms of the deep-sky information pages, drawn by rule
// (no photograph): the cluster HR diagram DS_03, the magnitude columns AbsMagn and
// PNMagn, the concentration classes GlobConc, the bright-nebula scales BrNebVis,
// BrNebBrt and BrNebCol, the central brightness GalBrtn and the eleven tuning-fork
// pictures of the galaxy classes with their highlighted "_act" forms. The marks the
// pages draw over them follow fixed pixel rules; each picture puts its scale where
// those rules put the values.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct InfoPicture {
    std::string name;   // "DS_03.pic"
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom
};

// Every picture, in a fixed order; the same pixels on every run.
std::vector<InfoPicture> DeepSkyInfoPictures();
