// The default request bookkeeping: the connection records the request (statistics, database or text log).
#include "server/RequestLogging.h"

#include "server/HTTPConnectionThread.h"
#include "server/Replaceable.h"

namespace server {
namespace {

Replaceable<RequestLogger>& Slot()
{
    static auto* slot = new Replaceable<RequestLogger>;
    return *slot;
}

}  // namespace

void RequestLogger::LogRequest(HTTPConnectionThread& connection, const ClientInfo& client, bool translated,
                               std::u16string_view preparedText)
{
    connection.LogRequest(client, translated, std::u16string(preparedText));
}

std::shared_ptr<RequestLogger> CurrentRequestLogger() { return Slot().Get(); }
void SetRequestLogger(std::shared_ptr<RequestLogger> logger) { Slot().Set(std::move(logger)); }

}  // namespace server
