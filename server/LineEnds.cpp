// Line-end checks on texts handed to sentence scanning.
#include "server/LineEnds.h"

namespace server {

bool HasBareLineFeed(std::u16string_view text)
{
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == u'\n' && text[i - 1] != u'\r') {
            return true;
        }
    }
    return false;
}

}  // namespace server
