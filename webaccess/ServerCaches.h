// The per-user registry caches of a translation host's language lists and of its last version check.
#pragma once

#include "foundation/RegistryPrefs.h"

#include <string>

namespace webaccess {

// "Software\HGX\ServerCache\<host key word>\<group>".
std::string FormatServerCacheKey(const std::string& hostKeyWord, const std::string& group);

// Value "Language Pairs": the host's answer to "GetInstalledLanguagePairs".
class ServerLanguagePairCache : public foundation::Registry {
public:
    explicit ServerLanguagePairCache(const std::string& hostKeyWord);
};

// Value "GoogleLanguages", in the same key as the pairs.
class ServerGoogleLanguagesCache : public foundation::Registry {
public:
    explicit ServerGoogleLanguagesCache(const std::string& hostKeyWord);
};

// Value "DateLastChecked": the day of the last successful version check.
class ServerVersionDateCheck : public foundation::Registry {
public:
    explicit ServerVersionDateCheck(const std::string& hostKeyWord);
};

}  // namespace webaccess
