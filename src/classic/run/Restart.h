// The restart: the program file VARDELM2.EXE in the current folder (its name
// matched without regard to case) replaces the running program, with the
// same arguments and environment.
#pragma once

#include <string>

#include "classic/console/ConsoleDialog.h"

namespace vardelm {

// The file's name as it stands in the current folder; failure 53 when there
// is none, 75 when it may not be read, 67 when no file handle is free.
std::string findProgramFile(const std::string& programName);

// Does not return: the new start replaces this process, or, when that cannot
// be made, the run-time error text is written and the process ends with 255.
[[noreturn]] void restartRun(ConsoleDialog& console, const std::string& programName, char** arguments);

}  // namespace vardelm
