// Removing the byte-order mark that some clients put in front of the source text.
#pragma once

#include <string>

namespace server {

// Removes one leading U+FEFF.
inline void StripByteOrderMark(std::u16string& text)
{
    if (!text.empty() && text.front() == u'\uFEFF') {
        text.erase(0, 1);
    }
}

}  // namespace server
