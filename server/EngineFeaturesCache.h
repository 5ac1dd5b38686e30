// The cache of the engines' features texts: a process-wide map in memory and a copy in the registry of the
// machine, both changed under the one engine-features lock.
#pragma once

#include "foundation/Synchronisation.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace text {
class TranslationRequest;
}

namespace server {

class RequestContext;

// The host word of the registry copy: features are those of this machine's engines.
inline constexpr const char* kEngineFeaturesCacheHost = "localhost";

foundation::CriticalSection& EngineFeaturesLock();

// The features key of a pair for a UI language: "source to target", "_s" or "_t" for English-Chinese by
// the option "UseSimplifiedChineseLanguage", "_" and the UI language code.
std::string EngineFeaturesKey(text::TranslationRequest& request, std::u16string_view source,
                              std::u16string_view target, std::u16string_view uiLanguage);
// The features key of the request's own pair and UI language.
std::string UserDictionaryFolderName(RequestContext& request);

// The memory cache; each takes the engine-features lock itself.
std::optional<std::u16string> FindCachedEngineFeatures(const std::string& key);
void StoreCachedEngineFeatures(const std::string& key, std::u16string features);
void ClearEngineFeaturesMemoryCache();

// Forgets the features of the name's pair for every UI language (the name without its last two
// characters, compared without regard to case), in memory and in the registry copy.
void DropEngineFeaturesCache(const std::string& name);

}  // namespace server
