// The interrupt and termination signals during a long command: noted, so
// that the command can stop after a whole simulation and leave its files
// complete. Long pieces of work look at the note as they go
// (stopIfInterrupted), so that a signal is seen within a moment whatever
// the size of a piece.
#pragma once

namespace vardelm {

void watchForInterrupt();
bool interruptRequested();

// Thrown by stopIfInterrupted: the piece of work it ends is not finished.
struct WorkInterrupted {};

// Throws WorkInterrupted once a signal has been noted.
void stopIfInterrupted();

}  // namespace vardelm
