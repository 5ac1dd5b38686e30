// The status reporter: the installed listener and the bounded list of texts that wait for one.
#include "webaccess/StatusReport.h"

#include "foundation/Synchronisation.h"

#include <deque>
#include <utility>

namespace webaccess {
namespace {

// Re-entrant, so that a listener may report while it shows a text.
foundation::CriticalSection reporterLock;
std::shared_ptr<StatusListener> listener;
std::deque<std::string> pending;

}  // namespace

void ReportStatus(int level, const std::string& text)
{
    foundation::CriticalSectionLock lock(&reporterLock);
    if (!listener) {
        if (pending.size() >= kMaxPendingStatusMessages) {
            pending.pop_front();
        }
        pending.push_back(text);
        return;
    }
    // Held, so the listener stays alive while it is called even when another thread replaces it.
    std::shared_ptr<StatusListener> current = listener;
    std::deque<std::string> waiting = std::exchange(pending, {});
    for (const std::string& old : waiting) {
        current->ShowStatus(level, old);
    }
    current->ShowStatus(level, text);
}

void ClearStatusMessages()
{
    foundation::CriticalSectionLock lock(&reporterLock);
    if (listener) {
        std::shared_ptr<StatusListener> current = listener;
        current->ClearStatus();
    } else {
        pending.clear();
    }
}

std::shared_ptr<StatusListener> SetStatusListener(std::shared_ptr<StatusListener> newListener)
{
    foundation::CriticalSectionLock lock(&reporterLock);
    return std::exchange(listener, std::move(newListener));
}

std::vector<std::string> PendingStatusMessages()
{
    foundation::CriticalSectionLock lock(&reporterLock);
    return {pending.begin(), pending.end()};
}

}  // namespace webaccess
