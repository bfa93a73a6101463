#include "app/nx3view.h"
#include "app/nx3doc.h"

IMPLEMENT_DYNCREATE(CNX3View, CObject)
BEGIN_MESSAGE_MAP(CNX3View, CView)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CNX3View::CNX3View() = default;
CNX3View::~CNX3View() = default;

CNX3Doc* CNX3View::GetDocument() const
{
    return dynamic_cast<CNX3Doc*>(CView::GetDocument());
}

void CNX3View::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(0, 0, 0));
}

BOOL CNX3View::OnEraseBkgnd(CDC*)
{
    return TRUE;  // OnDraw covers the whole window
}

int CNX3View::AnimateStep(long)
{
    return 0;
}
