// Documents, views and the single-document template.
#include "platform/doc_document.h"
#include "platform/core_atomicfile.h"
#include "platform/winkernel.h"
#include <algorithm>
#include <cstring>
#include <unistd.h>

// ParseCommandLine walks this list in order. While it is empty nothing is parsed, and a fresh
// CCommandLineInfo stays at its default command, FileNew.
std::vector<CString> CDocWinApp::s_arguments;

// ---------------------------------------------------------------- CDocument
IMPLEMENT_DYNAMIC(CDocument, CObject)

// Commands reach the document after its view.
static BOOL DocumentCmdMsg(CDocument* pDoc, UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return pDoc->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
// The bool exists only so that its initializer runs during static initialization and enters
// DocumentCmdMsg in the shared service table.
static const bool s_documentRouting = [] {
    g_DocumentViewServices.documentCmdMsg = DocumentCmdMsg;
    return true;
}();
BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// Views detach themselves when they go (see the views' destructors); a document never
// reaches into views it may have outlived.
CDocument::~CDocument() = default;

void CDocument::SetTitle(LPCSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    // Each view's frame gets the template's window title in front: with "App" there and "a.txt"
    // here the caption reads "App - a.txt". Without a template, or with an empty window title, it
    // is the bare title. Views without a frame window are passed over.
    for (CView* v : m_viewList) {
        CFrameWnd* frame = v->GetParentFrame();
        if (frame && frame->GetSafeHwnd()) {
            CString caption;
            if (m_pDocTemplate)
                m_pDocTemplate->GetDocString(caption, CDocTemplate::windowTitle);
            if (!caption.IsEmpty())
                caption += " - ";
            caption += m_strTitle;
            frame->SetWindowText(caption);
        }
    }
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL)
{
    const CString path(lpszPathName);  // the argument may be this document's own name
    m_strPathName = path;
    // The title is the part after the last separator of either kind: "/tmp/a.txt" gives "a.txt",
    // and a name without separators is used whole. base points into the local copy, which outlives
    // the SetTitle call.
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    SetTitle(base);
}

void CDocument::AddView(CView* pView)
{
    // There is no check for duplicates: a view added twice would be updated twice. RemoveView
    // takes out every entry of it.
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
    m_viewList.erase(std::remove(m_viewList.begin(), m_viewList.end(), pView), m_viewList.end());
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // A null pSender leaves nobody out. OnUpdate must not add or remove views of this document,
    // since that would invalidate the iterators of this loop.
    for (CView* v : m_viewList)
        if (v != pSender)
            v->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName)
{
    CFile file;
    CFileException fe;
    // A file that cannot be opened is reported before Serialize runs, so the contents are still
    // untouched at this point.
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, 0);
        return FALSE;
    }
    // A save of this file that was ended before its rename (the program killed) left its
    // temporary file beside it: gone now that the file itself opens.
    NXRemoveReplaceLeftovers(NXResolvePath(lpszPathName));
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        ReportSaveLoadException(lpszPathName, e, FALSE, 0);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName)
{
    // The whole file is made in memory, then replaces the old one in one step: a save
    // that fails (a full disk, a size limit) leaves the old file as it was.
    CMemFile file;
    try {
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        // Close must come before Data and GetLength are read, so that the bytes still buffered in
        // the archive reach the memory file.
        ar.Close();
        const int error = NXReplaceFile(NXResolvePath(lpszPathName), file.Data(), file.GetLength());
        // The error number becomes an exception, so a failed replacement is reported by the same
        // handler as a failure in Serialize.
        if (error)
            CFileException::ThrowErrno(error, lpszPathName);
    } catch (CException* e) {
        ReportSaveLoadException(lpszPathName, e, TRUE, 0);
        e->Delete();
        return FALSE;
    }
    // Reached only once the file has been replaced; after a failed save the document still counts
    // as modified and SaveModified asks again.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    DeleteContents();
}

// TRUE means the caller may go on and discard the contents, FALSE that it must stop.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    CString prompt = "Save changes to " + name + "?";
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // A save that fails returns FALSE and so stops the caller just as Cancel does.
        return DoFileSave();
    default:
        // The answer No goes on without saving and leaves the modified flag set.
        return TRUE;
    }
}

BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace)
{
    // DoFileSave passes m_strPathName itself, which SetPathName assigns to further down, so the
    // path is copied first.
    const CString path(lpszPathName);
    if (path.IsEmpty())
        return FALSE;  // no path: nothing chosen to save to
    if (!OnSaveDocument(path))
        return FALSE;
    // With bReplace FALSE the file is written but the document keeps its own path and title.
    if (bReplace)
        SetPathName(path);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    return DoSave(m_strPathName);
}

void CDocument::ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT)
{
    if (e && e->IsKindOf(RUNTIME_CLASS(CUserException)))
        return;
    CString text;
    if (e && e->IsKindOf(RUNTIME_CLASS(CArchiveException))) {
        text = CString(bSaving ? "Cannot write " : "Cannot read ") + lpszPathName +
               ":\nthe file is damaged or incomplete.";
    } else {
        // Zeroed so that the test of buf[0] also holds when e is null; the message then ends after
        // the file name.
        char buf[512] = {0};
        if (e)
            e->GetErrorMessage(buf, sizeof buf);
        text = CString(bSaving ? "Cannot save " : "Cannot open ") + lpszPathName;
        if (buf[0])
            text += CString(":\n") + buf;
    }
    // This promise rests on OnSaveDocument replacing the file in one step. The path is resolved as
    // it is for the save, so the same file is looked at.
    if (bSaving && ::access(NXResolvePath(lpszPathName).c_str(), F_OK) == 0)
        text += "\nThe file there was left as it was.";
    ShowFileMessage(text, MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------- templates
CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    // One resource string holds all the fields, separated by newlines in the order of
    // DocStringIndex.
    m_strDocStrings.LoadString(nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    const char* p = m_strDocStrings;
    // Each round skips one field. In "App\nDoc\nNew", index 2 passes two newlines and yields
    // "New"; index 3 finds no third newline, p becomes null and the result is FALSE. A field that
    // is present but empty still returns TRUE.
    for (int i = 0; i < int(index) && p; ++i) {
        p = std::strchr(p, '\n');
        if (p)
            ++p;
    }
    if (!p) {
        rString.Empty();
        return FALSE;
    }
    const char* end = std::strchr(p, '\n');
    rString = CString(p, end ? int(end - p) : int(std::strlen(p)));
    return TRUE;
}

CSingleDocTemplate::~CSingleDocTemplate() = default;

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    if (!GetDocString(title, fileNewName) || title.IsEmpty())
        title.LoadString(AFX_IDS_UNTITLED);
    pDocument->SetTitle(title);
}

// A null path makes a new document, any other loads that file. The first call creates document,
// frame and view; later calls reuse them after SaveModified agrees. Null is returned when the user
// cancels or a step fails.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    bool created = false;
    CDocument* doc = m_pOnlyDoc;
    if (doc) {
        if (!doc->SaveModified())
            return nullptr;
    } else {
        doc = static_cast<CDocument*>(m_pDocClass->CreateObject());
        if (!doc)
            return nullptr;
        doc->m_pDocTemplate = this;
        // Stored before the frame is made, so GetDocument already finds the document while
        // LoadFrame runs.
        m_pOnlyDoc = doc;
        created = true;
    }
    if (!m_pFrame) {
        CCreateContext ctx;
        ctx.m_pNewViewClass = m_pViewClass;
        ctx.m_pCurrentDoc = doc;
        ctx.m_pNewDocTemplate = this;
        auto* frame = static_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
        if (!frame || !frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) {
            delete m_pOnlyDoc;
            m_pOnlyDoc = nullptr;
            return nullptr;
        }
        m_pFrame = frame;
        // LoadFrame may already have made a view from the context; the template makes one only
        // when the frame has no active view.
        if (!frame->GetActiveView() && m_pViewClass) {
            auto* view = static_cast<CView*>(m_pViewClass->CreateObject());
            if (!view || !view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame,
                                       AFX_IDW_PANE_FIRST, &ctx)) {
                delete view;
                frame->DestroyWindow();
                m_pFrame = nullptr;
                delete m_pOnlyDoc;
                m_pOnlyDoc = nullptr;
                return nullptr;
            }
            // A view that attached itself through the context must not be entered in the list a
            // second time.
            if (!view->GetDocument())
                doc->AddView(view);
            frame->SetActiveView(view);
            frame->RecalcLayout();
        }
        if (!AfxGetApp()->m_pMainWnd)
            AfxGetApp()->m_pMainWnd = frame;
    }
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            return nullptr;
        }
    } else {
        // The flag can still be set here, as after the answer No in SaveModified, so it is kept to
        // be put back if the load fails.
        const BOOL wasModified = doc->IsModified();
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(lpszPathName)) {
            // The document keeps what it held: it still names its previous file.
            doc->SetModifiedFlag(wasModified);
            if (created) {
                // RemoveView shrinks the list, so the front is taken until none is left. The views
                // let go of the document before it is deleted below.
                while (!doc->GetViews().empty())
                    doc->RemoveView(doc->GetViews().front());
                m_pFrame->DestroyWindow();
                m_pFrame = nullptr;
                delete m_pOnlyDoc;
                m_pOnlyDoc = nullptr;
            }
            return nullptr;
        }
        // Set only after a successful load; a failed one leaves the old path and title.
        doc->SetPathName(lpszPathName);
    }
    // Views get OnInitialUpdate once, for the document's first contents; a reused document sends
    // them OnUpdate instead.
    if (created) {
        for (CView* v : doc->GetViews())
            v->OnInitialUpdate();
    } else {
        doc->UpdateAllViews(nullptr);
    }
    if (bMakeVisible && created)
        m_pFrame->ActivateFrame();
    return doc;
}

// ---------------------------------------------------------------- command line, application
void CCommandLineInfo::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL)
{
    if (bFlag)
        return;
    // The first file name wins: with "a.txt b.txt" only a.txt is opened.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        m_nShellCommand = FileOpen;
    }
}

CDocWinApp::~CDocWinApp()
{
    // The application owns its templates, so AddDocTemplate must be given objects made with new.
    for (CDocTemplate* t : m_templates)
        delete t;
}

void CDocWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    m_templates.push_back(pTemplate);
}

CDocument* CDocWinApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    CDocTemplate* t = GetFirstDocTemplate();
    return t ? t->OpenDocumentFile(lpszFileName) : nullptr;
}

void CDocWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (size_t i = 0; i < s_arguments.size(); ++i) {
        const char* a = s_arguments[i];
        // "-x" is passed on as the flag "x", while a lone "-" counts as an ordinary argument.
        const bool flag = a[0] == '-' && a[1] != 0;
        rCmdInfo.ParseParam(flag ? a + 1 : a, flag, i + 1 == s_arguments.size());
    }
}

BOOL CDocWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // OnFileNew returns nothing, so the presence of a main window stands for success.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    default:
        return TRUE;
    }
}

void CDocWinApp::OnFileNew()
{
    if (CDocTemplate* t = GetFirstDocTemplate())
        t->OpenDocumentFile(nullptr);
}

CDocument* NXGetActiveDocument()
{
    // The cast yields null both when there is no application and when it is one without documents.
    auto* app = dynamic_cast<CDocWinApp*>(AfxGetApp());
    if (!app)
        return nullptr;
    CDocTemplate* t = app->GetFirstDocTemplate();
    return t ? t->GetDocument() : nullptr;
}
