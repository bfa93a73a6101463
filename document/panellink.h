// How the document reaches the control panels: it shows itself in them, has them follow
// its changes, and reads and sets their layout (the PANEL command). The panel manager
// implements PanelLink; the document holds the manager it was given (SetPanelManager) and
// calls it through this interface.
#pragma once
#include <cstdint>

class CNX3Doc;
class PanelManager;

// The layout exchanged with the PANEL command and the tour mode: positions of columns A, B
// and the single column, the shown-panel mask, the alignment mode, and the expanded flags of
// the Aim, Location and Control panels.
struct PanelLayoutState {
    int32_t m_columnPos[3][2];
    int32_t m_sectionMask;
    int32_t m_alignment;
    int32_t m_largePanels[3];
};

class PanelLink {
public:
    virtual void SetDocument(CNX3Doc* doc) = 0;
    virtual void UpdatePanels() = 0;
    virtual void UpdateObserverPanel() = 0;
    virtual void GetLayoutState(PanelLayoutState& s) const = 0;
    virtual void SetLayoutState(const PanelLayoutState& s) = 0;

protected:
    ~PanelLink() = default;
};
