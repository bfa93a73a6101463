// The recorder's "Movie options" dialog: the capture rectangle's size, the frame rate,
// the compressor, and which information lines are drawn into the frames.
#pragma once
#include "document/docstate.h"
#include "panels/controls.h"
#include "platform/afx.h"
#include "platform/doc_dialog.h"
#include "res/resids.h"

class CMovieRecorderDialog;

class CMovieOptionsDialog : public CDialog {
public:
    enum { IDD = IDD_MOVIE_OPTIONS };
    explicit CMovieOptionsDialog(CMovieRecorderDialog* recorder);

    BOOL OnInitDialog() override;
    // Enter applies the size and rate; the OK button applies and closes.
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The compressor's long name, or "None".
    void ShowCompressorName();


    CPanelEdit m_width, m_height, m_rate;
    InfoLineOptions m_saved{};
    int m_close = 0;

private:
    void Apply();
    void EnableLineBoxes(BOOL enable);
    CMovieRecorderDialog* m_pRecorder;
};
