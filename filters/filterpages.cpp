/*
 * Builds the filter box's pages, all on the same document, and hands their ownership to the
 * caller.
 */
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
    // The order of insertion is the page numbering, from 0 for Sun & Planets to 8 for Guides, as
    // UM_FILTER_PAGE_CHANGED counts them. A page added in the middle would renumber those after
    // it.
    std::vector<std::unique_ptr<CVertPropertyPage>> pages;
    pages.push_back(std::make_unique<CPlanetsFilterPage>(doc));
    pages.push_back(std::make_unique<CMoonsFilterPage>(doc));
    pages.push_back(std::make_unique<CAsteroidsFilterPage>(doc));
    pages.push_back(std::make_unique<CCometsFilterPage>(doc));
    pages.push_back(std::make_unique<CSpacecraftFilterPage>(doc));
    pages.push_back(std::make_unique<CStarsFilterPage>(doc));
    pages.push_back(std::make_unique<CDeepSkyFilterPage>(doc));
    pages.push_back(std::make_unique<CConstellationsFilterPage>(doc));
    pages.push_back(std::make_unique<CGuidesFilterPage>(doc));
    return pages;
}
