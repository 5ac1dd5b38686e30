// The cache key and the default, empty translation cache.
#include "server/TranslationCache.h"

#include "platform/CodePages.h"
#include "platform/Digest.h"

#include <mutex>

namespace server {

namespace {

// Supplies the cache in force and the keys for its entries. Until InstallTranslationCache is
// called, and again after it is given null, the object in force is this one, which stores nothing.
// Reading and replacing the shared pointer both happen under one mutex, and callers receive their
// own copy of the pointer.
class NoTranslationCache final : public TranslationCache {
public:
    bool ShouldCache(text::TranslationRequest&, std::size_t) override { return false; }
    int CheckCacheStatus(text::TranslationRequest&, const std::string&) override { return kCacheNone; }
    std::string GetFromTranslationCache(const std::string&, int) override { return {}; }
    void AddToTranslationCache(const std::string&, int, const std::string&) override {}
};

std::mutex& CacheLock()
{
    // Made on first use, so code that runs during static initialisation can already take the lock.
    static std::mutex lock;
    return lock;
}

// Hands out the shared pointer itself, so the caller must hold CacheLock while using the
// reference.
std::shared_ptr<TranslationCache>& Installed()
{
    static std::shared_ptr<TranslationCache> cache = std::make_shared<NoTranslationCache>();
    return cache;
}

// Each field goes in with its length, so no two different field lists give the same bytes.
void AddField(std::string& bytes, std::u16string_view field)
{
    std::string utf8 = platform::WideToMultiByte(platform::CP_UTF8, field);
    // The length counts UTF-8 bytes. "ab", "c" gives "2:ab1:c", while "a", "bc" gives "1:a2:bc".
    bytes += std::to_string(utf8.size());
    bytes += ':';
    bytes += utf8;
}

}  // namespace

std::shared_ptr<TranslationCache> CurrentTranslationCache()
{
    std::lock_guard<std::mutex> lock(CacheLock());
    return Installed();
}

void InstallTranslationCache(std::shared_ptr<TranslationCache> cache)
{
    std::lock_guard<std::mutex> lock(CacheLock());
    Installed() = cache ? std::move(cache) : std::make_shared<NoTranslationCache>();
}

// A request field that begins to influence the answer must be added here, or different answers
// would share a key. Changing the order of the fields changes every key.
std::string MakeCacheKey(const text::TranslationRequest& request, std::u16string_view text)
{
    std::string fields;
    AddField(fields, text);
    AddField(fields, request.sourceLang);
    AddField(fields, request.targetLang);
    AddField(fields, request.uiLang);
    AddField(fields, request.optionsText);
    AddField(fields, request.masterOptions);
    AddField(fields, std::u16string(request.documentFormat.begin(), request.documentFormat.end()));
    AddField(fields, text::IntToWString(request.transVersion));
    // The readable front is not hashed: 5 units from "en" to "de" start the key with "5ende".
    std::u16string visible = text::IntToWString(static_cast<int>(text.size()));
    visible += request.sourceLang;
    visible += request.targetLang;
    return platform::WideToMultiByte(platform::SystemCodePage(), visible) + platform::Sha256Hex(fields, 16);
}

}  // namespace server
