// A piece of an input file as a message shows it: bytes that are not
// printable ASCII as \xNN, and a long text cut short, its length given;
// and what is wrong with a value that is no number.
#pragma once

#include <string>
#include <string_view>

#include "text/NumberSyntax.h"

namespace vardelm {

// The text between double quotes; `length` is its whole length when only
// its start is at hand (0: the length of `text`).
std::string shownText(std::string_view text, std::size_t length = 0);

// What is wrong with a text that `reading` refused, as the end of a
// sentence whose subject is the text: "is not a number", ...
std::string decimalProblem(DecimalReading reading, std::string_view text);

}  // namespace vardelm
