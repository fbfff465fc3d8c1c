// The values of a plain number file (a data or distance file without
// names) by the companion's rules. Values are separated either by blanks,
// tabs and line ends, or by commas (blanks and line ends around them
// ignored): the first separator between two values of one line decides
// for the whole file. Every value is a decimal number of the C locale
// (readDecimal in text/NumberSyntax.h). Refused, naming the file, the line,
// the value's position and its text: a value that is no number or beyond
// the range of doubles, an empty value between commas, and values separated
// by blanks alone in a file separated by commas. A UTF-8 byte order mark at
// the start is skipped. The text may come in blocks of any size; whole lines
// may also be read by several threads at once, with the same values and the
// same refusal (the first in the file) as when read in one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "companion/files/LinePieces.h"

namespace vardelm {

struct PlainNumberScan {
    std::string name;  // the file, for messages
    std::size_t wanted = 0;
    std::size_t taken = 0;       // of the first `wanted` values, those read so far
    std::vector<double> values;  // the values taken, or those of them above the diagonal (`upperOf`)
    std::size_t extra = 0;       // values beyond them, counted but not read
    // When not 0, the values are an upperOf x upperOf matrix row by row, of
    // which only the values right of the diagonal are kept (each row's,
    // one row after another); all are read and checked alike.
    std::size_t upperOf = 0;
    std::string namesHint;       // added to the refusal of a first line that holds no numbers

    // The lines that hold values: how many, and whether they all hold as
    // many as the first (`width`).
    std::size_t valueLines = 0;
    std::size_t width = 0;
    bool evenLines = true;
    std::size_t onLine = 0;  // values of the line being read

    // Where the scan stands.
    enum class Separator { unknown, blanks, commas } separator = Separator::unknown;
    std::size_t line = 1;
    std::size_t count = 0;  // values begun so far
    std::size_t itemLine = 0;
    std::string item;
    std::size_t itemLength = 0;  // may exceed what `item` keeps
    bool inItem = false;
    bool valueOnLine = false;
    bool commaPending = false;  // a comma since the last value of the line
    bool afterCarriageReturn = false;
    std::size_t bytesSeen = 0;
    std::string heldMark;  // the start of a possible byte order mark
};

// Room is made for the values kept of the first `wanted`.
PlainNumberScan startPlainNumbers(std::string name, std::size_t wanted, std::size_t upperOf = 0);
void scanPlainNumbers(PlainNumberScan& scan, std::string_view block);
void endPlainNumbers(PlainNumberScan& scan);

// Scans `text`, which ends just after a line end (a CR that an LF may follow
// in the next text too), as scanPlainNumbers does, in pieces side by side
// on the threads of `work`.
void scanPlainNumberLines(PlainNumberScan& scan, std::string_view text, const ParallelWork& work);

}  // namespace vardelm
