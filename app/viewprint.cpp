// The sky view's printing: File, Print draws the sky as a chart on one page, with the
// legend's page layout mapped onto the printer's printable area and the chart drawn
// by the scene's paper paths; File, Print Setup keeps the printer choice for it.
#include "app/mainfrm.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "app/printcaption.h"
#include "platform/doc_print.h"
#include "legend/printlegend.h"
#include <cmath>

// Widens one side of the page to the device's proportions, so both axes get the same scale and the
// whole page fits. A page of 200 by 100 on 3000 by 3000 pixels has 30 >= 15, keeps its width and
// becomes 200 by 200, 15 pixels to a unit. Sizes of zero or less are raised to 1, since a zero
// extent cannot be mapped.
CSize CNX3View::PrintWindowExtent(int w, int h, int deviceWidth, int deviceHeight)
{
    if (w <= 0 || h <= 0 || deviceWidth <= 0 || deviceHeight <= 0)
        return CSize(std::max(w, 1), std::max(h, 1));
    if (double(deviceHeight) / h >= double(deviceWidth) / w)
        return CSize(w, int(double(w) / deviceWidth * deviceHeight + 0.5));
    return CSize(int(double(h) / deviceHeight * deviceWidth + 0.5), h);
}

// The limits are stored in tenths with an offset of 2: 85 reads as 6.5. A small zoom lowers the
// faint end: zoom 0.1 gives about 2.99, while zoom 1 gives about 7.99 and leaves 6.5 alone. A zoom
// of zero or NaN leaves the stored limit.
void CNX3View::PrintMagnitudeRange(const DisplaySettings& s, double zoom, double& brightest, double& faintest)
{
    brightest = s.m_starBrightLimit / 10.0 - 2;
    faintest = s.m_starFaintLimit / 10.0 - 2;
    if (zoom > 0 && std::isfinite(zoom)) {
        const double limit = 5 * std::log10(0.6 * zoom) + 7.1 + 2;
        if (limit < faintest)
            faintest = limit;
    }
}

// Only fills in the legend's texts and ranges; DrawPage paints them, so OnPrint calls this first.
void CNX3View::DrawPrintCaption()
{
    CNX3Doc* doc = GetDocument();
    PrintLegend* legend = doc ? doc->GetPrintLegend() : nullptr;
    if (!legend)
        return;
    const SkyViewState& v = doc->m_view;
    CString fov;
    FormatFieldOfView(fov, v.m_screenSize[0], v.m_screenSize[1], TRUE);
    const PrintCaptionTexts t = ComposePrintCaption(*doc, std::string(static_cast<const char*>(fov)));
    m_placeName = t.placeName;
    m_targetName = t.targetName;
    legend->SetTimeText(t.timeKind.c_str(), t.date.c_str(), t.time.c_str());
    legend->SetLocationText(m_placeName.c_str(), t.longitude.c_str(), t.latitude.c_str(), t.distance.c_str());
    legend->SetViewText(m_targetName.c_str(), t.viewLine1.c_str(), t.viewLine2.c_str(), t.viewLine3.c_str());
    legend->SetGuidesText(t.grids.c_str(), t.fieldOfView.c_str());
    double brightest = 0, faintest = 0;
    PrintMagnitudeRange(doc->GetDisplaySettings(), doc->GetZoomValue(), brightest, faintest);
    legend->SetMagnitudeRange(brightest, faintest);
    legend->SetSymbolStates(&doc->GetDisplaySettings());
}

// Starts the framework's run, which calls OnPreparePrinting, OnBeginPrinting, then OnPrepareDC and
// OnPrint for the page, and OnEndPrinting. If preparing fails, the others are not called.
void CNX3View::PrintSkyView()
{
    OnFilePrint();
}

void CNX3View::OnFilePrintDirect()
{
    // The platform's print run always asks; a direct print is the same run.
    OnFilePrint();
}

void CNX3View::OnFilePrintSetup()
{
    CPrintDialog dialog(TRUE);
    if (m_pPrintSetup) {
        // GetDevMode locks the dialog's global memory, so a non-null result needs the
        // GlobalUnlock.
        if (DEVMODE* dm = dialog.GetDevMode()) {
            *dm = *m_pPrintSetup;
            GlobalUnlock(dialog.m_pd.hDevMode);
        }
    }
    if (dialog.DoModal() != IDOK)
        return;
    // Reached only after OK; a cancelled dialog leaves the earlier choice. The block is allocated
    // once and then overwritten.
    if (DEVMODE* dm = dialog.GetDevMode()) {
        if (!m_pPrintSetup)
            m_pPrintSetup = new DEVMODE;
        *m_pPrintSetup = *dm;
        GlobalUnlock(dialog.m_pd.hDevMode);
    }
}

BOOL CNX3View::OnPreparePrinting(CPrintInfo* pInfo)
{
    // The kept choice is put in before DoPreparePrinting shows the dialog, so the user starts from
    // it.
    if (pInfo && m_pPrintSetup) {
        if (DEVMODE* dm = pInfo->m_pPD->GetDevMode()) {
            *dm = *m_pPrintSetup;
            GlobalUnlock(pInfo->m_pPD->m_pd.hDevMode);
        }
    }
    return DoPreparePrinting(pInfo);
}

void CNX3View::OnBeginPrinting(CDC*, CPrintInfo* pInfo)
{
    // The flag stays set for the whole run, and OnEndPrinting must clear it before the layer draws
    // for the screen again.
    if (T_Sky* sky = GetSkyScene())
        if (T_Markers* markers = sky->GetMarkersLayer())
            markers->m_printing = 1;
    if (pInfo) {
        pInfo->SetMinPage(1);
        pInfo->SetMaxPage(1);
    }
}

void CNX3View::OnEndPrinting(CDC*, CPrintInfo*)
{
    if (T_Sky* sky = GetSkyScene())
        if (T_Markers* markers = sky->GetMarkersLayer())
            markers->m_printing = 0;
}

void CNX3View::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnPrepareDC(pDC, pInfo);
    CNX3Doc* doc = GetDocument();
    // The framework also calls this for the screen, with no print info; that DC keeps its mapping.
    if (!pInfo || !pDC || !doc)
        return;
    // The printable area in device pixels, from its size in millimetres.
    const int deviceWidth = int(pDC->GetDeviceCaps(HORZSIZE) / 25.4 * pDC->GetDeviceCaps(LOGPIXELSX));
    // For example, 200 mm at 600 dots per inch is 200 / 25.4 * 600, or 4724 pixels.
    const int deviceHeight = int(pDC->GetDeviceCaps(VERTSIZE) / 25.4 * pDC->GetDeviceCaps(LOGPIXELSY));
    PrintLegend* legend = doc->GetPrintLegend();
    if (!legend)
        return;
    if (pInfo->m_pPD) {
        if (DEVMODE* dm = pInfo->m_pPD->GetDevMode()) {
            legend->SetOrientation(dm->dmOrientation == DMORIENT_LANDSCAPE ? 2 : 1);
            GlobalUnlock(pInfo->m_pPD->m_pd.hDevMode);
        }
    }
    RECT page;
    legend->GetPageRect(&page);
    // The extents are ignored in the fixed mapping modes, so the mode is set before them.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(PrintWindowExtent(page.right - page.left, page.bottom - page.top, deviceWidth, deviceHeight));
    pDC->SetViewportExt(deviceWidth, deviceHeight);
}

void CNX3View::OnPrint(CDC* pDC, CPrintInfo*)
{
    CNX3Doc* doc = GetDocument();
    T_Sky* sky = GetSkyScene();
    PrintLegend* legend = doc ? doc->GetPrintLegend() : nullptr;
    if (!pDC || !doc || !sky || !legend)
        return;
    CPalette* oldPalette = nullptr;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (CPalette* palette = frame ? frame->GetPalette() : nullptr) {
        oldPalette = pDC->SelectPalette(palette, FALSE);
        pDC->RealizePalette();
    }
    legend->ResetBorderLabels();
    DrawPrintCaption();
    legend->DrawPage(pDC, 0, 1.0);

    RECT chart;
    legend->GetChartRect(&chart);
    const int width = chart.right - chart.left, height = chart.bottom - chart.top;
    // The negative origin moves logical (0, 0) to the chart's corner: with chart.left 50, x = 0
    // lands on 50 of the page.
    const CPoint oldOrigin = pDC->SetWindowOrg(-chart.left, -chart.top);

    // Clip to the chart.
    CRect clip(0, 0, width, height);
    // Clip regions are in device units, so the rectangle is converted, and only after the origin
    // has moved.
    pDC->LPtoDP(&clip);
    const CPoint viewport = pDC->GetViewportOrg();
    clip.OffsetRect(viewport.x, viewport.y);
    CRgn region;
    const bool clipped = region.CreateRectRgnIndirect(&clip);
    if (clipped)
        pDC->SelectClipRgn(&region);

    // The view's own projection follows the chart's for the print.
    const SkyViewState chartView = T_Sky::ChartViewState(doc->m_view, width, height);
    m_projectionScale = chartView.m_projectionScale;
    m_fixedUnit = chartView.m_fixedUnit;
    sky->PrintChart(pDC, doc->GetDisplaySettings(), doc->m_view, *legend, width, height,
                    m_surface.AllowedFormats());

    // The clip goes before the edge labels are written, while the origin is still the chart's,
    // because the label positions count from there.
    pDC->SelectClipRgn(nullptr);
    if (T_Markers* markers = sky->GetMarkersLayer())
        for (const GridEdgeLabel& label : markers->BorderLabels())
            legend->DrawBorderCoordinate(pDC, label.x, label.y, char(label.flag), char(label.side), label.value, 1.0);
    pDC->SetWindowOrg(oldOrigin);
    if (oldPalette)
        pDC->SelectPalette(oldPalette, FALSE);
}
