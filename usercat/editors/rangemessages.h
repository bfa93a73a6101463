// The messages of the record editors: the range messages they share with the location and
// preferences dialogs, and the open-orbit hint of their own.
#pragma once
#include "filters/rangemessages.h"

// "For hyperbolical orbit you have to use parameter "Perihelion distance" ...", OK only.
void ShowHyperbolicOrbitHint();
