// The batch drivers of the outside services: every sentence item translated by one call, answered in one piece.
#pragma once

#include "platform/Sockets.h"
#include "server/RequestContext.h"

#include <functional>
#include <string>
#include <string_view>

namespace server {

// Translates one sentence; the outside services never fail, they answer a fixed text or the sentence.
using SentenceTranslator = std::function<std::u16string(std::u16string_view sentence)>;

// The return text of the answer, one piece per sentence item in item order, whatever its translate flag:
// for bare text (translate version 0, format "text") the translation with the cleaned-up source
// characters around it, otherwise a "Sentence" element with the item's ranges and texts.
std::u16string BuildOutsideServiceAnswer(RequestContext& request, const SentenceTranslator& translate);

// Sends the answer of BuildOutsideServiceAnswer as one translate answer (scrambled when the request
// asks for "Encrypt"), closes *socket, sets it to -1 and returns an empty text. A send error throws
// WindowsSocketException with the socket still open.
std::u16string TranslateBatchWith(RequestContext& request, platform::Socket* socket,
                                  const SentenceTranslator& translate);

// The two drivers: the vendor's service and the Google service.
std::u16string TranslateBatchRemoteService(RequestContext& request, platform::Socket* socket);
std::u16string TranslateBatchGoogle(RequestContext& request, platform::Socket* socket);

}  // namespace server
