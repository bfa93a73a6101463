// The calls the hypertext windows make to the services of other subsystems
// (g_HypertextJoins), as the tests' recorders write them: "name(arguments)", oldest first.
#pragma once
#include <string>
#include <vector>

inline std::vector<std::string> g_HypertextJoinLog;
