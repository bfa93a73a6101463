/*
 * Reaches the frame by a run-time cast, which gives null on failure.
 */
#include "document/framelink.h"

FrameLink* MainFrameLink() { return dynamic_cast<FrameLink*>(AfxGetMainWnd()); }
