// The Observer panel, in its own small frame: the navigation view with the body carrying the
// observer, a picture of the observer's situation, Shadow and Grid switches for the globe
// and a scroll bar that sets the observer's height or distance.
#pragma once
#include "mediaobjects/cachedbitmap.h"
#include "panels/panelui.h"

class CNX3Doc;
class NX3NavView;
class NXObserverUI;

// The picture of the observer's situation (Media:Panels:Observer:Observ<n><t>.pic), or the
// generic picture of the position type with the height scale's maximum written on it.
class CObserverPicture : public CWnd {
public:
    explicit CObserverPicture(NXObserverUI* owner);
    BOOL Create(CWnd* parent);
    void SetPicture(int ownerIndex, int positionType);
    const CString& GetPicturePath() const { return m_name; }
    int UsesFallback() const { return m_useFallback; }
    int HasPicture() const { return m_pBitmap.IsLoaded() ? 1 : 0; }
    // The text drawn over a generic picture ("1,200,000 km").
    void GetScaleText(CString& out) const;

protected:
    void PostNcDestroy() override {}
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    NXObserverUI* m_pOwnerUI;
    CachedBitmap m_pBitmap;
    int32_t m_useFallback = 0;
    int32_t m_positionType = 0;
    CFont m_font;
    CString m_name;
};

class NXObserverUI : public PanelUI {
public:
    explicit NXObserverUI(PanelManager* manager);
    ~NXObserverUI() override;

    void BuildControls() override;
    void DetachWindow(PanelWnd* wnd) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void PrepareMenu(UINT, CMenu*) override {}
    void UpdateFromDocument() override;
    int GetLayoutId() override { return 12; }

    // Limits of the scroll bar in au for the main document's position type and owner.
    double GetScrollMaximum() const;
    double GetScrollMinimum() const;
    static double ScrollMaximumFor(int32_t positionType, int32_t ownerType, int32_t ownerIndex);
    static double ScrollMinimumFor(int32_t positionType, int32_t ownerType, int32_t ownerIndex);

    NX3NavView* GetNavView() const;
    // The feature set of an owner index (Venus 1, the Earth 2, the Moon 9, Mars 3).
    static int FeatureSetOf(int32_t ownerIndex);
    CObserverPicture* GetPicture() const { return m_pPicture; }
    int GetScrollPosition() const;

    afx_msg void OnShadow();
    afx_msg void OnGrid();

protected:
    afx_msg void OnFind();
    afx_msg void OnUpdateFind(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    void PrepareDisplaySettings(CNX3Doc& priv, int32_t positionType, int32_t owner);
    void WriteSwitches(CNX3Doc& priv);

    int32_t m_grid = 1;
    int32_t m_shadow = 0;
    CObserverPicture* m_pPicture;
    int32_t m_builtType = 0;
};
