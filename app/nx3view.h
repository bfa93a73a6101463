// The sky view: the window the sky is drawn into. Until the sky scene is built it
// shows a black sky.
#pragma once
#include "platform/doc_document.h"

class CNX3Doc;

class CNX3View : public CView {
    DECLARE_DYNCREATE(CNX3View)
public:
    CNX3View();
    ~CNX3View() override;
    CNX3Doc* GetDocument() const;
    void OnDraw(CDC* pDC) override;
    // The window the sky is drawn in.
    CWnd* GetSkyWnd() { return this; }
    // One step of every running activity; 0 when the idle pass should go on.
    int AnimateStep(long count);

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
