// Umbrella header of the application-framework layer.
#pragma once
#include "platform/windows.h"
#include "platform/afxstr.h"
#include "platform/afxcoll.h"
#include "platform/afxfile.h"
#include "platform/afxwin.h"
#include "platform/afxctrl.h"
