// The motion preview ("Illustration" frame): a looping illustration of how the observer
// and the view direction move for the current position type and direction type, over a
// background picture.
#pragma once
#include "mediaobjects/texttable.h"
#include "panels/panelui.h"
#include <memory>
#include <string>

class CachedBitmap;
class CTWView;
class QTMovie;

// The background picture of the preview panel.
class CPreviewPicture : public CWnd {
public:
    explicit CPreviewPicture(const char* virtualPath);
    ~CPreviewPicture() override;
    bool IsLoaded() const { return m_loaded; }
    CachedBitmap* m_pBitmap = nullptr;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    bool m_loaded = false;
};

class NXPreviewUI : public PanelUI {
public:
    explicit NXPreviewUI(PanelManager* manager) : PanelUI(manager) {}
    ~NXPreviewUI() override;
    void BuildControls() override;
    void PrepareMenu(UINT, CMenu*) override {}
    void UpdateFromDocument() override;
    void DetachWindow(PanelWnd* wnd) override;
    int GetLayoutId() override { return 13; }

    // 3 x position type + direction type; 0 without a document or for other types.
    int GetPreviewIndex() const;
    void ShowPreview(int index);
    // The media view of the panel (control 38208) and the movie it plays; null when the
    // panel is closed.
    CTWView* GetMediaView() const;
    QTMovie* GetMovie() const;

    int32_t m_shownIndex = -1;
    TextTable m_names;
    CPreviewPicture* m_pBackground = nullptr;

private:
    bool m_backgroundTried = false;
};
