// The constants of the text scrambler that the server shares with its "Encrypt" clients.
#pragma once

#include "text/TextScrambler.h"

namespace server {

// The key the answers scramble with and the requests unscramble with.
text::ScramblerKey GetScramblerKey();

}  // namespace server
