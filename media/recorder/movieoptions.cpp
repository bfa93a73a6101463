#include "media/recorder/movieoptions.h"
#include "document/skyviewlink.h"
#include "media/recorder/captureframe.h"
#include "media/recorder/movierecorder.h"
#include "res/resids.h"

#include <cstdlib>
#include <cstring>

namespace {
enum : UINT {
    kCompressionId = 1002,
    kHeightId = 1008,
    kRateId = 1010,
    kInfoInFrameId = 1015,
    kFirstLineId = 1016,   // universal time (line 7) .. 1023 field of view (line 0)
    kLastLineId = 1023,
    kPositionId = 1025,
    kCancelId = 1026,
    kOkId = 1027,
    kCompressorNameId = 1978,
    kWidthId = 1979,
};
}  // namespace

CMovieOptionsDialog::CMovieOptionsDialog(CMovieRecorderDialog* recorder)
    : CDialog(UINT(IDD), recorder), m_pRecorder(recorder)
{
}

BOOL CMovieOptionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (auto [edit, id] : {std::pair<CPanelEdit*, UINT>{&m_width, kWidthId}, {&m_height, kHeightId},
                            {&m_rate, kRateId}})
        if (HWND h = ::GetDlgItem(m_hWnd, int(id))) {
            edit->Attach(h);
            edit->SetFlags(CPanelEdit::KeepObject);
            edit->LimitText(3);
        }
    const BOOL recording = m_pRecorder && m_pRecorder->IsRecording();
    for (UINT id : {UINT(kCompressionId), UINT(kWidthId), UINT(kHeightId), UINT(kRateId)})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!recording);
    CString text;
    text.Format("%03d", m_pRecorder ? m_pRecorder->GetFrameRate() : 10);
    SetDlgItemText(kRateId, text);
    InfoLineOptions* options = m_pRecorder ? m_pRecorder->GetInfoOptions() : nullptr;
    if (options) {
        m_saved = *options;
        for (UINT id = kFirstLineId; id <= kLastLineId; ++id)
            CheckDlgButton(id, options->show[kLastLineId - id] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kInfoInFrameId, options->infoInFrame ? BST_CHECKED : BST_UNCHECKED);
    }
    if (m_pRecorder) {
        const RECT r = m_pRecorder->GetCaptureRect();
        text.Format("%03d / %03d", int(r.left), int(r.top));
        SetDlgItemText(kPositionId, text);
        text.Format("%03d", int(r.right - r.left));
        SetDlgItemText(kWidthId, text);
        text.Format("%03d", int(r.bottom - r.top));
        SetDlgItemText(kHeightId, text);
    }
    ShowCompressorName();
    EnableLineBoxes(IsDlgButtonChecked(kInfoInFrameId) == BST_CHECKED);
    if (m_pRecorder)
        m_pRecorder->GrabFrame(0);
    RunAfterInit();
    return TRUE;
}

void CMovieOptionsDialog::EnableLineBoxes(BOOL enable)
{
    for (UINT id = kFirstLineId; id <= kLastLineId; ++id)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(enable);
}

void CMovieOptionsDialog::ShowCompressorName()
{
    CString name;
    if (g_AviCompressOptions.fccHandler) {
        if (HIC compressor = ICOpen(mmioFOURCC('V', 'I', 'D', 'C'), g_AviCompressOptions.fccHandler, ICMODE_QUERY)) {
            ICINFO info;
            if (ICGetInfo(compressor, &info, sizeof info)) {
                char text[128];
                WideToAnsi(text, info.szDescription, 120);
                text[120] = 0;
                name = text;
            }
            ICClose(compressor);
        }
    }
    if (name.IsEmpty() && !name.LoadString(IDS_NO_CODEC))
        name = "None";
    SetDlgItemText(kCompressorNameId, name);
}

BOOL CMovieOptionsDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    InfoLineOptions* options = m_pRecorder ? m_pRecorder->GetInfoOptions() : nullptr;
    if (code == BN_CLICKED && id >= kFirstLineId && id <= kLastLineId) {
        if (options)
            options->show[kLastLineId - id] = IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
        if (m_pRecorder)
            m_pRecorder->GrabFrame(0);
        return TRUE;
    }
    if (code == BN_CLICKED && id == kInfoInFrameId) {
        const BOOL on = IsDlgButtonChecked(id) == BST_CHECKED;
        if (options)
            options->infoInFrame = on ? 1 : 0;
        EnableLineBoxes(on);
        if (m_pRecorder)
            m_pRecorder->GrabFrame(0);
        return TRUE;
    }
    if (code == BN_CLICKED && id == kCompressionId) {
        COMPVARS state{};
        state.cbSize = sizeof state;
        state.dwFlags = ICMF_COMPVARS_VALID;
        state.fccType = ICTYPE_VIDEO;
        state.fccHandler = g_AviCompressOptions.fccHandler;
        state.lKey = LONG(g_AviCompressOptions.dwKeyFrameEvery);
        state.lQ = LONG(g_AviCompressOptions.dwQuality);
        if (ICCompressorChoose(m_hWnd, ICMF_CHOOSE_KEYFRAME, nullptr, nullptr, &state, nullptr)) {
            g_AviCompressOptions.fccHandler = state.fccHandler;
            g_AviCompressOptions.fccType = state.fccType;
            g_AviCompressOptions.dwKeyFrameEvery = DWORD(state.lKey);
            g_AviCompressOptions.dwQuality = DWORD(state.lQ);
            g_AviCompressOptions.dwFlags = state.dwFlags;
            g_AviCompressOptions.dwBytesPerSecond = DWORD(state.lDataRate);
        }
        ICCompressorFree(&state);
        ShowCompressorName();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kOkId) {
        m_close = 1;
        OnOK();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kCancelId) {
        OnCancel();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CMovieOptionsDialog::Apply()
{
    if (!m_pRecorder)
        return;
    auto read = [this](int id) {
        char buffer[16] = "";
        GetDlgItemText(id, buffer, int(sizeof buffer));
        return std::atoi(buffer);
    };
    const int width = read(kWidthId), height = read(kHeightId), rate = read(kRateId);
    CString text;
    m_pRecorder->SetCaptureSize(width, height);
    const RECT r = m_pRecorder->GetCaptureRect();
    text.Format("%03d", int(r.right - r.left));
    SetDlgItemText(kWidthId, text);
    text.Format("%03d", int(r.bottom - r.top));
    SetDlgItemText(kHeightId, text);
    m_pRecorder->SetFrameRate(rate);
}

void CMovieOptionsDialog::OnOK()
{
    Apply();
    if (m_close)
        EndDialog(IDOK);
}

void CMovieOptionsDialog::OnCancel()
{
    if (m_pRecorder && m_pRecorder->GetInfoOptions()) {
        *m_pRecorder->GetInfoOptions() = m_saved;
        m_pRecorder->GrabFrame(0);
    }
    EndDialog(IDCANCEL);
}
