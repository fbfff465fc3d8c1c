// Turning a finished reply line into a text or a number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Arithmetic.h"

namespace vardelm {

// A text reply, or nothing when the reply has the wrong form.
std::optional<std::string> parseTextReply(std::string_view reply);

// A number reply, or nothing when the reply has the wrong form. Failures of
// the number syntax (6, 13) are thrown as RunError for the dialogue to report.
std::optional<Real> parseNumberReply(std::string_view reply);

bool textEquals(std::string_view a, std::string_view b);

}  // namespace vardelm
