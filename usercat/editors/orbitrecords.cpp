// The three orbit editors: their records copied into the working values and back.
#include "usercat/editors/usereditors.h"
#include "res/resids.h"

#include <cstring>

namespace {

// What all three records share, by their own field names.
template <class R>
void LoadCommon(OrbitValues& v, const R& r)
{
    // These fields are copied one to one, so the record must already be in editing units; no
    // conversion takes place here.
    v.basePlane = r.m_basePlane;
    v.equinox = r.m_equinox;
    v.element1 = r.m_distanceCode;
    v.timeScale = r.m_timeScale;
    v.unit = r.m_distanceUnit;
    v.distance = r.m_distance;
    v.e = r.m_e;
    v.inclination = r.m_i;
    v.node = r.m_node;
    v.pericentre = r.m_argPerihelion;
    v.H = r.m_H;
    // The four arguments belong together: the sign of the day number holds the era, and the
    // anomaly code tells whether the last double is a time or an angle.
    v.LoadEpoch(r.m_epochDay, r.m_epochFraction, r.m_anomalyCode, r.m_perihelionTimeOrAnomaly);
}

template <class R>
void StoreCommon(const OrbitValues& v, R& r, const std::string& name)
{
    // sizeof sees the record's own array, so the limit follows each record type; it would become a
    // pointer's size if m_name stopped being an array.
    editorrules::CopyRecordName(r.m_name, sizeof r.m_name, name);
    r.m_basePlane = v.basePlane;
    r.m_equinox = v.equinox;
    r.m_distanceCode = v.element1;
    r.m_anomalyCode = v.element9;   // in the order of its menu, as handed over
    r.m_timeScale = v.timeScale;
    r.m_distanceUnit = v.unit;
    // The editor keeps the day and its era apart, while the record has one signed number for both,
    // so they are joined here.
    r.m_epochDay = editorrules::SignedDay(v.epochDay, v.epoch.era);
    r.m_epochFraction = v.epochFraction;
    r.m_distance = v.distance;
    r.m_e = v.e;
    r.m_i = v.inclination;
    r.m_node = v.node;
    r.m_argPerihelion = v.pericentre;
    r.m_H = v.H;
    // One double serves both times and angles, so it has a meaning only together with the
    // m_anomalyCode written above.
    r.m_perihelionTimeOrAnomaly = v.StoredElement9();
}
}  // namespace

CUserAsteroidDialog::CUserAsteroidDialog(const UserEditorTools& tools, CWnd* parent, UserAsteroidRecord* record)
    : COrbitEditorDialog(OrbitKind::Asteroid, IDD_ASTEROID_EDITOR, tools, parent), m_record(record)
{
    // The record is dereferenced at once and its pointer kept for WriteRecord, so it must not be
    // null and must outlive the dialog.
    LoadCommon(m_v, *record);
    m_v.diameter = record->m_diameter;
    m_v.G = record->m_G;
}

void CUserAsteroidDialog::WriteRecord(const std::string& name)
{
    StoreCommon(m_v, *m_record, name);
    m_record->m_diameter = m_v.diameter;
    m_record->m_G = m_v.G;
}

CUserCometDialog::CUserCometDialog(const UserEditorTools& tools, CWnd* parent, UserCometRecord* record)
    : COrbitEditorDialog(OrbitKind::Comet, IDD_COMET_EDITOR, tools, parent), m_record(record)
{
    LoadCommon(m_v, *record);
    OrbitValues::LoadValidity(record->m_firstValidDay, m_v.fromDay, m_v.fromFraction);
    OrbitValues::LoadValidity(record->m_lastValidDay, m_v.toDay, m_v.toFraction);
    m_v.radialForce = record->m_radialForce;
    m_v.transverseForce = record->m_transverseForce;
}

void CUserCometDialog::WriteRecord(const std::string& name)
{
    StoreCommon(m_v, *m_record, name);
    m_record->m_firstValidDay = editorrules::SignedDay(m_v.fromDay, m_v.validFrom.era);
    m_record->m_lastValidDay = editorrules::SignedDay(m_v.toDay, m_v.validTo.era);
    m_record->m_radialForce = m_v.radialForce;
    m_record->m_transverseForce = m_v.transverseForce;
}

CUserSpacecraftDialog::CUserSpacecraftDialog(const UserEditorTools& tools, CWnd* parent, UserSpacecraftRecord* record)
    : COrbitEditorDialog(OrbitKind::Spacecraft, IDD_SPACECRAFT_EDITOR, tools, parent), m_record(record)
{
    LoadCommon(m_v, *record);
    OrbitValues::LoadValidity(record->m_firstValidDay, m_v.fromDay, m_v.fromFraction);
    OrbitValues::LoadValidity(record->m_lastValidDay, m_v.toDay, m_v.toFraction);
    // The record numbers the Sun 10, while the menu has it at position 9; other codes are the same
    // in both.
    m_v.centralBody = record->m_centralBody == 10 ? 9 : record->m_centralBody;
    m_v.diameter = record->m_diameter;
}

void CUserSpacecraftDialog::WriteRecord(const std::string& name)
{
    StoreCommon(m_v, *m_record, name);
    // This record keeps its validity days as doubles, but a signed whole day is what is written;
    // the loaded fraction does not go back.
    m_record->m_firstValidDay = double(editorrules::SignedDay(m_v.fromDay, m_v.validFrom.era));
    m_record->m_lastValidDay = double(editorrules::SignedDay(m_v.toDay, m_v.validTo.era));
    // Undoes the step in the constructor: menu position 9 goes back as 10, the code
    // FillSpacecraftIntegration takes for the Sun.
    m_record->m_centralBody = m_v.centralBody == 9 ? 10 : m_v.centralBody;
    m_record->m_diameter = m_v.diameter;
}
