// The default request bookkeeping: nothing is recorded.
#include "server/RequestLogging.h"

#include "server/Replaceable.h"

namespace server {
namespace {

Replaceable<RequestLogger>& Slot()
{
    static auto* slot = new Replaceable<RequestLogger>;
    return *slot;
}

}  // namespace

void RequestLogger::LogRequest(HTTPConnectionThread&, const ClientInfo&, bool, std::u16string_view) {}

std::shared_ptr<RequestLogger> CurrentRequestLogger() { return Slot().Get(); }
void SetRequestLogger(std::shared_ptr<RequestLogger> logger) { Slot().Set(std::move(logger)); }

}  // namespace server
