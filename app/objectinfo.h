// The object-information dialogs as the main frame, the document and the sky view use
// them; the dialogs themselves come with their own subsystem.
#pragma once
#include "app/dialogbases.h"

class CObjectInfoDialog : public CNXDialog {
public:
    using CNXDialog::CNXDialog;
    // Which entry of the view's picked list and which object the dialog shows.
    void SetObject(int16_t listIndex, int32_t objectId, BOOL refresh)
    {
        m_listIndex = listIndex;
        m_objectId = objectId;
        (void)refresh;
    }
    // Remembers the dialog's state for the next one and destroys the window.
    void SaveStateAndClose()
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    // 0: nothing to mark; 1: a direction (a, b in radians); else a point of the sky window.
    virtual int16_t GetRaDec(double& a, double& b)
    {
        a = b = 0;
        return 0;
    }
    // Called after every refresh of the document.
    virtual void OnDocumentRefresh() { ++m_refreshes; }

    int16_t m_listIndex = 0;
    int32_t m_objectId = -1;
    int m_refreshes = 0;
};
