#include "media/hypertext/joins.h"

std::vector<std::string> g_HypertextJoinLog;

namespace {

void TrackLinkPopupNotConnected(CWnd*, int classFilter, const char* currentPage, const char* link, POINT)
{
    g_HypertextJoinLog.push_back("TrackLinkPopup(" + std::to_string(classFilter) + "," +
                                 (currentPage ? currentPage : "") + "," + (link ? link : "") + ")");
}
std::string LinkPopupCommandNotConnected(UINT id)
{
    g_HypertextJoinLog.push_back("LinkPopupCommand(" + std::to_string(id) + ")");
    return std::string();
}
void DeleteLinkPopupNotConnected() { g_HypertextJoinLog.push_back("DeleteLinkPopup()"); }
void SetFindCatalogueNotConnected(int catalogue)
{
    g_HypertextJoinLog.push_back("SetFindCatalogue(" + std::to_string(catalogue) + ")");
}
void RunStartScreenNotConnected(CWnd*) { g_HypertextJoinLog.push_back("RunStartScreen()"); }

}  // namespace

void (*g_pfnTrackLinkPopup)(CWnd*, int, const char*, const char*, POINT) = TrackLinkPopupNotConnected;
std::string (*g_pfnLinkPopupCommand)(UINT) = LinkPopupCommandNotConnected;
void (*g_pfnDeleteLinkPopup)() = DeleteLinkPopupNotConnected;
void (*g_pfnSetFindCatalogue)(int) = SetFindCatalogueNotConnected;
void (*g_pfnRunStartScreen)(CWnd*) = RunStartScreenNotConnected;
