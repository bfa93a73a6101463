// The nine pages of the filter box, in tab order: Sun & Planets, Moons, Asteroids, Comets,
// Spacecraft, Stars, Deep Sky, Constellations, Guides.
#pragma once
#include "filters/filterbox.h"
#include <memory>
#include <vector>

// A page whose options are not built yet: its template holds only a notice. Its
// category's check box on the sheet still switches the category.
class CFilterStandInPage : public CFilterPage {
public:
    CFilterStandInPage(UINT templateId, CNX3Doc* doc, int pageIndex) : CFilterPage(templateId, doc, pageIndex) {}
};

std::vector<std::unique_ptr<CVertPropertyPage>> MakeFilterPages(CNX3Doc* doc);
