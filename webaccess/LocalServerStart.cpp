// The local-server gate of the client components, with a replaceable starter.
#include "webaccess/LocalServerStart.h"

#include "webaccess/CompanionLoaders.h"
#include "webaccess/HGXOptions.h"

#include <mutex>
#include <utility>

namespace webaccess {
namespace {

// Answers at once for a remote host, and otherwise asks the installed starter or, without one, the
// loader.
std::mutex starterMutex;
LocalServerStarter starter;

}  // namespace

bool StartLocalServerIfNeeded()
{
    if (!IsLocalInstallation()) {
        return true;
    }
    LocalServerStarter current;
    {
        // Copied under the lock but called outside it, so a slow starter blocks nobody and may
        // itself call SetLocalServerStarter.
        std::lock_guard lock(starterMutex);
        current = starter;
    }
    return current ? current() : StartLocalServerWithLoader();
}

LocalServerStarter SetLocalServerStarter(LocalServerStarter next)
{
    std::lock_guard lock(starterMutex);
    return std::exchange(starter, std::move(next));
}

}  // namespace webaccess
