#include "media/hypertext/joins.h"

std::vector<std::string> g_HypertextJoinLog;

namespace {

void TrackLinkPopupStandIn(CWnd*, int classFilter, const char* currentPage, const char* link, POINT)
{
    g_HypertextJoinLog.push_back("TrackLinkPopup(" + std::to_string(classFilter) + "," +
                                 (currentPage ? currentPage : "") + "," + (link ? link : "") + ")");
}
std::string LinkPopupCommandStandIn(UINT id)
{
    g_HypertextJoinLog.push_back("LinkPopupCommand(" + std::to_string(id) + ")");
    return std::string();
}
void DeleteLinkPopupStandIn() { g_HypertextJoinLog.push_back("DeleteLinkPopup()"); }
void SetFindCatalogueStandIn(int catalogue)
{
    g_HypertextJoinLog.push_back("SetFindCatalogue(" + std::to_string(catalogue) + ")");
}
void RunStartScreenStandIn(CWnd*) { g_HypertextJoinLog.push_back("RunStartScreen()"); }

}  // namespace

void (*g_pfnTrackLinkPopup)(CWnd*, int, const char*, const char*, POINT) = TrackLinkPopupStandIn;
std::string (*g_pfnLinkPopupCommand)(UINT) = LinkPopupCommandStandIn;
void (*g_pfnDeleteLinkPopup)() = DeleteLinkPopupStandIn;
void (*g_pfnSetFindCatalogue)(int) = SetFindCatalogueStandIn;
void (*g_pfnRunStartScreen)(CWnd*) = RunStartScreenStandIn;
