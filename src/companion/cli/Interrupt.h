// The interrupt and termination signals during a long command: noted, so
// that the command can stop after a whole simulation and leave its files
// complete.
#pragma once

namespace vardelm {

void watchForInterrupt();
bool interruptRequested();

}  // namespace vardelm
