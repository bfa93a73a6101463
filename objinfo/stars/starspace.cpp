#include "objinfo/stars/starspace.h"
#include "framework/constants.h"
#include "objinfo/infofiles.h"
#include "objinfo/stars/landmarks.h"
#include "objinfo/stars/starpagesmodel.h"
#include "res/resids.h"
#include <cmath>
#include <cstring>

CStarNeighbourhoodWnd::CStarNeighbourhoodWnd(const StarInfoRecord* record) : m_pInfo(record)
{
    const double d = record ? StarDistanceParsecs(record->parallax) : 0;
    if (d > 0)
        m_objectPos.Set(d * std::cos(record->dec) * std::cos(record->ra), d * std::cos(record->dec) * std::sin(record->ra),
                        d * std::sin(record->dec));
}

void CStarNeighbourhoodWnd::SetScale(float size, BOOL redraw)
{
    m_eyeDistance = size;
    if (size <= 10)
        m_range = 0;
    else if (size <= 100)
        m_range = 1;
    else if (size <= 1000)
        m_range = 2;
    CSpacePositionWnd::SetScale(size, redraw);
}

void CStarNeighbourhoodWnd::SetObjectName()
{
    if (m_pInfo) {
        std::strncpy(m_objectName, m_pInfo->name.c_str(), sizeof m_objectName - 1);
        m_objectName[sizeof m_objectName - 1] = 0;
    } else {
        CString sun;
        sun.LoadString(IDS_SUN);
        std::strncpy(m_objectName, sun, sizeof m_objectName - 1);
    }
}

void CStarNeighbourhoodWnd::SetObjectPosition()
{
    if (m_pInfo) {
        m_objectRa = m_pInfo->ra;
        m_objectDec = m_pInfo->dec;
        m_objectPlaced = StarDistanceParsecs(m_pInfo->parallax) > 0;
    } else {
        m_objectRa = m_objectDec = 0;
        m_objectPlaced = TRUE;
    }
}

void CStarNeighbourhoodWnd::LoadLandmarks()
{
    const LandmarkGroups g = ParseLandmarkGroups(ReadInfoTextFile("CATALOGS:stars.txt"));
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> names;
        std::vector<Point3D> points;
        for (const Landmark& l : g.group[i]) {
            const double lon = l.ra * kPiElevenDigits / 180, lat = l.dec * kPiElevenDigits / 180;
            names.push_back(l.name);
            points.emplace_back(l.distance * std::cos(lat) * std::cos(lon), l.distance * std::cos(lat) * std::sin(lon),
                                l.distance * std::sin(lat));
        }
        SetLandmarks(i, std::move(names), std::move(points));
    }
}
