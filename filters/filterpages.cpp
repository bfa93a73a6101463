#include "filters/filterpages.h"
#include "filters/asteroidspage.h"
#include "filters/cometspage.h"
#include "filters/constellationspage.h"
#include "filters/deepskypage.h"
#include "filters/spacecraftpage.h"
#include "filters/guidespage.h"
#include "filters/moonspage.h"
#include "filters/planetspage.h"
#include "filters/starspage.h"

std::vector<std::unique_ptr<CVertPropertyPage>> MakeFilterPages(CNX3Doc* doc)
{
    std::vector<std::unique_ptr<CVertPropertyPage>> pages;
    for (int i = 0; i < 9; ++i) {
        switch (i) {
        case 0: pages.push_back(std::make_unique<CPlanetsFilterPage>(doc)); break;
        case 1: pages.push_back(std::make_unique<CMoonsFilterPage>(doc)); break;
        case 2: pages.push_back(std::make_unique<CAsteroidsFilterPage>(doc)); break;
        case 3: pages.push_back(std::make_unique<CCometsFilterPage>(doc)); break;
        case 4: pages.push_back(std::make_unique<CSpacecraftFilterPage>(doc)); break;
        case 5: pages.push_back(std::make_unique<CStarsFilterPage>(doc)); break;
        case 6: pages.push_back(std::make_unique<CDeepSkyFilterPage>(doc)); break;
        case 7: pages.push_back(std::make_unique<CConstellationsFilterPage>(doc)); break;
        case 8: pages.push_back(std::make_unique<CGuidesFilterPage>(doc)); break;
        default: pages.push_back(std::make_unique<CFilterStandInPage>(UINT(198 + i), doc, i)); break;
        }
    }
    return pages;
}
