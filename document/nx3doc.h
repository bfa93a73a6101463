// The document: the whole viewing state of the program, read from and written to
// settings files (.nx3) and read from the previous version's files.
#pragma once
#include "document/docstate.h"
#include "document/skyscene.h"
#include "platform/doc_document.h"
#include <cstddef>
#include <string>

// The user's own default settings ($XDG_CONFIG_HOME/nimbolux/Default.NX3): read at
// start in place of the shipped file when it exists, and where a save of the default
// settings goes.
std::string UserDefaultSettingsPath();
// True when the file (existing or not) lies inside the program's data tree (the
// program folder or the second base folder of the resolver).
bool IsInsideDataTree(const char* path);
// True when the file (existing or not) lies inside the folder the run keeps for itself
// where the user has no home (NXRunFolder()): all there is removed when the program ends.
bool IsKeptForTheRunOnly(const char* path);

class CNX3Doc : public CDocument, public DocumentState {
    DECLARE_DYNCREATE(CNX3Doc)
public:
    CNX3Doc();
    ~CNX3Doc() override;

    void Serialize(CArchive& ar) override;
    BOOL IsModified() override { return CDocument::IsModified(); }
    void SetModifiedFlag(BOOL bModified = TRUE) override { CDocument::SetModifiedFlag(bModified); }
    BOOL OnNewDocument() override { return CDocument::OnNewDocument(); }
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCSTR lpszPathName) override;
    // Saves to the name given, or asks for one when there is none (Save Settings As).
    // The program's data tree is never written: a document read from there is saved
    // to the user's settings folder (the shipped Default.NX3 to the user's own one,
    // any other file under a name the user chooses there).
    BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE) override;
    BOOL SaveModified() override;
    void ShowFileMessage(LPCSTR text, UINT type) override;

    // Start-up's first open: while set, a file that cannot be read is not shown in a box
    // of its own; the document takes the built-in settings instead and the reason is
    // kept here for start-up to say once.
    struct FirstOpen {
        CString m_message;       // why the file could not be read
        bool m_builtIn = false;  // the built-in settings were taken in its place
    };
    static FirstOpen* s_pFirstOpen;
    // Ends every change of the viewing state: recomputes, redraws the views and
    // updates the panels.
    virtual void Refresh(CView* pSender, LPARAM lHint, CObject* pHint);

    // Accessors
    void GetTimeValue(int32_t& jd, double& fraction) const { jd = m_jd; fraction = m_dayFraction; }
    double GetTimeStep() const { return m_timeStep; }
    double GetTimeFactor() const { return m_timeFactor; }
    int16_t GetTimeUnit() const { return m_timeUnit; }
    int16_t GetTimeActivity() const { return m_timeActivity; }
    int16_t GetTimeDisplayMode() const { return m_timeDisplayMode; }
    void SetTimeDisplayMode(int16_t mode) { m_timeDisplayMode = mode; }
    double GetZoomStep() const { return m_zoomStep; }
    int32_t GetRollRefPlane() const { return m_rollRefPlane; }
    int32_t GetRollLock() const { return m_rollLock; }
    double GetRollStep() const { return m_rollStep; }
    int32_t GetPositionType() const { return m_positionType; }
    void GetPositionValue(double& lon, double& lat, double& dist) const
    {
        lon = m_positionValue[0];
        lat = m_positionValue[1];
        dist = m_positionValue[2];
    }
    void GetPositionOwner(int32_t& type, int32_t& index) const { type = m_positionOwner[0]; index = m_positionOwner[1]; }
    double GetPositionStep() const { return m_positionStep; }
    double GetDistanceStep() const { return m_distanceStep; }
    int16_t GetDistanceUnit() const { return m_distanceUnit; }
    void SetDistanceUnit(int16_t unit) { m_distanceUnit = unit; }
    int16_t GetDistanceStepUnit() const { return m_distanceStepUnit; }
    void SetDistanceStepUnit(int16_t unit) { m_distanceStepUnit = unit; }
    void GetDirectionValue(double& lon, double& lat) const { lon = m_directionLon; lat = m_directionLat; }
    double GetDirectionStep() const { return m_directionStep; }
    int32_t GetDirectionType() const { return m_directionType; }
    int32_t GetDirectionCoordSys() const { return m_directionCoordSys; }
    int32_t GetPositionCoordSys() const { return m_positionCoordSys; }
    int32_t GetControlledQuantity() const { return m_controlledQuantity; }
    BOOL IsAzmAltMode() const { return m_azmAltEntry != 0; }
    void SetAzmAltMode(int16_t mode) { m_azmAltEntry = mode; }
    int16_t GetDirectionActivity() const { return m_directionActivity; }
    int16_t GetPositionActivity() const { return m_positionActivity; }
    int16_t GetDistanceActivity() const { return m_distanceActivity; }
    int16_t GetRollActivity() const { return m_rollActivity; }
    int16_t GetZoomActivity() const { return m_zoomActivity; }
    void SetDirectionActivity(int16_t a) { m_directionActivity = a; }
    void SetPositionActivity(int16_t a) { m_positionActivity = a; }
    void SetDistanceActivity(int16_t a) { m_distanceActivity = a; }
    void SetRollActivity(int16_t a) { m_rollActivity = a; }
    void SetZoomActivity(int16_t a) { m_zoomActivity = a; }
    BOOL CanChangeDirection() const { return m_directionType != DirectionType::Locked; }
    // Attaches the panel manager (null: none). The manager passes itself, so its interface
    // (PanelLink) is taken where the manager's class is known.
    template <class Manager>
    void SetPanelManager(Manager* pm)
    {
        m_pPanelManager = pm;
        m_pPanelLink = pm;
    }
    void SetPanelManager(std::nullptr_t)
    {
        m_pPanelManager = nullptr;
        m_pPanelLink = nullptr;
    }
    void SetTimeFactor(double f) { m_timeFactor = f; }
    PrintLegend* GetPrintLegend();
    void SetCaptureRect(const RECT& r) { m_captureRect[0] = r.left; m_captureRect[1] = r.top; m_captureRect[2] = r.right; m_captureRect[3] = r.bottom; }
    void GetCaptureRect(RECT& r) const { r.left = m_captureRect[0]; r.top = m_captureRect[1]; r.right = m_captureRect[2]; r.bottom = m_captureRect[3]; }
    InfoLineOptions* GetInfoLineOptions() { return &m_infoLines; }
    DisplaySettings& GetDisplaySettings() { return m_display; }
    CCommandHistory* GetHistory() { return m_pHistory; }
    // The individually selected comet (3), asteroid (4) or spacecraft (7) of the display
    // settings: its id (-1 for other types) when asked for, and its name when its layer
    // shows it (else empty).
    void GetSelectedBodyName(std::string& name, int32_t type, int32_t* id) const;
    // Takes the other document's whole viewing-state block (view state, direction, roll
    // and display settings), as a private document showing the same sky does.
    void CopyViewingState(const CNX3Doc& from) { static_cast<ViewingState&>(*this) = from; }

    // Sets the time activity and tells the main frame (its status-bar clock).
    void SetTimeActivity(int16_t activity);

    // Document commands: 32840 "Increase View Angle", 32841 "Decrease View Angle",
    // 110 "Continious Transitions"; 107, 108, 109, 112 and 113 are enabled and do
    // nothing here.
    afx_msg void OnIncreaseViewAngle();
    afx_msg void OnDecreaseViewAngle();
    afx_msg void OnContinuousTransitions();
    afx_msg void OnUpdateContinuousTransitions(CCmdUI* pCmdUI);
    afx_msg void OnNothing() {}

protected:
    // The previous version's messages carry a caption of their own.
    void ShowOldFileMessage(LPCSTR text, LPCSTR caption);
    DECLARE_MESSAGE_MAP()
};

