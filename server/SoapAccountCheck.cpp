// The installed account test, and the stand-in that reads every account as unrestricted.
#include "server/SoapAccountCheck.h"

#include <mutex>

namespace server {
namespace {

// Holds one process-wide account test behind a mutex and passes each question on to it. Until
// another test is installed, and again after a null pointer is, every client gets true and the
// message stays untouched.
class UnrestrictedAccounts : public SoapAccountCheck {
public:
    bool CheckSoapAccount(const ClientInfo& /*client*/, std::string& /*message*/) const override { return true; }
};

struct Installed {
    std::mutex mutex;
    std::shared_ptr<const SoapAccountCheck> check = std::make_shared<UnrestrictedAccounts>();
};

Installed& Current()
{
    static Installed installed;
    return installed;
}

}  // namespace

bool CheckSoapAccount(const ClientInfo& client, std::string& message)
{
    // The copied pointer keeps the test alive while it runs outside the mutex, so a replacement
    // need not wait for it.
    std::shared_ptr<const SoapAccountCheck> check;
    {
        std::lock_guard lock(Current().mutex);
        check = Current().check;
    }
    return check->CheckSoapAccount(client, message);
}

void SetSoapAccountCheck(std::shared_ptr<const SoapAccountCheck> check)
{
    Installed& installed = Current();
    std::lock_guard lock(installed.mutex);
    installed.check = check ? std::move(check) : std::make_shared<UnrestrictedAccounts>();
}

}  // namespace server
