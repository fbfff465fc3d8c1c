// Opening a classic result file that the companion appends to, by the
// host's own path (no name rules of the dialogue): a disk file is created
// when absent and claimed as the classic run claims it (the turn, the locks,
// the length); a named pipe is opened for writing only and waits for its
// reader. Failures are the classic run's numbered ones (RunError).
#pragma once

#include <string>

#include "host/AppendFile.h"

namespace vardelm {

void openResultFile(AppendFile& file, const std::string& path);

}  // namespace vardelm
