// Top-level windows of processes, behind a replaceable window system. A Linux server reaches no window
// system: the built-in one has no windows, so enumerations find none, no handle is a window and messages
// posted to one are dropped. A program that runs under a desktop installs its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

using HWND = std::uintptr_t;

inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Calls the function with every top-level window, hidden ones included, until it answers false.
    virtual void EnumWindows(const std::function<bool(HWND)>& each) = 0;
    virtual bool IsWindow(HWND window) = 0;
    // The id of the process that owns the window; 0 for no window.
    virtual std::uint32_t GetWindowProcessId(HWND window) = 0;
    virtual std::uint32_t GetWindowStyle(HWND window) = 0;
    virtual bool PostMessage(HWND window, std::uint32_t message) = 0;
};

// Installs the window system that the functions below use; null restores the built-in one (no windows).
void SetWindowSystem(std::shared_ptr<WindowSystem> system);

void EnumWindows(const std::function<bool(HWND)>& each);
bool IsWindow(HWND window);
std::uint32_t GetWindowProcessId(HWND window);
std::uint32_t GetWindowStyle(HWND window);
bool PostMessage(HWND window, std::uint32_t message);

}  // namespace platform
