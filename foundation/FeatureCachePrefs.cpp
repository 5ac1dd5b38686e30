// The two feature caches as server-cache subkeys.
#include "foundation/FeatureCachePrefs.h"

namespace foundation {

EngineFeaturesCachePrefs::EngineFeaturesCachePrefs(const std::string& host) : ServerCachePrefs("EngineFeatures", host)
{
}

HostFeaturesCachePrefs::HostFeaturesCachePrefs(const std::string& host) : ServerCachePrefs("HostFeatures", host) {}

}  // namespace foundation
