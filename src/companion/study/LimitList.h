// Class limits as text: a list separated by commas as --limits gives it, and
// each limit written so that it reads back as the same value.
#pragma once

#include <string>
#include <vector>

#include "companion/study/ClassRules.h"

namespace vardelm {

// Under vardelm's rules every item is a decimal number of the C locale
// (blanks around it ignored), finite; under the classic rules an item is
// read as the dialogue reads a reply, and rounded to Real. Throws StudyError
// naming the item on a malformed one.
std::vector<double> parseLimitList(const std::string& text, RuleSet rules);

// The shortest text that reads back as `value` under the rules (the number
// syntax of a reply for the classic rules, whose limits are Reals).
std::string limitText(double value, RuleSet rules);

}  // namespace vardelm
