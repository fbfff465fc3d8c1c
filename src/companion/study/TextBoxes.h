// The boxes that texts of a picture take, estimated from the advance widths
// of the sans-serif face the pictures name first (DejaVu Sans), so labels
// can be placed where they overlap nothing and stay inside their frame.
#pragma once

#include <string>
#include <vector>

namespace vardelm {

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};

enum class Anchor { start, middle, end };

// A little wider than the face draws it, so that a neighbouring face with
// wider figures still fits.
double textWidth(const std::string& text, double fontSize);

// The box of `text` drawn with its baseline at `y` and anchored at `x`.
Box textBox(const std::string& text, double x, double y, double fontSize, Anchor anchor = Anchor::middle);

bool overlap(const Box& a, const Box& b, double gap = 0);
bool inside(const Box& inner, const Box& outer);

// The first of `candidates` that lies inside `frame` and overlaps none of
// `taken` by less than `gap`; -1 when none does.
int firstFree(const std::vector<Box>& candidates, const std::vector<Box>& taken, const Box& frame, double gap = 1);

}  // namespace vardelm
