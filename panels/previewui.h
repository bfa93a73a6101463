// The motion preview ("Illustration" frame): a looping illustration of how the observer
// and the view direction move for the current position type and direction type, over a
// background picture.
#pragma once
#include "app/texttable.h"
#include "panels/panelui.h"
#include <memory>
#include <string>

class CachedBitmap;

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

// Stand-in for the media subsystem's movie item and view: it keeps their calls (set the
// path, load, unload, loop, play, stop) and shows the first picture of the illustration,
// a .pic file, where the movie would play.
class PreviewMovieStandIn : public CWnd {
public:
    PreviewMovieStandIn();
    ~PreviewMovieStandIn() override;
    void SetPath(const char* path) { m_path = path ? path : ""; }
    const std::string& GetPath() const { return m_path; }
    int Load();
    void Unload();
    void SetLoop(int loop) { m_loop = loop; }
    void Play() { m_playing = m_loaded; Invalidate(FALSE); }
    void Stop() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }
    // Counts of the calls, for the tests.
    int m_loads = 0, m_plays = 0;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()

private:
    std::string m_path;
    std::unique_ptr<CachedBitmap> m_pFrame;
    bool m_loaded = false, m_playing = false;
    int m_loop = 0;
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
    PreviewMovieStandIn* GetMovie() const { return m_pMovie; }

    int32_t m_shownIndex = -1;
    TextTable m_names;
    CPreviewPicture* m_pBackground = nullptr;

    // Tests: the message shown when the background cannot be loaded.
    static int (*s_pfnReport)(LPCSTR text);

private:
    PreviewMovieStandIn* m_pMovie = nullptr;
    bool m_backgroundTried = false;
};
