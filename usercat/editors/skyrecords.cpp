// The star and deep-sky editors: their records copied into the working values and back.
#include "usercat/editors/usereditors.h"
#include "framework/constants.h"
#include "res/resids.h"

#include <algorithm>
#include <cstring>

namespace {
// Milliarcseconds in a radian, about 206,264,806. The records hold proper motions in radians, so
// loading multiplies by this and storing divides by it.
constexpr double kMasPerRadian = kRadToDegRounded * 3600 * 1000;

// The name, equinox, position and magnitude both records have.
template <class R>
void LoadPosition(SkyObjectValues& v, const R& r)
{
    v.equinox = r.m_equinox;
    v.ra = r.m_ra;
    v.dec = r.m_dec;
    v.magnitude = r.m_magnitude;
    // Must come after ra and dec are set, as the pieces are worked out from them.
    v.SplitPosition();
}

template <class R>
void StorePosition(const SkyObjectValues& v, R& r, const std::string& name)
{
    editorrules::CopyRecordName(r.m_name, sizeof r.m_name, name);
    r.m_equinox = v.equinox;
    // The radians are stored, not the pieces, so ValidateFields must have rebuilt them from the
    // fields first.
    r.m_ra = v.ra;
    r.m_dec = v.dec;
    r.m_magnitude = v.magnitude;
}
}  // namespace

CUserStarDialog::CUserStarDialog(const UserEditorTools& tools, CWnd* parent, UserStarRecord* record)
    : CSkyObjectEditorDialog(SkyObjectKind::Star, IDD_STAR_EDITOR, tools, parent), m_record(record)
{
    LoadPosition(m_v, *record);
    m_v.properMotionRa = record->m_properMotionRa * kMasPerRadian;
    m_v.properMotionDec = record->m_properMotionDec * kMasPerRadian;
    // The record packs class and digit into one number with the classes counted from 1: 52 gives
    // class 4, digit 2. A code below 10 gives class -1.
    m_v.spectralClass = record->m_spectralClass / 10 - 1;
    m_v.spectralDigit = record->m_spectralClass % 10;
    m_v.luminosity = record->m_luminosityClass;
    m_v.radialVelocity = record->m_radialVelocity;
    m_v.colourUB = record->m_colourUB;
    m_v.colourBV = record->m_colourBV;
    m_v.distance = record->m_distanceLy;
}

void CUserStarDialog::WriteRecord(const std::string& name)
{
    StorePosition(m_v, *m_record, name);
    // The inverse of the unpacking in the constructor: class 4 and digit 2 give 10 * 5 + 2 = 52.
    m_record->m_spectralClass = 10 * (m_v.spectralClass + 1) + m_v.spectralDigit;
    m_record->m_distanceLy = m_v.distance;
    m_record->m_radialVelocity = m_v.radialVelocity;
    m_record->m_properMotionRa = m_v.properMotionRa / kMasPerRadian;
    m_record->m_properMotionDec = m_v.properMotionDec / kMasPerRadian;
    m_record->m_colourUB = m_v.colourUB;
    m_record->m_colourBV = m_v.colourBV;
    m_record->m_luminosityClass = m_v.luminosity;
}

CUserDeepSkyDialog::CUserDeepSkyDialog(const UserEditorTools& tools, CWnd* parent, UserDeepSkyRecord* record)
    : CSkyObjectEditorDialog(SkyObjectKind::DeepSky, IDD_DEEPSKY_EDITOR, tools, parent), m_record(record)
{
    LoadPosition(m_v, *record);
    // The record's subtype and the menu's code are different numberings. This call and
    // DeepSkySubtype in WriteRecord have to undo each other, or saving would alter an untouched
    // type.
    m_v.typeCode = editorrules::DeepSkyMenuCode(record->m_subtype);
    m_v.positionAngle = record->m_positionAngle;
    m_v.largest = record->m_largestDimension;
    m_v.smallest = record->m_smallestDimension;
    m_v.distance = record->m_distance;
}

void CUserDeepSkyDialog::WriteRecord(const std::string& name)
{
    StorePosition(m_v, *m_record, name);
    m_record->m_subtype = editorrules::DeepSkySubtype(m_v.typeCode);
    m_record->m_distance = m_v.distance;
    m_record->m_positionAngle = m_v.positionAngle;
    m_record->m_largestDimension = m_v.largest;
    m_record->m_smallestDimension = m_v.smallest;
}
