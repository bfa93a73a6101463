// Text typed into the Location and Aim panels' fields (longitude and latitude degrees,
// minutes and seconds, distance, direction, roll and zoom) and committed with Enter, in
// every position type: nothing may crash, and every value that reaches the document lies
// within its range.
#include "document/nx3doc.h"
#include "framework/codes.h"
#include "panels/aimui.h"
#include "panels/locationui.h"
#include "panels/panelmanager.h"
#include "panels/panelservices.h"
#include "panels/panelunits.h"
#include "panels/panelwnd.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct Setup {
    CWnd host;
    PanelManager manager{nullptr};
    CNX3Doc doc;
    NXLocationUI location{&manager};
    NXViewUI aim{&manager};
    PanelWnd* locationPanel = nullptr;
    PanelWnd* aimPanel = nullptr;

    Setup()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        NXSetMessageBoxTestHook([](LPCSTR, LPCSTR, UINT) { return IDOK; });
        g_PanelServices.messageBox = [](CWnd*, LPCSTR, LPCSTR, UINT) { return IDOK; };
        g_PanelServices.aimMessageBox = [](LPCSTR) { return IDOK; };
        manager.GetResources()->SetResourceId(768);
        if (!manager.GetResources()->Load())
            std::abort();
        manager.GetObjectMenus().Initialize();
        host.CreateEx(0, AfxRegisterWndClass(0), "fuzz", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr);
        *manager.LocationExpanded() = 1;
        *manager.AimExpanded() = 1;
        locationPanel = new PanelWnd;
        aimPanel = new PanelWnd;
        if (!locationPanel->Create(&host, 3, manager.GetResources()) || !aimPanel->Create(&host, 5, manager.GetResources()))
            std::abort();
        location.SetDocument(&doc);
        location.AttachWindow(locationPanel);
        aim.SetDocument(&doc);
        aim.AttachWindow(aimPanel);
        location.BuildControls();
        aim.BuildControls();
    }
};

const int kLocationFields[] = {37713, 37714, 37715, 37716, 37717, 37718, 37719, 37720, 37721, 37722, 37723};
const int kAimFields[] = {37765, 37767, 37768, 37793, 37794, 37795, 37796, 37797, 37798};

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* s = new Setup;
    if (size < 2)
        return 0;
    CNX3Doc& doc = s->doc;
    // First byte: owner body and position type; then "field byte, text up to a newline" pairs.
    const int owner = data[0] % 11;
    const int type = (data[0] / 11) % 4;
    doc.SetPositionOwner(OBJ_BODY, type == PositionType::Heliocentric ? 10 : owner, 1);
    doc.SetPositionType(type, 1);
    doc.SetAzmAltMode(data[1] & 1);
    doc.RecomputeState();
    g_PanelEditTracking = 0;
    s->location.UpdateFromDocument();
    s->aim.UpdateFromDocument();
    g_PanelEditTracking = 1;
    size_t i = 2;
    while (i < size) {
        const uint8_t pick = data[i++];
        std::string text;
        while (i < size && data[i] != '\n' && text.size() < 24)
            text += char(data[i++]);
        ++i;
        if (pick & 0x80) {
            const int id = kAimFields[(pick & 0x7F) % (sizeof kAimFields / sizeof kAimFields[0])];
            s->aimPanel->SetControlText(id, text.c_str());
        } else {
            const int id = kLocationFields[pick % (sizeof kLocationFields / sizeof kLocationFields[0])];
            if (id == 37723 || id == 37716 || id == 37717 || id == 37721)
                s->locationPanel->ScrollListField(id, text.empty() ? 0 : text[0] & 3);
            else
                s->locationPanel->SetControlText(id, text.c_str());
        }
    }
    s->manager.CommitEdits();
    s->location.CommitEdits();
    s->aim.CommitEdits();
    double lon = 0, lat = 0, dist = 0;
    doc.GetPositionValue(lon, lat, dist);
    Check(std::isfinite(lon) && std::isfinite(lat) && std::isfinite(dist));
    Check(std::fabs(lat) <= 1.5707963267948966);
    Check(dist >= 0);
    const double zoom = doc.GetZoomValue();
    Check(zoom >= 0.26 * (1 - 1e-9) && zoom <= 9999 * (1 + 1e-9));
    Check(std::abs(doc.UpdateRollAngle()) <= 180);
    double a = 0, b = 0;
    doc.GetDirectionValue(a, b);
    Check(std::isfinite(a) && std::isfinite(b) && std::fabs(b) <= 1.5707963267948966 + 1e-9);
    return 0;
}
