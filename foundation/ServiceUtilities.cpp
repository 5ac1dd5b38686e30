// Starting, stopping and finding services through the service manager, and starting programs.
#include "foundation/ServiceUtilities.h"

#include "platform/SystemErrors.h"
#include "platform/TickCount.h"

#include <algorithm>

namespace foundation {

// Opens the service manager and services by name, follows a service's start until it settles, and
// launches programs. Each service function opens the manager first and the service through it; a
// manager that did not open leaves the service handle empty, so testing the service handle covers
// both failures. LaunchProgram does not involve the manager, and StartProgram only adds the
// ownership flag to it.
ServiceManagerHandle::ServiceManagerHandle() { platform::OpenSCManager(platform::SC_MANAGER_ALL_ACCESS, handle_); }

ServiceHandle::ServiceHandle(const ServiceManagerHandle& manager, const std::string& serviceName, std::uint32_t access)
{
    if (manager) {
        platform::OpenService(manager.Get(), serviceName, access, handle_);
    }
}

bool StartServiceAndWait(const std::string& serviceName, bool& startedHere)
{
    startedHere = false;
    ServiceManagerHandle manager;
    ServiceHandle service(manager, serviceName, platform::SERVICE_ALL_ACCESS);
    if (!service) {
        return false;
    }
    // A service that was running already counts as success, but startedHere stays false because
    // this call did not start it.
    if (int error = platform::StartService(service.Get()); error != platform::ERROR_SUCCESS) {
        return error == platform::ERROR_SERVICE_ALREADY_RUNNING;
    }
    platform::SERVICE_STATUS status;
    if (platform::QueryServiceStatus(service.Get(), status) != platform::ERROR_SUCCESS) {
        return false;
    }
    std::uint32_t lastProgress = platform::GetTickCount();
    std::uint32_t checkPoint = status.dwCheckPoint;
    while (status.dwCurrentState == platform::SERVICE_START_PENDING) {
        startedHere = true;
        // Polls at a tenth of the service's own wait hint, held between 1 and 5 seconds: a hint of
        // 30000 gives 3000 ms, a hint of 2000 gives 1000 ms.
        platform::SleepMilliseconds(std::clamp<std::uint32_t>(status.dwWaitHint / 10, 1000, 5000));
        if (platform::QueryServiceStatus(service.Get(), status) != platform::ERROR_SUCCESS) {
            break;
        }
        // A rising check point is the sign of progress and restarts the clock. Without one for
        // longer than the wait hint the loop gives up. The unsigned subtraction stays right when
        // the tick count wraps past zero.
        if (status.dwCheckPoint > checkPoint) {
            checkPoint = status.dwCheckPoint;
            lastProgress = platform::GetTickCount();
        } else if (platform::GetTickCount() - lastProgress > status.dwWaitHint) {
            break;
        }
    }
    const bool running = status.dwCurrentState == platform::SERVICE_RUNNING;
    startedHere = startedHere && running;
    return running;
}

void StopService(const std::string& serviceName)
{
    ServiceManagerHandle manager;
    ServiceHandle service(manager, serviceName, platform::SERVICE_STOP);
    if (service) {
        platform::SERVICE_STATUS status;
        platform::ControlService(service.Get(), platform::SERVICE_CONTROL_STOP, status);
    }
}

// False means that the service could not be opened for a configuration query, which includes the
// case of a manager that did not open.
bool IsServiceInstalled(const std::string& serviceName)
{
    ServiceManagerHandle manager;
    ServiceHandle service(manager, serviceName, platform::SERVICE_QUERY_CONFIG);
    return static_cast<bool>(service);
}

bool LaunchProgram(const std::string& programPath, const std::string& arguments, PROCESS_INFORMATION& out)
{
    out = PROCESS_INFORMATION{};
    std::string program = programPath;
    if (!program.empty() && program.front() == '"') {
        // Drops the first and last character, so "a.exe" in quotes (7 characters) keeps the 5
        // between them; a lone quote gives an empty path.
        program = program.size() >= 2 ? program.substr(1, program.size() - 2) : std::string();
    }
    // There are no short (8.3) names here, so the path is kept as given; it goes to the process creation as
    // one word, so blanks in it cannot split it.
    const std::size_t slash = program.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash);
    return platform::CreateProcess(program, platform::SplitCommandLine(arguments), folder, out) ==
           platform::ERROR_SUCCESS;
}

bool StartProgram(const std::string& programPath, const std::string& arguments, PROCESS_INFORMATION& out,
                  bool& startedHere)
{
    // Set before the launch and kept when it fails, so the return value tells whether there is a
    // process.
    startedHere = true;
    return LaunchProgram(programPath, arguments, out);
}

}  // namespace foundation
