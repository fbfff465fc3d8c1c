// The reply line being typed: up to 255 characters, an editing position and
// the insert/overtype mode. Pure: the console draws the result.
#pragma once

#include <cstddef>
#include <string>

#include "classic/console/Keys.h"

namespace vardelm {

constexpr std::size_t kMaxReplyLength = 255;

struct ReplyEditor {
    std::string text;
    std::size_t position = 0;
    bool insert = false;
};

enum class EditResult { Continue, Bell, Done, Break };

// Applies one key. Bell means the key was refused: a bell key, or a key that
// would make the reply longer than kMaxReplyLength (a Tab is refused whole,
// never typing only the blanks that fit); a refused key changes nothing, the
// mode included. Done comes with Enter, Break with the interrupt key.
EditResult applyKey(ReplyEditor& editor, const Key& key);

}  // namespace vardelm
