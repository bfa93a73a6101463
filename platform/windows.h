// Windows-style API of the platform layer: types, kernel, window manager and drawing.
#pragma once
#include "platform/wintypes.h"
#include "platform/winkernel.h"
#include "platform/winuser.h"
#include "platform/wingdi.h"
