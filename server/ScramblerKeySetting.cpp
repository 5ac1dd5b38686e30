// Provisional built-in scrambler constants, until they are read from the server key's settings.
#include "server/ScramblerKeySetting.h"

namespace server {

text::ScramblerKey GetScramblerKey() { return text::ScramblerKey{65521, 3, 0x5A17}; }

}  // namespace server
