// A piece of an input file as a message shows it: bytes that are not
// printable ASCII as \xNN, and a long text cut short, its length given.
#pragma once

#include <string>
#include <string_view>

namespace vardelm {

// The text between double quotes; `length` is its whole length when only
// its start is at hand (0: the length of `text`).
std::string shownText(std::string_view text, std::size_t length = 0);

}  // namespace vardelm
