// The engine features cache's keys, its memory map and the dropping of a pair's entries.
#include "server/EngineFeaturesCache.h"

#include "server/RequestContext.h"
#include "foundation/FeatureCachePrefs.h"
#include "foundation/LanguageNames.h"
#include "text/OptionList.h"

#include <vector>

namespace server {
namespace {

// Lives until the process ends; never destroyed, so late threads still find it.
std::map<std::string, std::u16string>& MemoryCache()
{
    static auto* cache = new std::map<std::string, std::u16string>;
    return *cache;
}

// Folds only the letters A to Z, so other bytes must match exactly. An empty prefix matches every
// text.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(text[i]) != lower(prefix[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// GetEngineFeaturesCached holds this lock while FindCachedEngineFeatures and
// StoreCachedEngineFeatures take it again, so it must stay a lock that the same thread can enter
// repeatedly.
foundation::CriticalSection& EngineFeaturesLock()
{
    static auto* lock = new foundation::CriticalSection;
    return *lock;
}

std::string EngineFeaturesKey(text::TranslationRequest& request, std::u16string_view source,
                              std::u16string_view target, std::u16string_view uiLanguage)
{
    bool simplified = text::IsTrueString(request.GetOptionOrDefault(u"UseSimplifiedChineseLanguage", u"0"));
    return foundation::MakeLanguagePairConfigName(source, target, simplified, uiLanguage);
}

std::string UserDictionaryFolderName(RequestContext& request)
{
    return EngineFeaturesKey(request, request.sourceLang, request.targetLang, request.uiLanguageCode);
}

// Answers a copy made under the lock, since another thread's drop or clear could invalidate a
// reference into the map once the lock is released.
std::optional<std::u16string> FindCachedEngineFeatures(const std::string& key)
{
    foundation::CriticalSectionLock lock(&EngineFeaturesLock());
    auto found = MemoryCache().find(key);
    if (found == MemoryCache().end()) {
        return std::nullopt;
    }
    return found->second;
}

void StoreCachedEngineFeatures(const std::string& key, std::u16string features)
{
    foundation::CriticalSectionLock lock(&EngineFeaturesLock());
    MemoryCache()[key] = std::move(features);
}

void ClearEngineFeaturesMemoryCache()
{
    foundation::CriticalSectionLock lock(&EngineFeaturesLock());
    MemoryCache().clear();
}

void DropEngineFeaturesCache(const std::string& name)
{
    // Cutting two characters removes the UI language code: "en to fr_de" gives "en to fr_", which
    // also covers "en to fr_es". A name of two characters or fewer gives an empty prefix, and the
    // sweep below then empties the whole memory map.
    const std::string prefix = name.substr(0, name.size() < 2 ? 0 : name.size() - 2);
    foundation::EngineFeaturesCachePrefs prefs(kEngineFeaturesCacheHost);
    std::vector<std::string> names = prefs.EnumValueNamesWithPrefix(prefix);
    foundation::CriticalSectionLock lock(&EngineFeaturesLock());
    for (const std::string& listed : names) {
        // This erase needs the exact key; keys that differ in case from the listed name are left
        // to the sweep below.
        MemoryCache().erase(listed);
        prefs.DeleteValue(listed);
    }
    // Entries whose registry copy was never written (or was lost) must go as well, or the pair's old
    // features would outlive the dictionary change.
    auto& cache = MemoryCache();
    // erase answers the entry after the removed one, so the loop steps forward itself only when it
    // keeps an entry.
    for (auto entry = cache.begin(); entry != cache.end();) {
        entry = StartsWithIgnoringCase(entry->first, prefix) ? cache.erase(entry) : std::next(entry);
    }
}

}  // namespace server
