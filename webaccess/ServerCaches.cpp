// Key paths of the per-user host caches.
#include "webaccess/ServerCaches.h"

namespace webaccess {

// Builds the registry path for a host and group, and the three cache classes open their key with
// it under HKEY_CURRENT_USER.
std::string FormatServerCacheKey(const std::string& hostKeyWord, const std::string& group)
{
    return "Software\\HGX\\ServerCache\\" + hostKeyWord + "\\" + group;
}

ServerLanguagePairCache::ServerLanguagePairCache(const std::string& hostKeyWord)
    : Registry(foundation::HKEY_CURRENT_USER, FormatServerCacheKey(hostKeyWord, "LanguagePairCache"))
{
}

// Shares its key with ServerLanguagePairCache, so only the value names keep the two lists apart.
ServerGoogleLanguagesCache::ServerGoogleLanguagesCache(const std::string& hostKeyWord)
    : Registry(foundation::HKEY_CURRENT_USER, FormatServerCacheKey(hostKeyWord, "LanguagePairCache"))
{
}

ServerVersionDateCheck::ServerVersionDateCheck(const std::string& hostKeyWord)
    : Registry(foundation::HKEY_CURRENT_USER, FormatServerCacheKey(hostKeyWord, "ServerVersionDateCheck"))
{
}

}  // namespace webaccess
