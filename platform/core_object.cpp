// CObject, run-time classes and the exception classes.
#include "platform/afxcoll.h"
#include "platform/afxfile.h"
#include "platform/winkernel.h"
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, NULL, NULL};

namespace {
std::map<std::string, CRuntimeClass*>& ClassRegistry()
{
    static std::map<std::string, CRuntimeClass*> reg;
    return reg;
}
void RememberClass(CRuntimeClass* c)
{
    for (; c; c = c->m_pBaseClass)
        ClassRegistry().emplace(c->m_lpszClassName, c);
}
} // namespace

NXClassInit::NXClassInit(CRuntimeClass* pNewClass) { RememberClass(pNewClass); }

CObject* CRuntimeClass::CreateObject()
{
    if (!m_pfnCreateObject)
        return NULL;
    RememberClass(this);
    return m_pfnCreateObject();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return NULL;
    auto it = ClassRegistry().find(lpszClassName);
    return it == ClassRegistry().end() ? NULL : it->second;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    CRuntimeClass* c = GetRuntimeClass();
    RememberClass(c);
    return c->IsDerivedFrom(pClass);
}

void CObject::Serialize(CArchive&) {}

// ---------------------------------------------------------------- exceptions
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)

namespace {
NXMessageBoxHook g_messageBoxHook = NULL;

BOOL CopyMessage(LPCSTR text, LPTSTR out, UINT nMax)
{
    if (!out || nMax == 0)
        return FALSE;
    lstrcpyn(out, text, (int)nMax);
    return TRUE;
}
} // namespace

void NXSetMessageBoxHook(NXMessageBoxHook hook) { g_messageBoxHook = hook; }

int NXCallMessageBoxHook(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    if (g_messageBoxHook)
        return g_messageBoxHook(lpszText ? lpszText : "", nType, nIDHelp);
    std::fprintf(stderr, "%s\n", lpszText ? lpszText : "");
    return 1;
}

void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError)
        *lpszError = '\0';
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char buf[512];
    CString text;
    if (GetErrorMessage(buf, sizeof buf))
        text = buf;
    else if (nMessageID)
        text.LoadString(nMessageID);
    if (text.IsEmpty())
        text = "An unsupported operation was attempted.";
    return NXCallMessageBoxHook(text, nType, 0);
}

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage("Out of memory.", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage("An unsupported operation was attempted.", lpszError, nMaxError);
}

BOOL CResourceException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage("A required resource was unavailable.", lpszError, nMaxError);
}

void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AfxThrowUserException() { throw new CUserException(); }

// ---------------------------------------------------------------- collection classes
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_DYNAMIC(CObArray, CObject)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToOb, CObject)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapStringToOb, CObject)
IMPLEMENT_DYNAMIC(CMapStringToString, CObject)
IMPLEMENT_DYNAMIC(CObList, CObject)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_DYNAMIC(CStringList, CObject)

UINT NXHashString(LPCSTR key)
{
    UINT nHash = 0;
    if (key)
        while (*key)
            nHash = (nHash << 5) + nHash + (BYTE)*key++;
    return nHash;
}

template <> void SerializeElements<CString>(CArchive& ar, CString* pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; i++) {
        if (ar.IsStoring())
            ar << pElements[i];
        else
            ar >> pElements[i];
    }
}
