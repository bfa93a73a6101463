// The filter box's "Deep Sky" page: the magnitude range shown and labelled (codes
// c = (magnitude + 2) x 10), objects without a magnitude, the kind of label, and the four
// groups of objects (star clusters, galaxies, nebulae, active sources) with their switches,
// draw modes and one toggle button per object class.
#pragma once
#include "filters/filterbox.h"
#include "framework/dibfile.h"

class CachedBitmap;
class CMenuChoiceField;
class CPictureWnd;
class CRangeSlider;

class CDeepSkyFilterPage : public CFilterPage {
public:
    enum : int {
        kMagnitudeSlider = 2769, kLabelSlider = 2659, kUndefined = 1656, kLabelsCheck = 1648, kClusters = 1714,
        kNebulae = 1715, kActive = 1716, kGalaxies = 1717, kFirstClassButton = 2002,
    };
    static constexpr int kClasses = 14;
    static constexpr UINT kFirstLabelItem = 33975, kFirstClusterItem = 33007, kFirstNebulaItem = 33119,
                          kFirstGalaxyItem = 33031;

    explicit CDeepSkyFilterPage(CNX3Doc* doc);
    ~CDeepSkyFilterPage() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CRangeSlider* GetSlider(int id) const { return id == kMagnitudeSlider ? m_pMagnitudes : id == kLabelSlider ? m_pLabelled : nullptr; }
    CPictureWnd* GetClassButton(int i) const { return i >= 0 && i < kClasses ? m_classButtons[i] : nullptr; }
    // The choice fields: 0 labels, 1 star clusters, 2 nebulae, 3 galaxies.
    CMenuChoiceField* GetField(int i) const { return i >= 0 && i < 4 ? m_fields[i] : nullptr; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EnableGroups();

    CRangeSlider* m_pMagnitudes;
    CRangeSlider* m_pLabelled;
    CMenuChoiceField* m_fields[4] = {};
    CPictureWnd* m_classButtons[kClasses] = {};
    DibFile m_icons;
    CachedBitmap* m_pScale;
    // Page values.
    int m_labelKind = 0;
    int m_mode[3] = {};          // clusters, nebulae, galaxies
    int m_magnitudeLow = 0, m_magnitudeHigh = 0, m_labelMagnitude = 0;
    int m_groups[4] = {};        // clusters, nebulae, active sources, galaxies (check ids 1714 .. 1717)
    int m_undefined = 0, m_labelsOn = 0;
    int m_classOn[kClasses] = {};
};
