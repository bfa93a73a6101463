// The filter box's last page, "Guides": the reference lines and marks of the local
// (with the horizon and its style), celestial, ecliptic and galactic coordinate systems.
#pragma once
#include "filters/filterbox.h"
#include "res/resids.h"

class CMenuChoiceField;

class CGuidesFilterPage : public CFilterPage {
public:
    static constexpr UINT kFirstStyleItem = 33009;   // Line, Transparent, Opaque

    explicit CGuidesFilterPage(CNX3Doc* doc) : CFilterPage(IDD_FILTER_GUIDES, doc, 8) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CMenuChoiceField* GetStyleField() const { return m_pHorizonField; }
    int GetHorizonStyle() const { return m_horizonStyle; }

private:
    void EnableGroups();

    CMenuChoiceField* m_pHorizonField = nullptr;
    int m_horizonStyle = 0;
    int m_checks[30] = {};
};
