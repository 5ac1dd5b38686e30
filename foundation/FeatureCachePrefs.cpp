// The engine features cache as a server-cache subkey.
#include "foundation/FeatureCachePrefs.h"

namespace foundation {

EngineFeaturesCachePrefs::EngineFeaturesCachePrefs(const std::string& host) : ServerCachePrefs("EngineFeatures", host)
{
}

}  // namespace foundation
