// The editor of an orbit (asteroid, comet, spacecraft): the elements at an epoch, the
// passage time that can stand for element 9, the validity dates, the brightness and size.
// One dialog serves the three kinds; each kind's class copies its record in and out.
#pragma once
#include "usercat/editors/editorbase.h"

enum class OrbitKind { Asteroid, Comet, Spacecraft };

// The working values, in editing units (angles in degrees, the distance in its unit).
struct OrbitValues {
    int basePlane = 0, equinox = 2, element1 = 0, element9 = 0, timeScale = 0, unit = 2;
    int centralBody = 9;   // spacecraft: 0-8 the planets, 9 the Sun
    editorrules::FieldDate epoch;
    int32_t epochDay = 0;
    double epochFraction = 0;
    editorrules::PassageTime passage;
    int32_t passageDay = 0;
    double passageFraction = 0;
    double distance = 1, inclination = 0, e = 0, node = 0, angle = 0, pericentre = 0;
    double H = 0, diameter = 0, G = 0;
    editorrules::FieldDate validFrom, validTo;
    int32_t fromDay = 0, toDay = 0;
    double fromFraction = 0.5, toFraction = 0.5;
    double radialForce = 0, transverseForce = 0;

    // The epoch from a record (day number negated before Christ) and element 9 with it (the
    // code in the order of its menu): an angle, or a passage time (a Julian date).
    void LoadEpoch(int32_t storedDay, double fraction, int element9Code, double element9);
    // A validity day as stored (negated before Christ).
    static void LoadValidity(double stored, int32_t& day, double& fraction);
    // Element 9 as the record keeps it.
    double StoredElement9() const;
};

class COrbitEditorDialog : public CUserEditorDialog {
public:
    const OrbitValues& Values() const { return m_v; }

protected:
    COrbitEditorDialog(OrbitKind kind, UINT templateId, const UserEditorTools& tools, CWnd* parent);

    void BuildFields() override;
    void ReadFields(CDataExchange* pDX) override;
    void ValidateFields(CDataExchange* pDX) override;
    void ShowFields() override;
    bool HandleCommand(UINT id) override;
    bool HandleFieldMessage(UINT message, int id, LPARAM lParam) override;
    bool TextRuleOf(int id, editorrules::TextRule& rule) const override;
    void TrackFieldMenu(UINT menuId, LPARAM point) override;

    OrbitValues m_v;

private:
    void ShowElement9Fields();
    void ShowBasePlane();
    void DistanceBounds(double& low, double& high) const;
    void CheckDate(CDataExchange* pDX, const editorrules::FieldDate& date, int32_t& day, double& fraction, int yearId);
    bool HasValidity() const { return m_kind != OrbitKind::Asteroid; }
    OrbitKind m_kind;
    CDropDownField* m_planeField = nullptr;   // spacecraft
};
