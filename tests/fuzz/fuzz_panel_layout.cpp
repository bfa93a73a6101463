// The panel layout resource from outside (a localised bundle can replace RCDATA 768): its
// sizes and control sets looked up, and every set built into a panel window.
#include "panels/layout_resource.h"
#include "panels/panelwnd.h"
#include <QCoreApplication>
#include <QEvent>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static PanelResourceSet* resources = [] {
        auto* r = new PanelResourceSet;
        r->SetResourceId(768);
        if (!r->Load())   // the program's own layout, bitmap and fonts
            std::abort();
        return r;
    }();
    static CWnd* parent = [] {
        auto* w = new CWnd;
        if (!w->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr))
            std::abort();
        return w;
    }();
    const std::vector<uint8_t> bytes(data, data + size);   // exactly the input, nothing after it
    resources->SetLayoutData(bytes.data(), bytes.size());
    auto* panel = new PanelWnd;
    if (!panel->Create(parent, 4, resources))
        std::abort();
    for (int id : {-1, 0, 1, 2, 3, 4, 9, 10, 13, 14, 255}) {
        int w, h;
        resources->FindLayout(id, w, h);
        panel->SizeToLayout(id);
        panel->BuildControls(id);
    }
    panel->DestroyWindow();   // the panel and its controls free themselves
    // Their widgets go when the event loop next runs, as in the program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
