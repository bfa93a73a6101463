// The Find location dialog: the names of one location file of Venus, the Earth, the Moon
// or Mars (features, landing sites, towns, observatories), searched as the user types,
// with the place's coordinates, size or height and description; OK gives the place in
// radians, its height in astronomical units and its name.
#pragma once
#include "document/dialogbases.h"
#include "filters/recordfiles.h"
#include "panels/fieldedits.h"
#include <memory>

class CVirtualList;
class CMenuChoiceField;

// The files of a set (-1 the Earth as chosen from the location dialog, 0 Venus, 1 the
// Earth, 2 the Moon, 3 Mars) and subset (0 features or towns, 1 landing sites or
// observatories).

// Kept across openings; reset when the dialog opens on another set.
extern int g_FindLocationSet, g_FindLocationSubset, g_FindLocationRow;

class CFindLocationDialog : public CPalDialog {
public:
    CFindLocationDialog(CWnd* parent, int set);
    ~CFindLocationDialog() override;

    double GetLongitude() const { return m_longitude; }
    double GetLatitude() const { return m_latitude; }
    double GetHeight() const { return m_height; }
    const CString& GetPlaceName() const { return m_name; }

    // What the dialog shows now (tests).
    CVirtualList* GetResultList() const { return m_pList; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    // Each false when its file is damaged, after saying so (the dialog then ends); a names
    // file that is missing or empty also gives false.
    bool LoadNames();
    bool LoadPositions();
    void ShowPlace();
    void ShowFileKind();
    void SelectRow(int row);
    int FileIndex() const;

    int m_set;
    std::unique_ptr<FixedRecordFile> m_names;
    std::unique_ptr<IndexedRecordFile> m_positions;
    std::unique_ptr<FixedRecordSource> m_source;
    CVirtualList* m_pList = nullptr;
    CMenuChoiceField* m_pChoice = nullptr;
    CListSearchEdit m_search;
    CFont m_normal, m_bold, m_small;
    int m_updating = 0;
    int m_editLimit = 16;
    double m_longitude = 0, m_latitude = 0, m_height = 0;
    CString m_name;
};

// Runs the dialog; IDOK with the chosen place (the observer panel's Find).
int RunFindLocationDialog(CWnd* parent, int set, double& lon, double& lat, double& height, CString& name);
