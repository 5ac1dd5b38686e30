// Service and process helpers: handle owners, starting a service and waiting, stopping, the installed test,
// and starting a program in its own folder.
#pragma once

#include "platform/Processes.h"
#include "platform/ServiceManager.h"

#include <string>

namespace foundation {

using platform::PROCESS_INFORMATION;
using platform::SC_HANDLE;

// The local service manager opened with all access; empty when that fails (a user who may not change it).
class ServiceManagerHandle {
public:
    ServiceManagerHandle();
    explicit operator bool() const { return static_cast<bool>(handle_); }
    const SC_HANDLE& Get() const { return handle_; }

private:
    SC_HANDLE handle_;
};

// One service opened with an access mask; empty when the manager is empty or the service does not open.
class ServiceHandle {
public:
    ServiceHandle(const ServiceManagerHandle& manager, const std::string& serviceName, std::uint32_t access);
    explicit operator bool() const { return static_cast<bool>(handle_); }
    const SC_HANDLE& Get() const { return handle_; }

private:
    SC_HANDLE handle_;
};

// Starts the service and waits while it reports start pending; true when it runs (also when it ran already).
// startedHere tells whether this call saw it starting and it then ran.
bool StartServiceAndWait(const std::string& serviceName, bool& startedHere);
// Sends the stop control without waiting; failures are dropped.
void StopService(const std::string& serviceName);
bool IsServiceInstalled(const std::string& serviceName);

// Starts the program (a path in double quotes loses them) with the arguments in the program's folder.
bool LaunchProgram(const std::string& programPath, const std::string& arguments, PROCESS_INFORMATION& out);
// As LaunchProgram; startedHere becomes true, so that the caller knows it must end the process itself.
bool StartProgram(const std::string& programPath, const std::string& arguments, PROCESS_INFORMATION& out,
                  bool& startedHere);

}  // namespace foundation
