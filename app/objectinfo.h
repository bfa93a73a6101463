// The object-information dialogs as the main frame, the document and the sky view use
// them; they live in their own subsystem.
#pragma once
#include "objinfo/objectinfo.h"
