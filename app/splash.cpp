#include "app/splash.h"
#include "app/mediapaths.h"
#include "app/nx3app.h"
#include "framework/picture.h"
#include <fstream>

BEGIN_MESSAGE_MAP(CSplashWnd, CFrameWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

int CachedBitmap::Load()
{
    Release();
    std::ifstream in(NXResolvePath(m_path), std::ios::binary);
    if (!in)
        return 1;
    // A .pic file is a JPEG stream; the largest picture the decoder takes is far
    // below this.
    constexpr size_t kMaxFileBytes = 64u << 20;
    std::vector<uint8_t> bytes;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > kMaxFileBytes)
            return 1;
    }
    JpegUse use;
    if (!use.ok())
        return 1;
    JpegProbeRecord probe{bytes.data(), long(bytes.size())};
    if (JpegProbe(&probe) != 0 || probe.width <= 0 || probe.height <= 0 ||
        long(probe.width) * probe.height > kMaxPicPixels || (probe.components != 1 && probe.components != 3))
        return 1;
    // The decoder's own rows: three bytes a pixel (red, green, blue), one for grey.
    std::vector<uint8_t> rows(size_t(probe.width) * size_t(probe.height) * size_t(probe.components));
    if (JpegDecode(bytes.data(), long(bytes.size()), rows.data(), probe.width, nullptr, 2, 4, probe.height) != 0)
        return 1;
    m_pixels.resize(size_t(probe.width) * size_t(probe.height));
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        const uint8_t* p = rows.data() + i * size_t(probe.components);
        const uint32_t r = p[0], g = probe.components == 3 ? p[1] : p[0], b = probe.components == 3 ? p[2] : p[0];
        m_pixels[i] = (r << 16) | (g << 8) | b;
    }
    m_width = probe.width;
    m_height = probe.height;
    return 0;
}

void CachedBitmap::Draw(CDC* pDC, int x, int y, int width, int height, int sourceX, int sourceY)
{
    if (!pDC || m_pixels.empty() || width <= 0 || height <= 0)
        return;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = m_width;
    bmi.bmiHeader.biHeight = -m_height;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(pDC->GetSafeHdc(), x, y, DWORD(width), DWORD(height), sourceX, sourceY, 0, UINT(m_height),
                        m_pixels.data(), &bmi, DIB_RGB_COLORS);
}

void CachedBitmap::Release()
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = m_height = 0;
}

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
    return CreateEx(0, cls, "", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, left, top, 301 + 2 * fx, 301 + 2 * fy,
                    owner->GetSafeHwnd(), nullptr);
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
