// The filter box's "Stars" page: the catalogue the stars are restricted to, icons or
// images, labels and their kind, the magnitude range shown and labelled, the luminosity
// classes and spectral types shown (and stars without them), and the colour saturation.
// Magnitudes are codes c = (magnitude + 2) x 10; spectral types 10 + 10 x class + subclass
// (O .. M); luminosity classes 0 (Ia) .. 7 (VII).
#pragma once
#include "filters/filterbox.h"

class CachedBitmap;
class CMenuChoiceField;
class CRangeSlider;

class CStarsFilterPage : public CFilterPage {
public:
    enum : int {
        kMagnitudeSlider = 2658, kLabelSlider = 2659, kLuminositySlider = 2654, kSpectralSlider = 2653,
        kSaturationSlider = 2655, kSaturationField = 1001, kLabelsCheck = 1648, kLuminosityUndefined = 1657,
        kSpectralUndefined = 2182,
    };
    static constexpr UINT kFirstCatalogueItem = 33933, kFirstLabelItem = 33940, kFirstShowItem = 33975;

    explicit CStarsFilterPage(CNX3Doc* doc);
    ~CStarsFilterPage() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CRangeSlider* GetSlider(int id) const;
    CMenuChoiceField* GetCatalogueField() const { return m_pCatalogueField; }
    CMenuChoiceField* GetShowField() const { return m_pShowField; }
    CMenuChoiceField* GetLabelField() const { return m_pLabelField; }
    // The saturation field loses the focus: its value is clamped to 0 .. 100 and stored.
    void CommitSaturation();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CRangeSlider* m_pSpectral;
    CRangeSlider* m_pLuminosity;
    CRangeSlider* m_pSaturation;
    CRangeSlider* m_pMagnitudes;
    CRangeSlider* m_pLabelled;
    CMenuChoiceField* m_pCatalogueField = nullptr;
    CMenuChoiceField* m_pShowField = nullptr;
    CMenuChoiceField* m_pLabelField = nullptr;
    CachedBitmap* m_pMagnitudeScale;
    CachedBitmap* m_pSpectralScale;
    // Page values.
    int m_catalogue = 0, m_show = 1, m_labelKind = 0;
    int m_luminosityUndefined = 0, m_spectralUndefined = 0, m_labelsOn = 0;
    int m_saturation = 50;
    int m_magnitudeLow = 0, m_magnitudeHigh = 0, m_labelMagnitude = 0;
    int m_luminosityLow = 0, m_luminosityHigh = 7, m_spectralLow = 10, m_spectralHigh = 80;
};
