// Turning a finished reply line into a text or a number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Arithmetic.h"
#include "text/NumberReply.h"

namespace vardelm {

// A text reply, or nothing when the reply has the wrong form.
std::optional<std::string> parseTextReply(std::string_view reply);

bool textEquals(std::string_view a, std::string_view b);

}  // namespace vardelm
