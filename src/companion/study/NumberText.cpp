/*
 * Formats numbers with to_chars into a local buffer; no terminating zero is written, so the string
 * is cut at result.ptr.
 */
#include "companion/study/NumberText.h"

#include <charconv>

namespace vardelm {

std::string doubleText(const double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string realText(const Real value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace vardelm
