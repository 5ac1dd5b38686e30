// The account test that the ticket check asks about a SOAP account ticket, behind a replaceable interface.
#pragma once

#include "server/ClientInfo.h"

#include <memory>
#include <string>

namespace server {

class SoapAccountCheck {
public:
    virtual ~SoapAccountCheck() = default;
    // Whether the client's account may use the server; false with a message when it may not.
    virtual bool CheckSoapAccount(const ClientInfo& client, std::string& message) const = 0;
};

// The account test in force. Until the account records exist it is a stand-in that reads every account as
// unrestricted; the real test must refuse an account it does not know.
bool CheckSoapAccount(const ClientInfo& client, std::string& message);

// Installs the account test (start-up and tests); a null pointer restores the stand-in.
void SetSoapAccountCheck(std::shared_ptr<const SoapAccountCheck> check);

}  // namespace server
