// The registry caches of a host's features: the engines' features texts and the host's own version text.
#pragma once

#include "foundation/RegistryPrefs.h"

#include <string>

namespace foundation {

// The subkey "EngineFeatures" of the host's server-cache key: one string value per features key.
class EngineFeaturesCachePrefs : public ServerCachePrefs {
public:
    explicit EngineFeaturesCachePrefs(const std::string& host);
};

// The subkey "HostFeatures" of the host's server-cache key.
class HostFeaturesCachePrefs : public ServerCachePrefs {
public:
    explicit HostFeaturesCachePrefs(const std::string& host);
};

}  // namespace foundation
