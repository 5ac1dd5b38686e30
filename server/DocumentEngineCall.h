// How a document's plain text reaches the engines in one call, and the account check made before that call.
#pragma once

#include "platform/Sockets.h"
#include "server/RequestContext.h"

#include <cstdint>
#include <functional>
#include <string>

namespace server {

// Translates the whole text, whose sentences are the request's sentence items, into output: the engine's
// answer with one "Sentence" element per item, decoded to UTF-16. The keep-alive socket (or -1) gets
// blanks while the engine works; nothing else is sent on it. False when the engine reported errors.
// Failures of the call are thrown.
using DocumentEngineCall = std::function<bool(RequestContext& request, platform::Socket keepAliveSocket,
                                              const std::u16string& text, std::u16string& output)>;

// True when the account may have length characters translated; otherwise false with the refusal text in
// the system code page.
using AccountAllowanceCheck =
    std::function<bool(RequestContext& request, std::int32_t length, bool early, std::string& refusal)>;

// The translator documents use unless told otherwise: the engine of the request's language pair, made
// for this call, with its output collected, never scrambled. Throws StringException for a pair without
// an engine of its own (two-hop pairs included) and for an object without the engine interface.
bool TranslateDocumentWithEngine(RequestContext& request, platform::Socket keepAliveSocket, const std::u16string& text,
                                 std::u16string& output);

// The account check documents use unless told otherwise: every length is allowed.
bool AllowEveryAccount(RequestContext& request, std::int32_t length, bool early, std::string& refusal);

}  // namespace server
