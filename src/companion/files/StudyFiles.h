// Reading the files of a study into a StudyInput: the distance matrix
// (N by N) and the simulation data (NSIM by N), with the sizes checked
// before anything is read; a study whose species are named is read by
// NamedStudy.
#pragma once

#include "companion/files/StudySources.h"
#include "companion/study/StudyInput.h"

namespace vardelm {

StudyInput readStudy(const StudyFiles& files);

}  // namespace vardelm
