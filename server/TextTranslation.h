// Plain-text translation of a prepared request: batch elements, server commands and the choice of back end.
#pragma once

#include "platform/Sockets.h"
#include "server/RequestContext.h"

#include <string>

namespace server {

// Translates the request's source text and answers on *socket, which is -1 afterwards whenever the answer
// was sent or the socket handed on. Returns the text to send instead (an outside service's), or empty.
// requestDocument is the decoded request body, dumped under "Logs\Problem Requests" when an engine
// reported errors; peerAddress decides which server commands the client may give.
std::u16string TranslateText(RequestContext& request, platform::Socket* socket, const std::u16string& requestDocument,
                             const std::string& peerAddress);

// The sentence items of a "Batch" text: each "S" element's sentences, the first taking the opening tag
// into its leading part and the last the closing tag into its trailing part. Text between elements
// belongs to no item.
void ScanBatchElements(RequestContext& request);

}  // namespace server
