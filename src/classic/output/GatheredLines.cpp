/*
 * Empties the gathered block into its file; length 0 makes the block reusable.
 */
#include "classic/output/GatheredLines.h"

#include <string_view>

namespace vardelm {

void writeGathered(GatheredLines& lines) {
    if (lines.length == 0) return;
    write(lines.file, std::string_view(lines.text, lines.length));
    lines.length = 0;
}

}  // namespace vardelm
