// The 3-D window of the star and Sun windows' POSITION IN SPACE pages: the star (or
// the Sun) among the named stars of the solar neighbourhood at 10, 100 or 1000 parsecs.
#pragma once
#include "objinfo/spacewnd.h"
#include "objinfo/stars/starrecord.h"

class CStarNeighbourhoodWnd : public CSpacePositionWnd {
public:
    // record: the star window's record (not owned), null for the Sun.
    explicit CStarNeighbourhoodWnd(const StarInfoRecord* record);
    // The eye stands at the scale's distance; 10, 100 and 1000 pc choose the first,
    // second and third group (a larger size keeps the group).
    void SetScale(float size, BOOL redraw) override;
    void SetObjectName() override;
    void SetObjectPosition() override;
    // The three groups of "CATALOGS:stars.txt".
    void LoadLandmarks() override;
    const StarInfoRecord* m_pInfo;
};
