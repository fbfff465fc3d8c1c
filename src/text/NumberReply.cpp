#include "text/NumberReply.h"

#include "text/NumberSyntax.h"

namespace vardelm {

std::optional<Real> parseNumberReply(const std::string_view reply) {
    // An empty or all-blank reply scans as the number 0 with nothing after it.
    const NumberScan scan = scanNumber(reply, 0);
    if (scan.next != 0) return std::nullopt;
    // Only a reply of the right form is converted, so that text after an
    // out-of-range number is refused for its form rather than its value.
    return toReal(scan.value);
}

}  // namespace vardelm
