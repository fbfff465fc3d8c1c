// A failure of a command that ends it: the message goes to standard error,
// the status becomes the process's exit status.
#pragma once

#include <string>

namespace vardelm {

inline constexpr int kStatusFailure = 1;
inline constexpr int kStatusUsage = 2;
inline constexpr int kStatusInterrupted = 130;

struct CommandError {
    std::string message;
    int status = kStatusFailure;
};

}  // namespace vardelm
