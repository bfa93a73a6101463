// Where the user catalogue keeps its files: the work folder and the user folder of the
// settings file ("Nimbolux 3": WorkDir, USER), with the file name appended.
#pragma once
#include <string>

// "user_Stars.ctl" -> "<work folder><user folder>/user_Stars.ctl", with '/' separators.
std::string UserCatalogFilePath(const char* fileName);
