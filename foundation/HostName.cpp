// The local machine's host name.
#include "foundation/HostName.h"

#include "platform/Files.h"

#include <mutex>

namespace foundation {

std::string GetLocalHostName()
{
    static std::mutex lock;
    static std::string name;
    std::lock_guard guard(lock);
    if (name.empty()) {
        name = platform::HostName();
    }
    return name;
}

}  // namespace foundation
