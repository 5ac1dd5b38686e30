// The installed source of session options, shared by every thread that opens a session.
#include "webaccess/SessionOptions.h"

#include <mutex>

namespace webaccess {
namespace {

// Answers option queries from one shared source guarded by a mutex. Each free function takes its
// own reference through Current() and asks the source after the lock is released. Until a source
// is installed, the built-in one answers: not local, all strings empty.
class BuiltInOptions : public SessionOptions {
public:
    bool IsLocalInstallation() const override { return false; }
    std::string GetTranslationHostURL() const override { return {}; }
    std::string GetHostUserName() const override { return {}; }
    std::string GetHostUserPassword() const override { return {}; }
};

std::mutex optionsMutex;
std::shared_ptr<const SessionOptions> installed;

std::shared_ptr<const SessionOptions> Current()
{
    std::lock_guard<std::mutex> lock(optionsMutex);
    // Also true after SetSessionOptions was given null, so the built-in source returns and callers
    // can dereference the result unchecked.
    if (!installed) {
        installed = std::make_shared<BuiltInOptions>();
    }
    return installed;
}

}  // namespace

void SetSessionOptions(std::shared_ptr<const SessionOptions> options)
{
    std::lock_guard<std::mutex> lock(optionsMutex);
    installed = std::move(options);
}

bool IsLocalInstallation() { return Current()->IsLocalInstallation(); }
std::string GetTranslationHostURL() { return Current()->GetTranslationHostURL(); }
std::string GetHostUserName() { return Current()->GetHostUserName(); }
std::string GetHostUserPassword() { return Current()->GetHostUserPassword(); }

}  // namespace webaccess
