// The planet and Sun information windows: the strip of the solar-system bodies, its
// fields from the view model in solarstrip.h.
#pragma once
#include "objinfo/objectinfo.h"
#include "objinfo/solar/solarstrip.h"

// The strip shared by the planets and the Sun; the fields come from Fields().
class CSolarInfoDialog : public CObjectInfoDialog {
public:
    CSolarInfoDialog(UINT templateId, CWnd* parent);
    BOOL OnInitDialog() override;
    int16_t GetRaDec(double& a, double& b) override;
    void OnDocumentRefresh() override { UpdateFields(); }
    void UpdateFields() override;
    bool MovesEphemeridesButton() const override { return true; }

    // The time, the observer and the constellation lookup of the active document.
    static SolarStripInput InputOf(const CNX3Doc* doc);

protected:
    virtual StripFields Fields(const SolarStripInput& in) const = 0;
};

class CPlanetInfoDialog : public CSolarInfoDialog {
public:
    explicit CPlanetInfoDialog(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

protected:
    StripFields Fields(const SolarStripInput& in) const override { return PlanetStripFields(m_objectId, in); }
};

class CSunInfoDialog : public CSolarInfoDialog {
public:
    explicit CSunInfoDialog(CWnd* parent = nullptr);

protected:
    StripFields Fields(const SolarStripInput& in) const override { return SunStripFields(in); }
};
