// Where the user catalogue keeps its files: the work folder and the user folder of the
// settings file ("Nimbolux 3": WorkDir, USER), with the file name appended.
#pragma once
#include <string>

// "user_Stars.ctl" -> "<work folder><user folder>/user_Stars.ctl", with '/' separators.
std::string UserCatalogFilePath(const char* fileName);
// A folder as the settings file names it, as a path of this system: '\' becomes '/', and
// a drive prefix ("C:\Tolvar Works") stands for the user's home folder, so that the
// default work folder is an absolute path and never depends on the current directory.
std::string UserCatalogLocalPath(const std::string& settingsPath);
