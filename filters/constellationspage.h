// The filter box's "Constellations" page: boundaries, figure lines, images and names with
// the kinds of image and name, and one check box per constellation with quick buttons for
// the northern, zodiacal and southern ones. Checking a constellation shows its picture.
#pragma once
#include "filters/filterbox.h"
#include "framework/displaysettings.h"

class CachedBitmap;
class CMenuChoiceField;

class CConstellationsFilterPage : public CFilterPage {
public:
    enum : int {
        kBoundaries = 1754, kPatterns = 1755, kImages = 1756, kNames = 1757, kPicturePlace = 1760,
        kNorthern = 1761, kZodiacal = 1762, kSouthern = 1763, kInvert = 1764, kNone = 1765, kAll = 1766,
        kFirstBox = 1429,
    };
    static constexpr UINT kFirstImageItem = 32993, kFirstNameItem = 32995;

    explicit CConstellationsFilterPage(CNX3Doc* doc);
    ~CConstellationsFilterPage() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CMenuChoiceField* GetImagesField() const { return m_pImagesField; }
    CMenuChoiceField* GetNamesField() const { return m_pNamesField; }
    // The picture shown (null after a failed load) and the virtual path it was read from.
    const CachedBitmap* GetPicture() const { return m_pictureFailed ? nullptr : m_pPicture; }
    const CString& GetPicturePath() const { return m_picturePath; }
    // Constellation i's picture: "Media:Dialogs:ConstInf:Cs_" + two digits + ".pic".
    static CString PicturePath(int i);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Reads a picture into the page's picture; shows "Error loading file %s" when it fails.
    void ShowPicture(int constellation);
    void EnableKindFields();

    CMenuChoiceField* m_pImagesField = nullptr;
    CMenuChoiceField* m_pNamesField = nullptr;
    CachedBitmap* m_pPicture = nullptr;
    CString m_picturePath;
    int m_pictureFailed = 0;
    int m_imageKind = 0, m_nameKind = 0;
    int m_boundaries = 0, m_patterns = 0, m_images = 0, m_names = 0;
    int m_on[kConstellationCount] = {};
};
