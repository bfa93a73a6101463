// The players library: the movie players, the presentation players and the About
// dialog. InstallPlayers connects them to the main frame's commands (File > Open Movie /
// Tour, the lectures menu, Help > About).
#pragma once

void InstallPlayers();
