// Where the user catalogue keeps its files: the work folder and the user folder of the
// settings file ("Nimbolux 3": WorkDir, USER), with the file name appended.
#pragma once
#include <string>

// The work folder as the settings name it ("WorkDir"); empty when they name none.
std::string UserCatalogWorkDirSetting();
// The work folder used when the settings name none: $XDG_DATA_HOME/nimbolux (by
// default ~/.local/share/nimbolux).
std::string DefaultUserCatalogWorkDir();
// The work folder the user catalogue uses: the setting, else the default.
std::string UserCatalogWorkDir();

// "user_Stars.ctl" -> "<work folder><user folder>/user_Stars.ctl", with '/' separators.
std::string UserCatalogFilePath(const char* fileName);
// A folder as the settings file names it, as a path of this system: '\' becomes '/', and
// a drive prefix ("C:\Tolvar Works") stands for the user's home folder, so that the
// default work folder is an absolute path and never depends on the current directory.
std::string UserCatalogLocalPath(const std::string& settingsPath);
