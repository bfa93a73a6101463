// The common file dialog (open and save).
#pragma once
#include "platform/afx.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

struct NXOpenFileName {
    DWORD Flags = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
};

class CFileDialog {
public:
    // lpszFilter: "Text|pattern|Text|pattern||".
    CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;
    virtual int DoModal();
    CString GetPathName() const { return m_strPath; }
    CString GetFileName() const;
    // A chosen file name without an extension gets the default one (lpszDefExt).
    void AddDefaultExtension();
    // Where the dialog opens: the initial folder with the name of the file given (a bare
    // name, or the last part of a path) in the name field; the file as given when there is
    // no initial folder.
    CString StartPath() const;

    NXOpenFileName m_ofn;
    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strPath;
    CString m_strFilter;
    CString m_strInitialDir;
};

// Tests answer file dialogs with a hook: it gets the dialog and returns IDOK (after
// setting m_strPath) or IDCANCEL. The default extension is added to its answer as to the
// user's.
typedef int (*NXFileDialogHook)(CFileDialog* dialog);
NXFileDialogHook NXSetFileDialogHook(NXFileDialogHook hook);
