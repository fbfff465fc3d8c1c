// How the system holds large tables: the pages of one that is no longer
// read given back while the program still holds it, and large pages asked
// for one about to be written.
#pragma once

namespace vardelm {

// Gives the pages that lie wholly within [begin, end) back to the system;
// the bytes there read as 0 afterwards, and the bytes of the pages at the
// ends, which other data may share, are kept.
void releasePages(const void* begin, const void* end);

// Asks for the memory of [begin, end), not yet written, to be given in
// large pages where the system can: a table of many megabytes is then
// found in a few hundred steps instead of one for every 4 KiB, which
// threads that write it side by side would otherwise wait on.
void adviseLargePages(const void* begin, const void* end);

}  // namespace vardelm
