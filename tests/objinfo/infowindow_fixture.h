// The running program (offscreen) in the built data tree on 2020 December 21, noon, for
// the information windows: opened by the command language, unfolded, their controls read.
// The windows' remembered place, page and unfolding are cleared before and after.
#pragma once
#include "objinfo/objectinfo.h"
#include "document/cmdtargets.h"
#include "sky/deepsky_catalogue.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include "sky/stars.h"
#include "tests/app/view_fixture.h"
#include <functional>
#include <string>

namespace infotest {

inline std::string ItemText(CWnd* wnd, int id)
{
    char text[256] = "";
    wnd->GetDlgItemText(id, text, sizeof text);
    return text;
}

inline bool Visible(CWnd* wnd, int id)
{
    CWnd* c = wnd->GetDlgItem(id);
    return c && (c->GetStyle() & WS_VISIBLE);
}

class InfoWindowFixture : public viewtest::DataTreeFixture {
protected:
    // prefix names the test's folders.
    explicit InfoWindowFixture(const char* prefix) : m_prefix(prefix) {}
    void SetUp() override
    {
        ForgetPlace();
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree(m_prefix, d);
        if (HasFatalFailure())
            return;
        FillScreenAndSetTime(2459205.0);  // 2020 December 21, noon
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
    }
    void TearDown() override
    {
        ForgetPlace();
        viewtest::DataTreeFixture::TearDown();
    }
    // The window a statement such as "LOAD DIALOG INFO 6 4;" opens (null: none).
    CObjectInfoDialog* Open(const char* statement)
    {
        ExecuteString(doc, statement);
        NXPumpMessages(10);
        return frame->ObjectInfoDialog();
    }
    // The same, unfolded by More... (a window that opens unfolded is left so)
    CObjectInfoDialog* Unfold(const char* statement)
    {
        CObjectInfoDialog* d = Open(statement);
        if (d && !d->m_expanded) {
            d->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
            NXPumpMessages(10);
        }
        return d;
    }
    // Page `index` of the window a statement opens, unfolded, made the sheet's active page
    // (null: no window, no sheet or no such page).
    CWnd* UnfoldedPage(const char* statement, int index)
    {
        CObjectInfoDialog* d = Unfold(statement);
        if (!d || !d->m_pSheet || index >= d->m_pSheet->GetPageCount())
            return nullptr;
        d->m_pSheet->SetActivePage(index);
        NXPumpMessages(5);
        return d->m_pSheet->GetActivePage();
    }
    // Closes the information window that is open, if any.
    void CloseInfoWindow()
    {
        if (CObjectInfoDialog* d = frame->ObjectInfoDialog()) {
            d->SendMessage(WM_COMMAND, IDC_INFO_CLOSE, 0);
            NXPumpMessages(10);
        }
    }
    // The id of the first deep-sky catalogue object that pred accepts, -1 when there is none.
    int32_t DeepSkyWhere(const std::function<bool(const DeepSkyRecord&)>& pred)
    {
        T_NonStellars* layer = doc->m_pSky ? doc->m_pSky->GetNonStellarsLayer() : nullptr;
        if (!layer || !layer->LoadCatalogue())
            return -1;
        const DeepSkyCatalogue& c = layer->Catalogue();
        for (int i = 0; i < c.RecordCount(); ++i)
            if (pred(c.Record(i)))
                return int32_t((uint32_t(c.Record(i).subtype) << 16) | uint16_t(c.Record(i).number));
        return -1;
    }
    // The brightest star within a degree of the place (degrees), -1 when there is none.
    int32_t BrightestStarNear(double raDeg, double decDeg)
    {
        T_Stars* stars = doc->m_pSky ? doc->m_pSky->GetStarsLayer() : nullptr;
        if (!stars)
            return -1;
        const double deg = 3.14159265358979323846 / 180;
        ObjectRefArray near;
        stars->FindNear(raDeg * deg, decDeg * deg, &near, 1 * deg);
        int32_t id = -1;
        double brightest = 99;
        for (INT_PTR i = 0; i < near.GetSize(); ++i)
            if (stars->GetMagnitude(near[i].m_id) < brightest) {
                brightest = stars->GetMagnitude(near[i].m_id);
                id = near[i].m_id;
            }
        return id;
    }

    // The statements that open the information window of Sirius, of the Messier object n and
    // of the first deep-sky object of a class; they name -1 when the catalogue has none.
    std::string SiriusWindow() { return "LOAD DIALOG INFO 2 " + std::to_string(BrightestStarNear(101.287, -16.716)) + ";"; }
    std::string MessierWindow(int n)
    {
        return DeepSkyWindow(DeepSkyWhere([n](const DeepSkyRecord& r) { return r.messier == n; }));
    }
    std::string DeepSkyWindowOfClass(DeepSkyDescClass k)
    {
        return DeepSkyWindow(DeepSkyWhere([k](const DeepSkyRecord& r) { return DeepSkyDescClassOf(r.subtype) == k; }));
    }
    static std::string DeepSkyWindow(int32_t id) { return "LOAD DIALOG INFO 1 " + std::to_string(id) + ";"; }

private:
    static void ForgetPlace()
    {
        g_infoDialogRect.right = 0;
        g_infoDialogExpanded = FALSE;
        g_infoDialogPage = 0;
    }
    const char* m_prefix;
};

}  // namespace infotest
