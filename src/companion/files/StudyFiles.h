// Reading the files of a study into a StudyInput: the distance matrix
// (N by N) and the simulation data (NSIM by N), with the sizes checked
// before anything is read.
#pragma once

#include <cstddef>
#include <string>

#include "companion/study/StudyInput.h"

namespace vardelm {

struct StudyFiles {
    std::string data;
    std::string distances;
    std::size_t species = 0;
    std::size_t simulations = 0;
    std::string tree;   // distances from a tree instead of `distances`
    std::string names;  // the species of the matrix (or the order of the tree's), one name a line
};

StudyInput readStudy(const StudyFiles& files);

// The N by N distances of `path`, checked to fit single precision.
std::vector<double> readDistances(const std::string& path, std::size_t species);

}  // namespace vardelm
