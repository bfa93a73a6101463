// The nine pages of the filter box, in tab order: Sun & Planets, Moons, Asteroids, Comets,
// Spacecraft, Stars, Deep Sky, Constellations, Guides.
#pragma once
#include "filters/filterbox.h"
#include <memory>
#include <vector>

std::vector<std::unique_ptr<CVertPropertyPage>> MakeFilterPages(CNX3Doc* doc);
