// Text cut at line ends into pieces that threads can read side by side. A
// reader that keeps no state across line ends (or only state it can put
// together afterwards, piece after piece) reads each piece on its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/ParallelWork.h"

namespace vardelm {

// `text` cut into at most `count` consecutive pieces of about equal size,
// each but the last ending just after a line end: an LF, or a CR that no LF
// follows (a CR LF is never parted). Pieces without a line end in them join
// the piece before; empty text gives no piece.
std::vector<std::string_view> piecesAtLineEnds(std::string_view text, std::size_t count);

// Where the first line end (CR or LF) at or after `from` stands, the
// text's size without one.
std::size_t lineEndFrom(std::string_view text, std::size_t from);

// The length of `text` up to and including its last CR or LF (0 without one).
std::size_t throughLastLineEnd(std::string_view text);

}  // namespace vardelm
