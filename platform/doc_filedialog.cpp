/*
 * Asks the user for a file through Qt's dialogs, translating the filter string, flags and start
 * folder into Qt's form and the choice into m_strPath with IDOK or IDCANCEL. An installed hook
 * answers in place of Qt, and an accepted answer from either gets the default extension.
 */
#include "platform/doc_filedialog.h"
#include <QFileDialog>
#include <QStringList>
#include <algorithm>

namespace {
NXFileDialogHook g_hook = nullptr;
}

NXFileDialogHook NXSetFileDialogHook(NXFileDialogHook hook)
{
    NXFileDialogHook old = g_hook;
    g_hook = hook;
    // The former hook is returned so that the caller can put it back.
    return old;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd*)
    : m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(lpszDefExt), m_strPath(lpszFileName), m_strFilter(lpszFilter)
{
    m_ofn.Flags = dwFlags;
}

CString CFileDialog::GetFileName() const
{
    // The later of the two separators counts; ReverseFind gives -1 for a missing one, so a bare
    // name is returned whole.
    const int slash = std::max(m_strPath.ReverseFind('/'), m_strPath.ReverseFind('\\'));
    return slash >= 0 ? m_strPath.Mid(slash + 1) : m_strPath;
}

int CFileDialog::DoModal()
{
    // Copied before the hook runs, so that StartPath gives the hook the same folder as Qt.
    if (m_ofn.lpstrInitialDir)
        m_strInitialDir = m_ofn.lpstrInitialDir;
    if (g_hook) {
        const int r = g_hook(this);
        if (r == IDOK)
            AddDefaultExtension();
        return r;
    }
    // "Text|pattern|..." becomes Qt's "Text (pattern);;..." with ';' between patterns.
    QStringList parts = QString::fromLatin1((LPCSTR)m_strFilter).split('|');
    QStringList filters;
    // "Text|*.txt;*.log||" splits into "Text", "*.txt;*.log" and two empty parts: the first pair
    // becomes "Text (*.txt *.log)", and the empty third part ends the loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString pattern = parts[i + 1];
        pattern.replace(';', ' ');
        filters << QString("%1 (%2)").arg(parts[i], pattern);
    }
    const QString start = QString::fromLocal8Bit((LPCSTR)StartPath());
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (!(m_ofn.Flags & OFN_OVERWRITEPROMPT))
        options |= QFileDialog::DontConfirmOverwrite;
    // The caller's title (m_ofn.lpstrTitle), else the toolkit's own ("Open", "Save As").
    const QString title = m_ofn.lpstrTitle ? QString::fromLocal8Bit(m_ofn.lpstrTitle) : QString();
    QString chosen = m_bOpenFileDialog
                         ? QFileDialog::getOpenFileName(nullptr, title, start, filters.join(";;"), nullptr, options)
                         : QFileDialog::getSaveFileName(nullptr, title, start, filters.join(";;"), nullptr, options);
    if (chosen.isEmpty())
        return IDCANCEL;
    m_strPath = chosen.toLocal8Bit().constData();
    AddDefaultExtension();
    return IDOK;
}

CString CFileDialog::StartPath() const
{
    if (m_strInitialDir.IsEmpty())
        return m_strPath;
    // The initial folder, with the given file's name (of a path, its last part) in the
    // name field.
    const CString name = GetFileName();
    if (name.IsEmpty())
        return m_strInitialDir;
    // Folder "/home/u" and file "/tmp/a.txt" give "/home/u/a.txt".
    CString start = m_strInitialDir;
    if (start.Right(1) != "/")
        start += "/";
    return start + name;
}

void CFileDialog::AddDefaultExtension()
{
    if (m_strDefExt.IsEmpty() || m_strPath.IsEmpty())
        return;
    const CString name = GetFileName();
    // Only the name is searched, so a dot in a folder does not count: "/x.d/notes" still gets its
    // extension, "notes." does not.
    if (name.IsEmpty() || name.Find('.') >= 0)
        return;
    CString ext = m_strDefExt;
    if (ext[0] == '.')
        ext = ext.Mid(1);
    m_strPath += "." + ext;
}
