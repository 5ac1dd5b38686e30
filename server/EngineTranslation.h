// One translation of a plain text through the installed engines, with the translation cache around it.
#pragma once

#include "server/EngineCatalogue.h"
#include "server/MySink.h"
#include "server/RequestContext.h"
#include "platform/Sockets.h"

#include <string>
#include <vector>

namespace server {

using platform::Socket;

// Translates sourceText with the connection request's sentence items, languages and options.
// clientSocket is the connection's socket field (or null / a field holding -1 to collect the answer into
// out): it becomes -1 the moment a sink owns the socket, and after the answer was sent on it.
// keepAliveSocket (or -1) gets blanks while the answer is being collected. Unless keepEncrypt, "Encrypt"
// is "0" for the call. Returns false, storing nothing, when an engine reported errors; that engine has
// then been dropped from the pool. Throws the unknown-pair StringException when no engine serves the pair.
bool TranslateWithCache(RequestContext& request, Socket* clientSocket, Socket keepAliveSocket, bool keepEncrypt,
                        const std::u16string& sourceText, std::u16string& out);

// One engine: streams to *clientSocket (taken over at once) or collects when it holds -1; returns the
// sink's kept answer bytes. badEngine becomes the ProgID when the engine reported errors. An engine that
// fails after the answer's head was sent ends that answer with the error element before the exception
// goes on.
std::string TranslateSingleEngine(RequestContext& request, const std::u16string& progId, Socket* clientSocket,
                                  Socket keepAliveSocket, const SharedText& sourceText, const SharedItems& items,
                                  std::u16string& badEngine);

// Two engines through the record's intermediate language; both run at once unless they share a ProgID.
// Returns only when both engines are done with everything they were given, on every path. badEngines gets
// the ProgID of each hop that reported errors.
std::string TranslateComposite(RequestContext& request, const EngineEntry& twoHop, Socket* clientSocket,
                               Socket keepAliveSocket, const SharedText& sourceText, const SharedItems& items,
                               std::vector<std::u16string>& badEngines);

// Writes the bad-engine line to the error log and drops the engine from the pool (the blessed list stays).
void RemoveBadEngine(const std::u16string& progId);

}  // namespace server
