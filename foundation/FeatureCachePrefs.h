// The registry cache of a host's engine features texts (the host's version text has server/HostFeaturesCachePrefs.h).
#pragma once

#include "foundation/RegistryPrefs.h"

#include <string>

namespace foundation {

// The subkey "EngineFeatures" of the host's server-cache key: one string value per features key.
class EngineFeaturesCachePrefs : public ServerCachePrefs {
public:
    explicit EngineFeaturesCachePrefs(const std::string& host);
};

}  // namespace foundation
