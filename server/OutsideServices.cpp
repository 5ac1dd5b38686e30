// The outside services in force, replaceable as a whole.
#include "server/OutsideServices.h"

#include <mutex>

namespace server {

namespace {

// One mutex guards each read and replacement of the installed services, which live in a
// function-local static and so exist from their first use.
std::mutex& ServicesLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<OutsideTranslationServices>& Installed()
{
    static std::shared_ptr<OutsideTranslationServices> services = std::make_shared<OutsideTranslationServices>();
    return services;
}

}  // namespace

std::shared_ptr<OutsideTranslationServices> CurrentOutsideServices()
{
    std::lock_guard<std::mutex> lock(ServicesLock());
    // The shared pointer is copied under the lock, so a caller's services outlive a later
    // replacement.
    return Installed();
}

void InstallOutsideServices(std::shared_ptr<OutsideTranslationServices> services)
{
    std::lock_guard<std::mutex> lock(ServicesLock());
    Installed() = services ? std::move(services) : std::make_shared<OutsideTranslationServices>();
}

}  // namespace server
