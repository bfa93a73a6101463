// The editor of a fixed object of the sky (a star or a deep-sky object): its position as
// right ascension and declination in an equinox, its brightness, distance and the kind's
// own data. One dialog serves both kinds; each kind's class copies its record in and out.
#pragma once
#include "usercat/editors/editorbase.h"

enum class SkyObjectKind { Star, DeepSky };

// The working values, in editing units (positions in radians, proper motions in mas/yr).
struct SkyObjectValues {
    int equinox = 2;
    int16_t raHours = 0, raMinutes = 0, decDegrees = 0, decMinutes = 0;
    double raSeconds = 0, decSeconds = 0;
    int negative = 0;
    double ra = 0, dec = 0;
    double magnitude = 0, distance = -1;
    // Stars.
    int spectralClass = 0, spectralDigit = 0, luminosity = 0, radialVelocity = 0;
    double properMotionRa = 0, properMotionDec = 0, colourUB = 0, colourBV = 0;
    // Deep-sky objects.
    int typeCode = 0, positionAngle = 0;
    double largest = 0, smallest = 0;

    // Splits the position into the pieces the fields show (60 seconds carried into the
    // minutes, 60 minutes into the next unit, 24 hours shown as 0).
    void SplitPosition();
};

class CSkyObjectEditorDialog : public CUserEditorDialog {
public:
    const SkyObjectValues& Values() const { return m_v; }

protected:
    CSkyObjectEditorDialog(SkyObjectKind kind, UINT templateId, const UserEditorTools& tools, CWnd* parent);

    void BuildFields() override;
    void ReadFields(CDataExchange* pDX) override;
    void ValidateFields(CDataExchange* pDX) override;
    void ShowFields() override;
    bool HandleCommand(UINT id) override;
    bool HandleFieldMessage(UINT message, int id, LPARAM lParam) override;
    bool TextRuleOf(int id, editorrules::TextRule& rule) const override;
    void TrackFieldMenu(UINT menuId, LPARAM point) override;
    void OnFieldFocus(int id) override;

    SkyObjectValues m_v;

private:
    void ShowSpectrum();
    void ShowType();
    void ShowDistance();
    UINT DistanceMenu() const;
    SkyObjectKind m_kind;
    bool m_checkedOnce = false;
    std::string m_distanceText;
};
