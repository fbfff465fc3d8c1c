/*
 * Draws a text bar over itself on one line: startProgress decides once whether to draw,
 * showProgress redraws from the count done, and finishProgress blanks the line and turns the bar
 * off.
 */
#include "companion/cli/Progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace vardelm {

namespace {

constexpr int kBarWidth = 40;

}  // namespace

Progress startProgress(const std::size_t total) {
    Progress progress;
    progress.shown = ::isatty(STDERR_FILENO) == 1;
    progress.total = total;
    return progress;
}

void showProgress(Progress& progress, const std::size_t done) {
    if (!progress.shown || progress.total == 0) return;
    const auto now = std::chrono::steady_clock::now();
    // The full count is drawn however soon it follows the last redraw.
    if (done < progress.total && now - progress.lastDrawn < std::chrono::milliseconds(200)) return;
    progress.lastDrawn = now;
    const double share = static_cast<double>(done) / static_cast<double>(progress.total);
    // 50 of 200 is a share of 0.25, which fills 10 of the 40 places.
    const int filled = static_cast<int>(share * kBarWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kBarWidth, '.');
    std::fprintf(stderr, "\r[%s] %zu/%zu simulations", bar.c_str(), done, progress.total);
    std::fflush(stderr);
}

void finishProgress(Progress& progress) {
    if (!progress.shown) return;
    std::fprintf(stderr, "\r%*s\r", kBarWidth + 40, "");
    std::fflush(stderr);
    progress.shown = false;
}

}  // namespace vardelm
