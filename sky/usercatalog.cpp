#include "sky/usercatalog.h"
#include "platform/afx.h"
#include <algorithm>

std::string UserCatalogFilePath(const char* fileName)
{
    char workDir[260] = "", user[260] = "";
    GetPrivateProfileString("Nimbolux 3", "WorkDir", "C:\\Tolvar Works\\Nimbolux", workDir, sizeof workDir,
                            "TOLVAR.INI");
    GetPrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", user, sizeof user, "TOLVAR.INI");
    std::string path = std::string(workDir) + user + "\\" + fileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
