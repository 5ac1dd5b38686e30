// Line-end checks on texts handed to sentence scanning.
#pragma once

#include <string_view>

namespace server {

// True when the text holds an LF that is not its first character and does not follow a CR.
bool HasBareLineFeed(std::u16string_view text);

}  // namespace server
