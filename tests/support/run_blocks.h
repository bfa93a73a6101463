// The command language's running block and motion stepped as the tests step them.
#pragma once
#include "document/command.h"

namespace viewtest {

// Each pass runs a statement of the running block, then a step of the motion, until both
// are over or `passes` passes have run.
inline void RunBlocksAndMotion(int passes)
{
    for (int i = 0; i < passes && (IsBlockRunning() || IsMotionActive()); ++i) {
        StepBlock();
        TickMotion();
    }
}

}  // namespace viewtest
