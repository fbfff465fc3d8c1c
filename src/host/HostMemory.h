// How the system holds large tables: the pages of one that is no longer
// read given back while the program still holds it, and large pages asked
// for one about to be written.
#pragma once

#include <cstddef>

namespace vardelm {

// Gives the pages that lie wholly within [begin, end) back to the system;
// the bytes there read as 0 afterwards, and the bytes of the pages at the
// ends, which other data may share, are kept.
void releasePages(const void* begin, const void* end);

// Asks for the memory of [begin, end), not yet written, to be given in
// large pages where the system can: a table of many megabytes is then
// found in a few hundred steps instead of one for every 4 KiB, which
// threads that write it side by side would otherwise wait on.
// Blocks smaller than `smallest` are left as they are: below a few large
// pages there is nothing to gain, unless the block begins on a large page.
void adviseLargePages(const void* begin, const void* end, std::size_t smallest = std::size_t{8} << 20);

}  // namespace vardelm
