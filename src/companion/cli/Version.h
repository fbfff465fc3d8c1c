// The version that `vardelm --version` reports.
#pragma once

namespace vardelm {

inline constexpr const char* kCompanionVersion = "1.0";

}  // namespace vardelm
