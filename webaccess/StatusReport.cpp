// The installed receiver of status texts; reports may come from any thread.
#include "webaccess/StatusReport.h"

#include <mutex>

namespace webaccess {
namespace {

std::mutex handlerMutex;
StatusReportHandler handler;

}  // namespace

void ReportStatus(int level, const std::string& text)
{
    std::lock_guard<std::mutex> lock(handlerMutex);
    if (handler) {
        handler(level, text);
    }
}

void SetStatusReportHandler(StatusReportHandler newHandler)
{
    std::lock_guard<std::mutex> lock(handlerMutex);
    handler = std::move(newHandler);
}

}  // namespace webaccess
