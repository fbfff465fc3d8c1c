// The words of a Newick tree as both of its readers see them: blanks, the
// characters that end a word, unquoted names and branch lengths.
#pragma once

#include <string>
#include <string_view>

namespace vardelm {

inline constexpr bool isNewickBlank(const char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The characters that end an unquoted Newick name or a branch length.
inline constexpr bool endsNewickWord(const char c) {
    return c == '(' || c == ')' || c == '[' || c == ']' || c == ',' || c == ':' || c == ';';
}

// An unquoted name as it reads: blanks around it dropped, each run of blanks
// inside it one blank, and an underscore a blank.
std::string unquotedName(std::string_view raw);

// What may be wrong with the text of a branch length.
enum class LengthFault {
    none,
    missing,     // no text at all
    notANumber,  // not a decimal number
    tooLarge,    // beyond the range of double precision numbers
    negative,
};

// The length that `token` writes, into `value`: a decimal number (an optional
// sign, digits with at most one point among them, an optional exponent) that
// is finite and not negative in double precision; one too small for a double
// reads as zero, and so does a negative zero.
LengthFault readBranchLength(std::string_view token, double& value);

}  // namespace vardelm
