// The three standard handles at start. One that the caller left closed is
// opened on /dev/null: a closed standard input then reads as an input that
// has ended, and no file the run opens later takes the place of a standard
// handle (the screen written into a result file).
#pragma once

namespace vardelm {

void openClosedStandardHandles();

}  // namespace vardelm
