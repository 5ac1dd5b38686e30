// The translation cache as the engine translation sees it: an interface, a key maker and the one in force.
#pragma once

#include "text/TranslationRequest.h"

#include <memory>
#include <string>
#include <string_view>

namespace server {

// What the cache answers for a key: leave it alone, translate and then store, or take the stored answer.
enum CacheStatus : int {
    kCacheNone = 0,
    kCacheStoreAfter = 1,
    kCacheStored = 2,
};

// The database-backed cache of the accounts installs its own; the default caches nothing.
class TranslationCache {
public:
    virtual ~TranslationCache() = default;

    virtual bool ShouldCache(text::TranslationRequest& request, std::size_t textLength) = 0;
    // 0, 1 or 2 (larger values count as 2).
    virtual int CheckCacheStatus(text::TranslationRequest& request, const std::string& key) = 0;
    // The stored answer bytes (HTTP head included), or empty.
    virtual std::string GetFromTranslationCache(const std::string& key, int accountId) = 0;
    virtual void AddToTranslationCache(const std::string& key, int accountId, const std::string& answer) = 0;
};

// The cache in force; the default one answers ShouldCache with false, so no key is ever asked for.
std::shared_ptr<TranslationCache> CurrentTranslationCache();
void InstallTranslationCache(std::shared_ptr<TranslationCache> cache);

// The key of a text under a request: its length in UTF-16 units, the source and target codes, then a
// SHA-256 digest (32 hexadecimal digits) over the text, the pair and everything in the request that
// shapes the answer, so that two different requests never share an entry.
std::string MakeCacheKey(const text::TranslationRequest& request, std::u16string_view text);

}  // namespace server
