// Which study a command works on: the files that give the species,
// distances and values.
#pragma once

#include <string>

#include "companion/StudyFiles.h"

namespace vardelm {

// Refuses files that give no distances or two sources of them, counts that
// neither the options nor the files give, and standard input used twice.
void checkStudySources(const StudyFiles& files);

}  // namespace vardelm
