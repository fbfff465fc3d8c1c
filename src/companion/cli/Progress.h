// A progress bar on standard error, shown only when standard error is a
// terminal, redrawn at most a few times a second.
#pragma once

#include <chrono>
#include <cstddef>

namespace vardelm {

struct Progress {
    bool shown = false;
    std::size_t total = 0;
    std::chrono::steady_clock::time_point lastDrawn{};
};

Progress startProgress(std::size_t total);
void showProgress(Progress& progress, std::size_t done);
void finishProgress(Progress& progress);  // clears the bar

}  // namespace vardelm
