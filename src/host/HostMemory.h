// Memory given back to the system while the program still holds it: the
// pages of a large table that is no longer read.
#pragma once

namespace vardelm {

// Gives the pages that lie wholly within [begin, end) back to the system;
// the bytes there read as 0 afterwards, and the bytes of the pages at the
// ends, which other data may share, are kept.
void releasePages(const void* begin, const void* end);

}  // namespace vardelm
