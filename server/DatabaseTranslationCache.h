// The translation cache kept in the database, per account, under the key the engine translation makes.
#pragma once

#include "server/TranslationCache.h"

#include <cstddef>
#include <string>

namespace server {

inline constexpr const char* kCheckCacheStatusCall = "{call CheckCacheStatus_sp (?, ?, ?, ?)}";
inline constexpr const char* kGetFromTranslationCacheCall = "{call GetFromTranslationCache_sp (?, ?)}";
inline constexpr const char* kAddToTranslationCacheCall = "{call AddToTranslationCache_sp (?, ?, ?)}";

// Texts longer than this are never cached.
inline constexpr std::size_t kLongestCachedText = 250000;
// The buffer of a cached answer; an answer that does not fit is not handed out.
inline constexpr std::size_t kCachedAnswerBuffer = 275000;

// While the database cannot be reached the status is 0, nothing is handed out and nothing is stored, so
// requests are translated as without the cache.
class DatabaseTranslationCache : public TranslationCache {
public:
    // Caching on ("SupportTranslationCaching" with "UseDB"), a request with an account number of 0 or more,
    // and a text of at most 250000 characters; then the request's "ShouldCache" option, or else the
    // account's own flag.
    bool ShouldCache(text::TranslationRequest& request, std::size_t textLength) override;
    // 2 cached, 1 to be stored after translating, 0 neither; values above 2 count as 2.
    int CheckCacheStatus(text::TranslationRequest& request, const std::string& key) override;
    std::string GetFromTranslationCache(const std::string& key, int accountId) override;
    void AddToTranslationCache(const std::string& key, int accountId, const std::string& answer) override;
};

// Start-up: puts the database cache in force.
void InstallDatabaseTranslationCache();

}  // namespace server
