// The registry key that caches a host's version text, shared with the client components.
#pragma once

#include "foundation/FeatureCachePrefs.h"

namespace server {

using HostFeaturesCachePrefs = foundation::HostFeaturesCachePrefs;

}  // namespace server
