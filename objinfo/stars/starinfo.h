// The star information window: the strip of a catalogue or user star, its catalogue
// field and hot links, and the sheet of its pages.
#pragma once
#include "objinfo/hotlink.h"
#include "objinfo/objectinfo.h"
#include "objinfo/stars/starpagesmodel.h"
#include "objinfo/stars/starstrip.h"

class CDropDownField;
class CStarPositionPage;
class CStarColorPage;
class CStarStructurePage;

// Commands of the catalogue menu (menu 191), in its order.
enum : UINT { ID_STAR_CATALOGUE_FIRST = 34107, ID_STAR_CATALOGUE_LAST = 34111 };

class CStarInfoDialog : public CObjectInfoDialog {
public:
    explicit CStarInfoDialog(CWnd* parent = nullptr);
    ~CStarInfoDialog() override;
    BOOL OnInitDialog() override;
    // Reads the star's record (and its multiple-star block) from the stars layer of the
    // active document.
    void SetObject(int16_t listIndex, int32_t objectId, BOOL refresh) override;
    // The star's J2000 direction at the document's time (proper motion, parallax,
    // aberration).
    int16_t GetRaDec(double& a, double& b) override;
    void UpdateFields() override;
    // POSITION IN SPACE, COLOR & LUMINOSITY and, for a member of a multiple star whose
    // block can be read, STRUCTURE.
    void AddPages(CScaledPropertySheet& sheet) override;
    void PagesDeleted() override;
    // Shows the star's number in catalogue position 0-4 of menu 191.
    void ChooseCatalogue(int position);
    // Whether the star is in the catalogue of a menu command.
    bool HasCatalogue(UINT command) const;

    StarInfoRecord m_info;
    bool m_hasRecord = false;
    // The components of its multiple-star block; empty for a single star or a block
    // that cannot be read.
    std::vector<StarComponent> m_components;
    CStarPositionPage* m_pPositionPage = nullptr;
    CStarColorPage* m_pColorPage = nullptr;
    CStarStructurePage* m_pStructurePage = nullptr;
    CDropDownField* m_pCatalogField = nullptr;
    int32_t m_catalog = 0;
    CHotLinkLabel m_raLink, m_decLink, m_magLink, m_componentsLink, m_variableLink;

protected:
    afx_msg void OnCatalog(UINT id);
    afx_msg LRESULT OnPopupMenu(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
