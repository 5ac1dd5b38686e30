// The features of a language pair's engine, or of both engines of a pair served through an intermediate
// language, asked once and then answered from the features cache.
#pragma once

#include <string>

namespace server {

class RequestContext;

// The engine's features text for the pair in the engine choice; empty when no engine serves it or the
// engine fails. Both engines of a two-engine pair are asked (through the cache) for the composite record.
std::u16string QueryEngineFeatures(RequestContext& request, const std::u16string& source,
                                   const std::u16string& target, int engineChoice);

// The features text from memory, else (unless the request names user-dictionary folders) from the
// registry copy, else from the engine; a non-empty answer of a cacheable request is kept in both.
std::u16string GetEngineFeaturesCached(RequestContext& request, const std::u16string& source,
                                       const std::u16string& target, const std::u16string& uiLanguage,
                                       int engineChoice);

}  // namespace server
