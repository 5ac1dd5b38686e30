// Preparing an engine call: the options an engine receives and the engine record of a request's pair.
#pragma once

#include "server/EngineCatalogue.h"
#include "server/RequestContext.h"

#include <string_view>

namespace server {

// Rebuilds target's engine call for the pair, working on the connection's request: the pair's element of
// the master options (when it has a text) replaces target's options, then the two codes, then the engine
// options.
void PrepareEngineCall(RequestContext& connection, text::TranslationRequest& target, std::u16string_view sourceCode,
                       std::u16string_view targetCode);

// Sets target's UI language, "CorrespondingWord", "SourceLanguage", "TranslationLanguage" and "UILanguage",
// and writes its options text, which is what the engine receives. Hybrid engines (the request's
// "UseHybridEngines" or the "PreferDeluxe" setting) switch the connection to engine mode 2.
void BuildEngineOptions(RequestContext& connection, text::TranslationRequest& target);

// The engine record of the request's pair in its engine mode (a two-hop row for a pair without a direct
// engine). False when none serves it.
bool FindEngine(const text::TranslationRequest& request, EngineEntry& out);

}  // namespace server
