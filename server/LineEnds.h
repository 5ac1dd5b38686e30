// Small text checks on texts handed to sentence scanning: bare line feeds and the byte-order mark.
#pragma once

#include <string>
#include <string_view>

namespace server {

// True when the text holds an LF that is not its first character and does not follow a CR.
bool HasBareLineFeed(std::u16string_view text);

// Removes one leading byte-order mark (U+FEFF).
void StripByteOrderMark(std::u16string& text);

}  // namespace server
