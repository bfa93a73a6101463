// The star information window: the strip of a catalogue or user star.
#pragma once
#include "objinfo/objectinfo.h"
#include "objinfo/stars/starstrip.h"

class CStarInfoDialog : public CObjectInfoDialog {
public:
    explicit CStarInfoDialog(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // Reads the star's record from the stars layer of the active document.
    void SetObject(int16_t listIndex, int32_t objectId, BOOL refresh) override;
    // The star's J2000 direction at the document's time (proper motion, parallax,
    // aberration).
    int16_t GetRaDec(double& a, double& b) override;
    void UpdateFields() override;

    StarInfoRecord m_info;
    bool m_hasRecord = false;
};
