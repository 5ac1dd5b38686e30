// The registry caches of a host's engine features texts and of its version text.
#pragma once

#include "foundation/RegistryPrefs.h"

#include <string>

namespace foundation {

// The subkey "EngineFeatures" of the host's server-cache key: one string value per features key.
class EngineFeaturesCachePrefs : public ServerCachePrefs {
public:
    explicit EngineFeaturesCachePrefs(const std::string& host);
};

// The "HostFeatures" key of the host's server cache; one string value named by the host's key word.
class HostFeaturesCachePrefs : public ServerCachePrefs {
public:
    explicit HostFeaturesCachePrefs(const std::string& host) : ServerCachePrefs("HostFeatures", host) {}
};

}  // namespace foundation
