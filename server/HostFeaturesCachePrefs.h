// The registry key that caches a host's version text for the client components.
#pragma once

#include "foundation/RegistryPrefs.h"

#include <string>

namespace server {

// The "HostFeatures" key of the host's server cache; one string value named by the host's key word.
class HostFeaturesCachePrefs : public foundation::ServerCachePrefs {
public:
    explicit HostFeaturesCachePrefs(const std::string& host) : ServerCachePrefs("HostFeatures", host) {}
};

}  // namespace server
