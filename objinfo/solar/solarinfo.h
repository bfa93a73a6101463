// The planet, Sun and moon information windows: the strip of the solar-system bodies,
// its fields from the view model in solarstrip.h, and the pages More... unfolds.
#pragma once
#include "objinfo/hotlink.h"
#include "objinfo/objectinfo.h"
#include "objinfo/solar/solarstrip.h"
#include <initializer_list>
#include <memory>
#include <vector>

class CPropertyPage;

// The blue RA, Dec and Mag labels of a strip (dictionary section key, the Mag label
// magLabel), plain labels where no link can be made; then font 2 on the values.
void AddStripLinks(CObjectInfoDialog& dialog, CHotLinkLabel links[3], const char* key, int magLabel,
                   std::initializer_list<int> boldIds);
// Where the view drew the object in its last frame (pixels): 2, or 0 when it did not.
int16_t DrawnPlace(int type, int32_t id, double& a, double& b);
class CPlanetMotionPage;
class CMoonMotionPage;

// The strip shared by the planets, the Sun and the moons; the fields come from Fields().
class CSolarInfoDialog : public CObjectInfoDialog {
public:
    CSolarInfoDialog(UINT templateId, CWnd* parent, const char* linkKey);
    ~CSolarInfoDialog() override;
    BOOL OnInitDialog() override;
    int16_t GetRaDec(double& a, double& b) override;
    void OnDocumentRefresh() override { UpdateFields(); }
    void UpdateFields() override;
    bool MovesEphemeridesButton() const override { return true; }
    void PagesDeleted() override;

    // The time, the observer and the constellation lookup of the active document.
    static SolarStripInput InputOf(const CNX3Doc* doc);

    // The pages of the unfolded sheet, owned until the sheet goes.
    std::vector<std::unique_ptr<CPropertyPage>> m_pages;

protected:
    virtual StripFields Fields(const SolarStripInput& in) = 0;
    // Adds a page the dialog owns.
    template <typename Page>
    Page* Own(CScaledPropertySheet& sheet, Page* page)
    {
        m_pages.emplace_back(page);
        sheet.AddPage(page);
        return page;
    }

    const char* m_linkKey;
    CHotLinkLabel m_links[3];  // RA, Dec, Mag
};

class CPlanetInfoDialog : public CSolarInfoDialog {
public:
    explicit CPlanetInfoDialog(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void AddPages(CScaledPropertySheet& sheet) override;
    void PagesDeleted() override;
    void OnDocumentRefresh() override;

    CPlanetMotionPage* m_pMotionPage = nullptr;

protected:
    StripFields Fields(const SolarStripInput& in) override { return PlanetStripFields(m_objectId, in); }
};

class CSunInfoDialog : public CSolarInfoDialog {
public:
    explicit CSunInfoDialog(CWnd* parent = nullptr);
    void AddPages(CScaledPropertySheet& sheet) override;

protected:
    StripFields Fields(const SolarStripInput& in) override { return SunStripFields(in); }
};

// The Moon (BodyIndex 9) and the moons of Mars to Pluto (11-45).
class CMoonInfoDialog : public CSolarInfoDialog {
public:
    explicit CMoonInfoDialog(CWnd* parent = nullptr);
    void AddPages(CScaledPropertySheet& sheet) override;
    void PagesDeleted() override;
    void OnDocumentRefresh() override;

    // The moon's planet (2 Earth .. 8 Pluto), found again at every refresh.
    int m_planetIndex = 2;
    CMoonMotionPage* m_pMotionPage = nullptr;

protected:
    StripFields Fields(const SolarStripInput& in) override;
};
