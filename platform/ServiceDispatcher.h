// The service side of the service manager: the control dispatcher, the control handler and status reports.
#pragma once

#include "platform/ServiceManager.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

using SERVICE_STATUS_HANDLE = std::uintptr_t;  // 0: none
using ServiceMainFunction = std::function<void(std::uint32_t argc, char** argv)>;
using HandlerFunction = void (*)(std::uint32_t control);

// A process is started by the service manager when systemd runs it as a notify service ($NOTIFY_SOCKET).
// Then the dispatcher takes that address out of the environment (children do not inherit it), runs the
// service main function on a thread of its own with the service name as its one argument, and on the
// calling thread turns each stop signal (SIGTERM, SIGINT) into SERVICE_CONTROL_STOP for the registered
// handler, until the service main function has returned: ERROR_SUCCESS. Otherwise it answers
// ERROR_FAILED_SERVICE_CONTROLLER_CONNECT at once. The stop signals must be blocked (BlockStopSignals) in
// the process's first thread before any other thread starts.
int StartServiceCtrlDispatcher(std::string_view serviceName, ServiceMainFunction serviceMain);

// Called by the service main function: ERROR_SERVICE_NOT_IN_EXE when no dispatcher runs this service.
int RegisterServiceCtrlHandler(std::string_view serviceName, HandlerFunction handler, SERVICE_STATUS_HANDLE& handle);

// Reports the status to systemd: running as "READY=1", stop pending as "STOPPING=1", each with a
// "STATUS=" text naming the state.
int SetServiceStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status);

}  // namespace platform
