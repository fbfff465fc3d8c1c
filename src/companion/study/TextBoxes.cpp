/*
 * Estimates a text's width from per-character factors, builds its box from anchor and baseline,
 * and picks the first candidate box that fits a frame and clears the taken ones. Coordinates grow
 * downwards, so top is the smaller value. No state is kept: firstFree does not add its choice to
 * the taken boxes, so a caller placing several labels must do so between calls.
 */
#include "companion/study/TextBoxes.h"

namespace vardelm {

double textWidth(const std::string& text, const double fontSize) {
    double em = 0;
    // Unsigned, as a signed char would turn bytes from 0x80 up negative and the continuation-byte
    // test would miss them.
    for (const unsigned char c : text) {
        if (c >= '0' && c <= '9')
            em += 0.64;
        else if (c == '%')
            em += 0.96;
        else if (c == '.' || c == ',' || c == ' ' || c == ':' || c == ';' || c == '\'' || c == '|')
            em += 0.33;
        else if (c == '-' || c == '(' || c == ')' || c == '/')
            em += 0.40;
        else if (c >= 'A' && c <= 'Z')
            em += 0.74;
        else if (c == 'm' || c == 'w')
            em += 0.98;
        else if (c == 'i' || c == 'l' || c == 'j')
            em += 0.29;
        else if (c == 'f' || c == 't' || c == 'r')
            em += 0.42;
        else if (c >= 0x80 && c < 0xC0)
            continue;  // a continuation byte of UTF-8
        else
            em += 0.62;
    }
    // For example, "10%" at size 10 sums to 2.24 em and gives about 23.3.
    return em * fontSize * 1.04;
}

Box textBox(const std::string& text, const double x, const double y, const double fontSize, const Anchor anchor) {
    const double w = textWidth(text, fontSize);
    const double left = anchor == Anchor::start ? x : anchor == Anchor::end ? x - w : x - w / 2;
    // Ascent and descent of the face, with room for accents.
    return {left, y - 0.93 * fontSize, left + w, y + 0.24 * fontSize};
}

bool overlap(const Box& a, const Box& b, const double gap) {
    // Strict comparisons: with gap 1, a right edge at 10 conflicts with a left edge at 10.5, but
    // not at 11.
    return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap && b.top < a.bottom + gap;
}

bool inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

int firstFree(const std::vector<Box>& candidates, const std::vector<Box>& taken, const Box& frame, const double gap) {
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (!inside(candidates[k], frame)) continue;
        bool free = true;
        for (const Box& t : taken) free = free && !overlap(candidates[k], t, gap);
        if (free) return static_cast<int>(k);
    }
    return -1;
}

}  // namespace vardelm
