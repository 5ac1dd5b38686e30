// The service module: the service name, the service manager and event log, registration, and the main thread's work.
#pragma once

#include "platform/EngineInterfaces.h"
#include "platform/HResult.h"
#include "platform/ServiceDispatcher.h"
#include "platform/ThreadMessages.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace server {

inline constexpr std::uint32_t IDS_SERVICENAME = 100;
// The registrar script: resource "REGISTRY" "100"; "%MODULE%" in it is the executable's path.
inline constexpr const char* kRegistrarScriptName = "100";
inline constexpr const char* kAppId = "{4E7B2C91-8D3A-4F6E-B215-9C0D7A3E6F48}";
inline constexpr const char* kAppIdKeyPath = "AppID\\{4E7B2C91-8D3A-4F6E-B215-9C0D7A3E6F48}";

class CServiceModule {
public:
    CServiceModule() = default;
    CServiceModule(const CServiceModule&) = delete;
    CServiceModule& operator=(const CServiceModule&) = delete;

    // Service mode on, the service name from the string table, status: own process, stopped, accepts stop.
    // This module becomes the one the service manager's callbacks reach.
    void Init(std::uint32_t serviceNameId, const platform::GUID& typeLibId);
    // In service mode hands the thread to the dispatcher; a process the service manager did not start
    // leaves service mode and runs Run on this thread until a stop signal.
    void Start();

    static void ServiceMainCallback(std::uint32_t argc, char** argv);
    static void HandlerCallback(std::uint32_t control);
    void ServiceMain(std::uint32_t argc, char** argv);
    void Handler(std::uint32_t control);

    // Starts the listener and runs the message loop until WM_QUIT, then stops the listener.
    void Run();
    void SetServiceStatus(std::uint32_t state);
    // Formats up to 255 characters and, in service mode only, writes them as one information entry.
    void LogEvent(const char* format, ...) __attribute__((format(printf, 2, 3)));

    platform::HRESULT RegisterServer(bool registerTypeLibrary, bool asService);
    platform::HRESULT UnregisterServer();
    bool Install();
    bool Uninstall();

    long Lock();
    long Unlock();

    const std::string& ServiceName() const { return serviceName_; }
    bool ServiceMode() const { return serviceMode_; }
    void SetServiceMode(bool serviceMode) { serviceMode_ = serviceMode; }
    platform::SERVICE_STATUS Status() const;
    platform::ThreadId MainThreadId() const { return mainThreadId_.load(); }

private:
    // Ends the message loop of Run's thread, also when Run has not reached it yet.
    void QuitMainThread();

    std::string serviceName_;
    platform::SERVICE_STATUS_HANDLE statusHandle_ = 0;
    platform::SERVICE_STATUS status_;  // under statusLock_: the handler and the service thread report
    mutable std::mutex statusLock_;
    bool serviceMode_ = false;
    std::atomic<platform::ThreadId> mainThreadId_{0};
    std::atomic<bool> quitRequested_{false};
    std::atomic<long> lockCount_{0};
    platform::GUID typeLibId_{};
};

// The process's module.
CServiceModule& ServiceModule();

// The text between two double quotes.
std::string QuoteString(const std::string& text);

// The command word at the end of a command line: a candidate starts right after each "-" or "/", runs to the
// end of the line and is compared without regard to case; the first that matches decides.
enum class CommandWord { None, UnregServer, RegServer, Service };
CommandWord FindCommandWord(const std::string& commandLine);

using HINSTANCE = const void*;
// The process entry: registration by command word, else the server (as a service when "LocalService" is set).
// The command line holds the program's arguments.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int showFlag);

}  // namespace server
