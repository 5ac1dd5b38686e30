// The installed window system; the built-in one has no windows.
#include "platform/TopLevelWindows.h"

#include <mutex>

namespace platform {
namespace {

class NoWindows : public WindowSystem {
public:
    void EnumWindows(const std::function<bool(HWND)>&) override {}
    bool IsWindow(HWND) override { return false; }
    std::uint32_t GetWindowProcessId(HWND) override { return 0; }
    std::uint32_t GetWindowStyle(HWND) override { return 0; }
    bool PostMessage(HWND, std::uint32_t) override { return false; }
};

std::mutex systemMutex;
std::shared_ptr<WindowSystem> installed;

std::shared_ptr<WindowSystem> Current()
{
    std::lock_guard<std::mutex> lock(systemMutex);
    if (!installed) {
        installed = std::make_shared<NoWindows>();
    }
    // Returning a shared pointer lets callers use the system after the mutex is released, and
    // keeps it alive if another thread replaces it meanwhile.
    return installed;
}

}  // namespace

void SetWindowSystem(std::shared_ptr<WindowSystem> system)
{
    std::lock_guard<std::mutex> lock(systemMutex);
    installed = std::move(system);
}

void EnumWindows(const std::function<bool(HWND)>& each) { Current()->EnumWindows(each); }
bool IsWindow(HWND window) { return window != 0 && Current()->IsWindow(window); }
std::uint32_t GetWindowProcessId(HWND window) { return Current()->GetWindowProcessId(window); }
std::uint32_t GetWindowStyle(HWND window) { return Current()->GetWindowStyle(window); }
bool PostMessage(HWND window, std::uint32_t message) { return Current()->PostMessage(window, message); }

}  // namespace platform
