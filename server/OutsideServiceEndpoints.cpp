// The built-in endpoints of the outside services and the test override.
#include "server/OutsideServiceEndpoints.h"

#include <mutex>
#include <optional>

namespace server {

namespace {

// The vendor's host has no public name of its own; installations map it in their hosts file.
constexpr const char* kRemoteServiceHost = "qzetrans";
constexpr const char* kGoogleServer = "https://translation.googleapis.com";

std::mutex& EndpointsLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<OutsideServiceEndpoints>& Override()
{
    static std::optional<OutsideServiceEndpoints> endpoints;
    return endpoints;
}

}  // namespace

OutsideServiceEndpoints CurrentOutsideServiceEndpoints()
{
    std::lock_guard<std::mutex> lock(EndpointsLock());
    if (Override()) {
        return *Override();
    }
    return {kRemoteServiceHost, kGoogleServer, true};
}

void SetOutsideServiceEndpointsForTesting(const OutsideServiceEndpoints& endpoints)
{
    std::lock_guard<std::mutex> lock(EndpointsLock());
    Override() = endpoints;
}

void ResetOutsideServiceEndpointsForTesting()
{
    std::lock_guard<std::mutex> lock(EndpointsLock());
    Override().reset();
}

}  // namespace server
