#include "filters/filterpages.h"
#include "filters/guidespage.h"
#include "filters/planetspage.h"

std::vector<std::unique_ptr<CVertPropertyPage>> MakeFilterPages(CNX3Doc* doc)
{
    std::vector<std::unique_ptr<CVertPropertyPage>> pages;
    pages.push_back(std::make_unique<CPlanetsFilterPage>(doc));
    for (int i = 1; i < 8; ++i)
        pages.push_back(std::make_unique<CFilterStandInPage>(UINT(198 + i), doc, i));
    pages.push_back(std::make_unique<CGuidesFilterPage>(doc));
    return pages;
}
