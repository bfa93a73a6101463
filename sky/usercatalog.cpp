#include "sky/usercatalog.h"
#include "platform/afx.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>

std::string UserCatalogLocalPath(const std::string& settingsPath)
{
    std::string path = settingsPath;
    if (path.size() >= 2 && std::isalpha((unsigned char)path[0]) && path[1] == ':') {
        const char* home = std::getenv("HOME");
        path = std::string(home && *home ? home : "") + path.substr(2);
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string UserCatalogFilePath(const char* fileName)
{
    char workDir[260] = "", user[260] = "";
    GetPrivateProfileString("Nimbolux 3", "WorkDir", "C:\\Tolvar Works\\Nimbolux", workDir, sizeof workDir,
                            "TOLVAR.INI");
    GetPrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", user, sizeof user, "TOLVAR.INI");
    return UserCatalogLocalPath(std::string(workDir) + user + "\\" + fileName);
}
