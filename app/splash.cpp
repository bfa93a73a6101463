#include "app/splash.h"
#include "document/mediapaths.h"
#include "app/nx3app.h"

BEGIN_MESSAGE_MAP(CSplashWnd, CFrameWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSplashWnd::CSplashWnd() = default;

CSplashWnd::~CSplashWnd()
{
    delete m_pPicture;
}

BOOL CSplashWnd::Create()
{
    CNX3App* app = GetNX3App();
    auto* owner = new CFrameWnd;
    if (!owner->CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr)) {
        delete owner;
        return FALSE;
    }
    if (app)
        app->m_pSplashOwner = owner;
    const int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
    const int left = (GetSystemMetrics(SM_CXSCREEN) - 301 - 2 * fx) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - 301 - 2 * fy) / 2;
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(BLACK_BRUSH), nullptr);
    // The outer rectangle is centred; the size given at creation is the inside's.
    if (!CreateEx(0, cls, "", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, left, top, 301, 301, owner->GetSafeHwnd(),
                  nullptr))
        return FALSE;
    // The loading that follows keeps the program from drawing until the splash goes: the
    // window is drawn, picture and all, as soon as the window manager has put it on the
    // screen.
    NXWaitForWindowPlacement(m_hWnd, 1000);
    UpdateWindow();
    return TRUE;
}

void CSplashWnd::PostNcDestroy()
{
    delete this;
}

BOOL CSplashWnd::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(0, 0, 0));
    if (!m_pPicture) {
        m_pPicture = new CachedBitmap;
        m_pPicture->SetPath(ResolveMediaPath("Media:Start:Loading.pic"));
        if (m_pPicture->Load() != 0)
            AfxMessageBox("Error loading file Media:Start:Loading.pic", MB_OK);
    }
    m_pPicture->Draw(pDC, client.left + (client.Width() - m_pPicture->GetWidth()) / 2,
                     client.top + (client.Height() - m_pPicture->GetHeight()) / 2, m_pPicture->GetWidth(),
                     m_pPicture->GetHeight(), 0, 0);
    return TRUE;
}
