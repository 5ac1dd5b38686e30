// The settings snapshot: installed once and then read from many connection threads.
#include "server/ConnectionSettings.h"

#include "foundation/RegistryPrefs.h"

#include <mutex>

namespace server {
namespace {

// Serves the server settings from a list of snapshots, of which the last is in force. The first
// reader loads one from the registry if none was installed, and installing appends another. One
// lock guards the list, but readers go on using the returned reference after it is released, so a
// stored snapshot must not be changed or removed.
std::mutex snapshotLock;
// Every snapshot ever installed is kept, so references handed out never dangle.
std::vector<std::unique_ptr<ConnectionSettings>>& Snapshots()
{
    // Allocated and not deleted, so references stay usable even while static objects are destroyed
    // at exit.
    static auto* snapshots = new std::vector<std::unique_ptr<ConnectionSettings>>;
    return *snapshots;
}

ConnectionSettings ReadFromServerKey()
{
    ConnectionSettings settings;
    foundation::Registry serverKey(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);
    settings.authenticationRequired = serverKey.ReadBool("AuthenticationRequired", false);
    settings.alwaysLogRequests = serverKey.ReadBool("AlwaysLogRequests", false);
    settings.logLastRequest = serverKey.ReadBool("LogLastRequest", false);
    settings.logLastOutput = serverKey.ReadBool("LogLastOutput", false);
    settings.alwaysWriteInputToFile = static_cast<int>(serverKey.ReadDword("AlwaysWriteInputToFile", 0));
    foundation::SubKey admins(serverKey, "AdminAddresses");
    foundation::ReadStringList(admins, "AdminAddresses", settings.adminAddresses);
    return settings;
}

}  // namespace

const ConnectionSettings& GetConnectionSettings()
{
    std::lock_guard lock(snapshotLock);
    auto& snapshots = Snapshots();
    if (snapshots.empty()) {
        // Read under the lock, so threads racing for the first use share one snapshot.
        snapshots.push_back(std::make_unique<ConnectionSettings>(ReadFromServerKey()));
    }
    // Growth of the vector moves the pointers, not the settings they own.
    return *snapshots.back();
}

void SetConnectionSettings(ConnectionSettings settings)
{
    std::lock_guard lock(snapshotLock);
    Snapshots().push_back(std::make_unique<ConnectionSettings>(std::move(settings)));
}

}  // namespace server
