// A typed number reply: one number by the number syntax and nothing after
// it but blanks, tabs or line feeds, rounded to Real. The dialogue asks
// again for a reply of the wrong form; the command-line companion reads its
// class limits by the same rule.
#pragma once

#include <optional>
#include <string_view>

#include "core/Arithmetic.h"

namespace vardelm {

// A number reply, or nothing when the reply has the wrong form. Failures of
// the number syntax (6, 13) are thrown as RunError for the caller to report.
std::optional<Real> parseNumberReply(std::string_view reply);

}  // namespace vardelm
