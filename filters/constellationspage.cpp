/*
 * Runs the constellation page of the filter box: check boxes for the drawn parts and for each
 * constellation, buttons that set whole groups, and a picture of the constellation last ticked.
 * Loading unpacks the settings of m_pDoc into members, and saving packs them into m_pWorkDoc and
 * posts the change. OnCommand first alters controls or members and then stores the page with a
 * single UpdateData(TRUE). The picture is a separate path: ShowPicture loads it and marks its
 * place, and WM_PAINT draws it.
 */
#include "filters/constellationspage.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "mediaobjects/cachedbitmap.h"
#include "panels/controls.h"
#include "res/resids.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>

namespace {

enum : int { kShowGroup = 1709, kImagesPlace = 1758, kNamesPlace = 1759, kErrorLoading = 3084 };

// The quick groups, as indexes in the order of the abbreviations; Serpens (75) is in none.
constexpr int kNorthernGroup[] = {0, 4, 7, 8, 10, 12, 17, 19, 24, 26, 30, 31, 33, 34,
                                  39, 44, 46, 50, 51, 58, 61, 62, 70, 74, 79, 82, 83, 87};
constexpr int kZodiacGroup[] = {3, 6, 11, 15, 37, 45, 48, 65, 71, 72, 77, 85};

bool InGroup(int i, const int* group, size_t n)
{
    for (size_t k = 0; k < n; ++k)
        if (group[k] == i)
            return true;
    return false;
}

// Southern is what the two tables leave over, so moving an index out of a table moves it here.
// Serpens needs its own test, as it is in neither. Of the indexes 0 to 87 this leaves 88 - 28 - 12
// - 1 = 47.
bool IsSouthern(int i)
{
    return i != 75 && !InGroup(i, kNorthernGroup, std::size(kNorthernGroup)) &&
           !InGroup(i, kZodiacGroup, std::size(kZodiacGroup));
}

void ShowLoadError(const CString& virtualPath)
{
    CString text;
    text.Format(UINT(kErrorLoading), static_cast<LPCSTR>(virtualPath));
    AfxMessageBox(text, MB_OK);
}

}  // namespace

CString CConstellationsFilterPage::PicturePath(int i)
{
    char path[64];
    // The index is padded to two digits: 5 gives Cs_05.pic.
    std::snprintf(path, sizeof path, "Media:Dialogs:ConstInf:Cs_%02d.pic", i);
    return CString(path);
}

CConstellationsFilterPage::CConstellationsFilterPage(CNX3Doc* doc) : CFilterPage(IDD_FILTER_CONSTELLATIONS, doc, 7)
{
    // There is no window yet, so this only loads the picture; the first WM_PAINT draws it.
    ShowPicture(0);
}

CConstellationsFilterPage::~CConstellationsFilterPage()
{
    if (m_pPicture) {
        m_pPicture->Unload();
        m_pPicture->Release();
    }
}

// One bitmap object is reused, its old picture unloaded before the new path is set. After a failed
// load the object is released and the pointer cleared, so the next call starts with a new one and
// the destructor has nothing to release.
void CConstellationsFilterPage::ShowPicture(int constellation)
{
    m_picturePath = PicturePath(constellation);
    if (!m_pPicture)
        m_pPicture = new CachedBitmap;
    else
        m_pPicture->Unload();
    m_pPicture->SetPath(ResolveMediaPath(m_picturePath));
    if (m_pPicture->Load() != kMediaOk || !m_pPicture->IsLoaded()) {
        ShowLoadError(m_picturePath);
        m_pPicture->Release();
        m_pPicture = nullptr;
        m_pictureFailed = 1;
        return;
    }
    m_pictureFailed = 0;
    // Only the picture's place is marked for repainting, and without erasing, since the new
    // picture is drawn over the old one.
    if (GetSafeHwnd()) {
        const CRect r = ChildRect(kPicturePlace);
        InvalidateRect(&r, FALSE);
    }
}

BOOL CConstellationsFilterPage::OnInitDialog()
{
    CFilterPage::OnInitDialog();
    m_pImagesField = MakeChoiceField(kImagesPlace, 239, m_pSmallFont, m_imageKind);
    m_pNamesField = MakeChoiceField(kNamesPlace, 240, m_pSmallFont, m_nameKind);
    EnableKindFields();
    const WPARAM bold = WPARAM(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr);
    for (int id = kShowGroup; id <= kAll; ++id)
        if (id == kShowGroup || id >= kBoundaries)
            if (CWnd* c = GetDlgItem(id))
                c->SendMessage(WM_SETFONT, bold, FALSE);
    for (int i = 0; i < kConstellationCount; ++i)
        if (CWnd* c = GetDlgItem(kFirstBox + i))
            c->SendMessage(WM_SETFONT, bold, FALSE);
    // From here on commands store the page; before this the controls were still being set up.
    m_initialised = 1;
    return TRUE;
}

// Only the fields are disabled. The chosen kinds stay in their members and are saved even while
// images or names are hidden.
void CConstellationsFilterPage::EnableKindFields()
{
    if (m_pImagesField)
        m_pImagesField->EnableWindow(IsDlgButtonChecked(kImages) == BST_CHECKED);
    if (m_pNamesField)
        m_pNamesField->EnableWindow(IsDlgButtonChecked(kNames) == BST_CHECKED);
}

void CConstellationsFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CFilterPage::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        m_boundaries = d.m_constellationBoundaries ? 1 : 0;
        m_patterns = d.m_constellationPatterns ? 1 : 0;
        // Images: above 9 shown with kind value - 10, else hidden with the value as kind;
        // a kind of 2 or more reads as 1.
        const int images = d.m_constellationImages;
        m_images = images > 9 ? 1 : 0;
        // So 11 is shown with kind 1, 10 is shown with kind 0, and 1 is hidden with kind 1.
        m_imageKind = (images > 9 ? images - 10 : images) >= 1 ? 1 : 0;
        // Names: above 10 shown with kind value - 11, else hidden with kind value - 1; a
        // kind outside 0..2 (taken unsigned) reads as 2.
        const int names = d.m_constellationNames;
        m_names = names > 10 ? 1 : 0;
        // The unsigned type lets one comparison catch both ends: a setting of 0 gives -1, which
        // wraps to a huge value and reads as 2, as does 10, which gives 9. A setting of 13 is
        // shown with kind 2.
        const unsigned kind = unsigned(names > 10 ? names - 11 : names - 1);
        m_nameKind = kind > 2 ? 2 : int(kind);
        for (int i = 0; i < kConstellationCount; ++i)
            m_on[i] = d.m_constellationOn[i] ? 1 : 0;
    }
    DDX_Check(pDX, kBoundaries, m_boundaries);
    DDX_Check(pDX, kPatterns, m_patterns);
    DDX_Check(pDX, kImages, m_images);
    DDX_Check(pDX, kNames, m_names);
    for (int i = 0; i < kConstellationCount; ++i)
        DDX_Check(pDX, kFirstBox + i, m_on[i]);
    if (!saving || !m_pWorkDoc)
        return;
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    d.m_constellationBoundaries = int16_t(m_boundaries);
    d.m_constellationPatterns = int16_t(m_patterns);
    // The reverse of the unpacking above: image kind 1 is saved as 11 when shown and 1 when
    // hidden, and name kind 2 as 13 or 3. The kind thus survives hiding.
    d.m_constellationImages = int16_t(m_imageKind + (m_images ? 10 : 0));
    d.m_constellationNames = int16_t(m_nameKind + (m_names ? 11 : 1));
    for (int i = 0; i < kConstellationCount; ++i)
        d.m_constellationOn[i] = int16_t(m_on[i]);
    PostChanged();
}

BOOL CConstellationsFilterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Asks `wanted` about each box, passing its index and present state: 1 ticks it, 0 clears it
    // and -1 leaves it alone. CheckDlgButton sends no click notification, so the whole group is
    // stored once, by the UpdateData at the end.
    auto setBoxes = [this](auto wanted) {
        for (int i = 0; i < kConstellationCount; ++i) {
            const int state = wanted(i, IsDlgButtonChecked(kFirstBox + i) == BST_CHECKED);
            if (state >= 0)
                CheckDlgButton(kFirstBox + i, state ? BST_CHECKED : BST_UNCHECKED);
        }
    };
    if (id >= int(kFirstImageItem) && id < int(kFirstImageItem) + 2) {
        m_imageKind = id - int(kFirstImageItem);
        if (m_pImagesField)
            m_pImagesField->SetCurrentItem(m_imageKind);
    } else if (id >= int(kFirstNameItem) && id < int(kFirstNameItem) + 3) {
        m_nameKind = id - int(kFirstNameItem);
        if (m_pNamesField)
            m_pNamesField->SetCurrentItem(m_nameKind);
    } else if (OnOkOrCancel(id)) {
        return TRUE;
    } else if (id == kImages || id == kNames) {
        EnableKindFields();
    } else if (id == kNorthern) {
        // The group buttons only add ticks. Boxes outside the group answer -1 and keep their
        // state, so groups can be combined.
        setBoxes([](int i, bool) { return InGroup(i, kNorthernGroup, std::size(kNorthernGroup)) ? 1 : -1; });
    } else if (id == kZodiacal) {
        setBoxes([](int i, bool) { return InGroup(i, kZodiacGroup, std::size(kZodiacGroup)) ? 1 : -1; });
    } else if (id == kSouthern) {
        setBoxes([](int i, bool) { return IsSouthern(i) ? 1 : -1; });
    } else if (id == kInvert) {
        setBoxes([](int, bool on) { return on ? 0 : 1; });
    } else if (id == kNone) {
        setBoxes([](int, bool) { return 0; });
    } else if (id == kAll) {
        setBoxes([](int, bool) { return 1; });
    } else if (id >= kFirstBox && id < kFirstBox + kConstellationCount && IsDlgButtonChecked(id) == BST_CHECKED) {
        // Reached only when a box has just been ticked; clearing one leaves the current picture in
        // place.
        ShowPicture(id - kFirstBox);
    }
    if (m_initialised)
        UpdateData(TRUE);
    return CFilterPage::OnCommand(wParam, lParam);
}

LRESULT CConstellationsFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // The paint context is made even when there is no picture, because it is what validates
        // the window; without it Windows would keep sending WM_PAINT.
        CPaintDC dc(this);
        if (!m_pictureFailed && m_pPicture) {
            const CRect r = ChildRect(kPicturePlace);
            m_pPicture->Draw(&dc, r.left, r.top, r.Width(), r.Height(), 0, 0);
        }
        return 0;
    }
    return CFilterPage::WindowProc(message, wParam, lParam);
}
