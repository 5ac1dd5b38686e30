// The service manager: services kept in the machine hive, run as systemd units, started, stopped and asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::uint32_t SC_MANAGER_CONNECT = 0x0001;
inline constexpr std::uint32_t SC_MANAGER_CREATE_SERVICE = 0x0002;
inline constexpr std::uint32_t SC_MANAGER_ALL_ACCESS = 0xF003F;
inline constexpr std::uint32_t SERVICE_QUERY_CONFIG = 0x0001;
inline constexpr std::uint32_t SERVICE_CHANGE_CONFIG = 0x0002;
inline constexpr std::uint32_t SERVICE_QUERY_STATUS = 0x0004;
inline constexpr std::uint32_t SERVICE_START = 0x0010;
inline constexpr std::uint32_t SERVICE_STOP = 0x0020;
inline constexpr std::uint32_t DELETE = 0x10000;
inline constexpr std::uint32_t SERVICE_ALL_ACCESS = 0xF01FF;

inline constexpr std::uint32_t SERVICE_WIN32_OWN_PROCESS = 0x10;
inline constexpr std::uint32_t SERVICE_AUTO_START = 2;
inline constexpr std::uint32_t SERVICE_DEMAND_START = 3;
inline constexpr std::uint32_t SERVICE_ERROR_NORMAL = 1;

inline constexpr std::uint32_t SERVICE_STOPPED = 1;
inline constexpr std::uint32_t SERVICE_START_PENDING = 2;
inline constexpr std::uint32_t SERVICE_STOP_PENDING = 3;
inline constexpr std::uint32_t SERVICE_RUNNING = 4;

inline constexpr std::uint32_t SERVICE_CONTROL_STOP = 1;
inline constexpr std::uint32_t SERVICE_CONTROL_PAUSE = 2;
inline constexpr std::uint32_t SERVICE_CONTROL_CONTINUE = 3;
inline constexpr std::uint32_t SERVICE_CONTROL_INTERROGATE = 4;
inline constexpr std::uint32_t SERVICE_CONTROL_SHUTDOWN = 5;
inline constexpr std::uint32_t SERVICE_ACCEPT_STOP = 1;

struct SERVICE_STATUS {
    std::uint32_t dwServiceType = 0;
    std::uint32_t dwCurrentState = 0;
    std::uint32_t dwControlsAccepted = 0;
    std::uint32_t dwWin32ExitCode = 0;
    std::uint32_t dwServiceSpecificExitCode = 0;
    std::uint32_t dwCheckPoint = 0;
    std::uint32_t dwWaitHint = 0;
};

// Where the service database lives: one key per service below HKEY_LOCAL_MACHINE.
inline constexpr const char* kServicesKeyPath = "SYSTEM\\CurrentControlSet\\Services";

struct ServiceConfig {
    std::string displayName;
    std::uint32_t serviceType = SERVICE_WIN32_OWN_PROCESS;
    std::uint32_t startType = SERVICE_DEMAND_START;
    std::uint32_t errorControl = SERVICE_ERROR_NORMAL;
    std::string binaryPath;  // a command line: the program, quoted when it holds blanks ("\" or "/" form)
    std::vector<std::string> dependencies;
    std::string account;  // empty: LocalSystem
};

// An open handle of the manager or of one service; empty when opening failed. It owns no system resource,
// so closing is letting it go.
class SC_HANDLE {
public:
    SC_HANDLE() = default;
    explicit operator bool() const { return open_; }
    void Close() { *this = SC_HANDLE(); }

private:
    friend int OpenSCManager(std::uint32_t, SC_HANDLE&);
    friend int OpenService(const SC_HANDLE&, std::string_view, std::uint32_t, SC_HANDLE&);
    friend int CreateService(const SC_HANDLE&, std::string_view, const ServiceConfig&, std::uint32_t,
                             SC_HANDLE&);
    friend int DeleteService(const SC_HANDLE&);
    friend int StartService(const SC_HANDLE&);
    friend int ControlService(const SC_HANDLE&, std::uint32_t, SERVICE_STATUS&);
    friend int QueryServiceStatus(const SC_HANDLE&, SERVICE_STATUS&);

    bool open_ = false;
    bool manager_ = false;
    std::string name_;
    std::uint32_t access_ = 0;
};

// Opens the manager; rights that change the database (all access included) need a writable machine hive,
// so a user who cannot write it gets ERROR_ACCESS_DENIED.
int OpenSCManager(std::uint32_t access, SC_HANDLE& manager);
// ERROR_SERVICE_DOES_NOT_EXIST when no such service is installed; ERROR_ACCESS_DENIED when the manager was
// opened without the rights asked for here.
int OpenService(const SC_HANDLE& manager, std::string_view name, std::uint32_t access, SC_HANDLE& service);


// Enters the service into the database (its key with "Type", "Start", "ErrorControl", "ImagePath",
// "DisplayName", "DependOnService", "ObjectName") and writes the systemd unit that runs it into the program
// folder (ServiceUnitFilePath), for an operator to install. ERROR_SERVICE_EXISTS when it is there already.
int CreateService(const SC_HANDLE& manager, std::string_view name, const ServiceConfig& config, std::uint32_t access,
                  SC_HANDLE& service);
// Removes the service's key and its unit file.
int DeleteService(const SC_HANDLE& service);

// Asks the controller; ERROR_SERVICE_ALREADY_RUNNING when it runs already.
int StartService(const SC_HANDLE& service);
// Sends a control (only SERVICE_CONTROL_STOP reaches a unit) and answers the status after it.
int ControlService(const SC_HANDLE& service, std::uint32_t control, SERVICE_STATUS& status);
int QueryServiceStatus(const SC_HANDLE& service, SERVICE_STATUS& status);

// The unit of a service: its name in lower case with every other character than letters and digits as "-"
// ("HGX Wendlemark Server" -> "hgx-wendlemark-server.service"), its file in the program folder, and its text.
std::string ServiceUnitName(std::string_view serviceName);
std::string ServiceUnitFilePath(std::string_view serviceName);
// The text runs the command line of config.binaryPath as a notify service with the registry folder (and
// WENDLEMARK_HOME and WENDLEMARK_ACP when set) in its environment; false when the command line cannot be
// written into a unit (a line end or another control character).
bool ServiceUnitText(std::string_view serviceName, const ServiceConfig& config, std::string& text);

// What runs the units. The default asks systemd (systemctl); tests put one of their own in its place.
class ServiceController {
public:
    virtual ~ServiceController() = default;
    virtual int Start(const std::string& unit) = 0;
    virtual int Stop(const std::string& unit) = 0;
    virtual int Query(const std::string& unit, SERVICE_STATUS& status) = 0;
};
// Returns the previous controller; null restores the default.
std::shared_ptr<ServiceController> SetServiceController(std::shared_ptr<ServiceController> controller);

}  // namespace platform
