#include "sky/usercatalog.h"
#include "platform/afx.h"
#include "platform/core_home.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>

std::string UserCatalogLocalPath(const std::string& settingsPath)
{
    std::string path = settingsPath;
    if (path.size() >= 2 && std::isalpha((unsigned char)path[0]) && path[1] == ':') {
        path = NXHomeFolder() + path.substr(2);
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string UserCatalogWorkDirSetting()
{
    char workDir[260] = "";
    GetPrivateProfileString("Nimbolux 3", "WorkDir", "", workDir, sizeof workDir, "TOLVAR.INI");
    return workDir;
}

std::string DefaultUserCatalogWorkDir()
{
    return NXUserDataFolder();
}

std::string UserCatalogWorkDir()
{
    const std::string set = UserCatalogWorkDirSetting();
    return set.empty() ? DefaultUserCatalogWorkDir() : set;
}

std::string UserCatalogFilePath(const char* fileName)
{
    char user[260] = "";
    GetPrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", user, sizeof user, "TOLVAR.INI");
    return UserCatalogLocalPath(UserCatalogWorkDir() + user + "\\" + fileName);
}
