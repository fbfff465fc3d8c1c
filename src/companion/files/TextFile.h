// A whole input text file by its path, "-" for standard input.
#pragma once

#include <string>

namespace vardelm {

std::string readWholeFile(const std::string& path);

}  // namespace vardelm
