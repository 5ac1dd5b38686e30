// The settings snapshot: installed once and then read from many connection threads.
#include "server/ConnectionSettings.h"

#include <mutex>

namespace server {
namespace {

std::mutex snapshotLock;
// Every snapshot ever installed is kept, so references handed out never dangle.
std::vector<std::unique_ptr<ConnectionSettings>>& Snapshots()
{
    static auto* snapshots = new std::vector<std::unique_ptr<ConnectionSettings>>;
    return *snapshots;
}

}  // namespace

const ConnectionSettings& GetConnectionSettings()
{
    std::lock_guard lock(snapshotLock);
    auto& snapshots = Snapshots();
    if (snapshots.empty()) {
        snapshots.push_back(std::make_unique<ConnectionSettings>());
    }
    return *snapshots.back();
}

void SetConnectionSettings(ConnectionSettings settings)
{
    std::lock_guard lock(snapshotLock);
    Snapshots().push_back(std::make_unique<ConnectionSettings>(std::move(settings)));
}

}  // namespace server
