// The few answers of the client option store that HTTP sessions ask for, behind a replaceable source.
#pragma once

#include <memory>
#include <string>

namespace webaccess {

class SessionOptions {
public:
    virtual ~SessionOptions() = default;
    // This machine works with the local translation server: no proxy is used.
    virtual bool IsLocalInstallation() const = 0;
    // The address a session without an address of its own connects to.
    virtual std::string GetTranslationHostURL() const = 0;
    // The login at the translation host, sent with every connection.
    virtual std::string GetHostUserName() const = 0;
    virtual std::string GetHostUserPassword() const = 0;
};

// Installs the source that the functions below ask. Null restores the built-in answers: not a local
// installation, no translation host (so a session without an address connects nowhere) and no login.
void SetSessionOptions(std::shared_ptr<const SessionOptions> options);

bool IsLocalInstallation();
std::string GetTranslationHostURL();
std::string GetHostUserName();
std::string GetHostUserPassword();

}  // namespace webaccess
