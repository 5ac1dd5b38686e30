// The service database as keys of the machine hive, units written for systemd, and a controller that runs them.
#include "platform/ServiceManager.h"

#include "platform/Files.h"
#include "platform/HiveFile.h"
#include "platform/Processes.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/SystemErrors.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace platform {
namespace {

// Each service is kept twice: as a registry key that says it exists and as a unit file in the
// program folder that systemd can run. CreateService writes the unit first and the key second;
// DeleteService removes them in the opposite order. Callers first open a manager handle, then get
// a service handle from OpenService or CreateService, and the rights stored in it decide what
// later calls may do. Start, stop and status calls go past the registry to one process-wide
// ServiceController, which is created on first use and guarded by a mutex.
constexpr std::uint32_t kManagerChangeRights = SC_MANAGER_ALL_ACCESS & ~SC_MANAGER_CONNECT & ~0x0004u & ~0x0010u;
// The mask is 0x10002. SERVICE_START | SERVICE_QUERY_STATUS is 0x14 and shares no bit with it, so
// a user who cannot write the hive can still open a service with those rights.
constexpr std::uint32_t kServiceChangeRights = SERVICE_CHANGE_CONFIG | DELETE;

// A backslash would split the name into nested registry keys, and a line end would break out of
// the comment line that ServiceUnitText writes with the name in it.
bool IsValidServiceName(std::string_view name)
{
    return !name.empty() && name.size() <= 256 && name.find_first_of("\\/\r\n") == std::string_view::npos;
}

std::string ServiceKeyPath(std::string_view name) { return std::string(kServicesKeyPath) + "\\" + std::string(name); }

// The hive must be writable for this process: the switch of a limited user and the folder's permissions.
bool CanWriteMachineHive()
{
    if (!IsHiveWritable(HKEY_LOCAL_MACHINE)) {
        return false;
    }
    // The error code overload keeps exists() from throwing. A folder that does not exist yet
    // counts as writable.
    std::error_code error;
    std::string folder = RegistryFolder();
    return !std::filesystem::exists(folder, error) || ::access(folder.c_str(), W_OK) == 0;
}

// REG_DWORD data is little-endian whatever the host's byte order: 3 becomes 03 00 00 00.
std::vector<std::uint8_t> Dword(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// REG_SZ and REG_EXPAND_SZ data carry their closing zero byte, so an empty text is one byte long.
std::vector<std::uint8_t> Text(std::string_view text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// REG_MULTI_SZ form: each text ends in a zero byte and one more zero ends the list. {"a", "b"}
// gives 61 00 62 00 00; an empty list gives a single 00.
std::vector<std::uint8_t> TextList(const std::vector<std::string>& texts)
{
    std::vector<std::uint8_t> bytes;
    for (const std::string& text : texts) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return bytes;
}

// The key alone is not enough: CreateService writes ImagePath last, so a key left half filled by
// an interrupted run does not count as a service and the name can be created again.
bool IsInstalled(std::string_view name)
{
    RegistryKey key;
    RegistryValue image;
    return RegistryKey::Open(HKEY_LOCAL_MACHINE, ServiceKeyPath(name), KEY_QUERY_VALUE, key) == ERROR_SUCCESS &&
           key.QueryValue("ImagePath", image) == ERROR_SUCCESS;
}

// A word of a unit file in double quotes: C escapes for "\" and quotes, "%%" for a literal "%" and "$$" for
// a literal "$", so that systemd hands the word over unchanged.
bool AppendUnitWord(std::string& out, std::string_view word)
{
    out += '"';
    for (char c : word) {
        // A control character cannot be carried over, so the whole word is refused. By then out
        // already holds the opening quote and part of the word; callers must drop the text when
        // this returns false.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        }
        // The escape goes in front and the character itself follows below: a\b becomes "a\\b". A
        // percent sign is put out twice instead, 50% becoming 50%%, because systemd expands %
        // specifiers.
        if (c == '\\' || c == '"') {
            out += '\\';
        } else if (c == '%' || c == '$') {
            out += c;
        }
        out += c;
    }
    out += '"';
    return true;
}

// The quotes enclose the name and the value together, as in "NAME=some value", so blanks in the
// value do not split it into several assignments.
bool AppendEnvironment(std::string& out, const char* name, const std::string& value)
{
    out += "Environment=";
    if (!AppendUnitWord(out, std::string(name) + "=" + value)) {
        return false;
    }
    out += '\n';
    return true;
}

// systemctl ends its output with a line end, so "active\n" must be trimmed before it compares
// equal to "active". States not listed here, such as "inactive" and "failed", count as stopped.
std::uint32_t StateFromActiveState(std::string_view state)
{
    while (!state.empty() && std::isspace(static_cast<unsigned char>(state.back()))) {
        state.remove_suffix(1);
    }
    if (state == "active" || state == "reloading") {
        return SERVICE_RUNNING;
    }
    if (state == "activating") {
        return SERVICE_START_PENDING;
    }
    if (state == "deactivating") {
        return SERVICE_STOP_PENDING;
    }
    return SERVICE_STOPPED;
}

// systemd through its command-line client; never used by the tests.
class SystemdController : public ServiceController {
public:
    int Start(const std::string& unit) override
    {
        // Only a unit that is fully running is refused. If the query fails or the unit is still
        // activating, the start request goes out anyway and its own result is returned.
        SERVICE_STATUS status;
        if (Query(unit, status) == ERROR_SUCCESS && status.dwCurrentState == SERVICE_RUNNING) {
            return ERROR_SERVICE_ALREADY_RUNNING;
        }
        // With --no-block systemctl only queues the job, so success means the request was
        // accepted, not that the service runs. Callers learn the outcome by polling Query.
        return Run({"systemctl", "start", "--no-block", unit});
    }
    int Stop(const std::string& unit) override { return Run({"systemctl", "stop", "--no-block", unit}); }
    int Query(const std::string& unit, SERVICE_STATUS& status) override
    {
        std::string output;
        int exitCode = 0;
        int error = RunAndCapture({"systemctl", "show", "--property=ActiveState", "--value", unit}, output, exitCode);
        // Two failures are kept apart: systemctl could not be run at all, or it ran and reported
        // an error through its exit code. Neither touches status.
        if (error != ERROR_SUCCESS) {
            return ERROR_FAILED_SERVICE_CONTROLLER_CONNECT;
        }
        if (exitCode != 0) {
            return ERROR_SERVICE_REQUEST_TIMEOUT;
        }
        status = SERVICE_STATUS{};
        status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        // The unit is of type notify, so systemd keeps it "activating", here
        // SERVICE_START_PENDING, until the service reports READY=1.
        status.dwCurrentState = StateFromActiveState(output);
        status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
        // systemd reports no progress while a unit starts; its default start time-out bounds the wait.
        status.dwWaitHint = status.dwCurrentState == SERVICE_START_PENDING ? 90000 : 0;
        return ERROR_SUCCESS;
    }

private:
    static int Run(const std::vector<std::string>& argv)
    {
        std::string output;
        int exitCode = 0;
        if (RunAndCapture(argv, output, exitCode) != ERROR_SUCCESS) {
            return ERROR_FAILED_SERVICE_CONTROLLER_CONNECT;
        }
        return exitCode == 0 ? ERROR_SUCCESS : ERROR_SERVICE_REQUEST_TIMEOUT;
    }
};

// Must be held for each access to ControllerSlot; Controller and SetServiceController both take
// it.
std::mutex& ControllerLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<ServiceController>& ControllerSlot()
{
    static std::shared_ptr<ServiceController> controller;
    return controller;
}

// Hands out a shared pointer by value, so a controller stays alive for the call in progress even
// when SetServiceController replaces it meanwhile.
std::shared_ptr<ServiceController> Controller()
{
    std::lock_guard<std::mutex> lock(ControllerLock());
    if (!ControllerSlot()) {
        ControllerSlot() = std::make_shared<SystemdController>();
    }
    return ControllerSlot();
}

}  // namespace

int OpenSCManager(std::uint32_t access, SC_HANDLE& manager)
{
    // The handle is emptied first, so each failing return leaves it closed and a caller that
    // reuses a handle cannot go on with the old one.
    manager.Close();
    // The mask comes to 0xF002A: all access without the bits 0x1, 0x4 and 0x10. SC_MANAGER_CONNECT
    // alone passes without a writable hive, while SC_MANAGER_CREATE_SERVICE (0x2) needs one.
    if ((access & kManagerChangeRights) != 0 && !CanWriteMachineHive()) {
        return ERROR_ACCESS_DENIED;
    }
    manager.open_ = true;
    manager.manager_ = true;
    manager.access_ = access;
    return ERROR_SUCCESS;
}

int OpenService(const SC_HANDLE& manager, std::string_view name, std::uint32_t access, SC_HANDLE& service)
{
    // The service handle must not be the same object as the manager handle: closing it here would
    // empty the manager too, and the call would end in ERROR_INVALID_PARAMETER.
    service.Close();
    if (!manager || !manager.manager_) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!IsValidServiceName(name)) {
        return ERROR_INVALID_NAME;
    }
    // Comes before the lookup, so a user without write access who asks for change rights gets
    // ERROR_ACCESS_DENIED whether or not the service exists.
    if ((access & kServiceChangeRights) != 0 && !CanWriteMachineHive()) {
        return ERROR_ACCESS_DENIED;
    }
    if (!IsInstalled(name)) {
        return ERROR_SERVICE_DOES_NOT_EXIST;
    }
    service.open_ = true;
    service.name_ = name;
    service.access_ = access;
    return ERROR_SUCCESS;
}

int CreateService(const SC_HANDLE& manager, std::string_view name, const ServiceConfig& config, std::uint32_t access,
                  SC_HANDLE& service)
{
    service.Close();
    if (!manager || !manager.manager_) {
        return ERROR_INVALID_PARAMETER;
    }
    // Relies on the rights stored by OpenSCManager, which granted this one only after checking
    // that the hive can be written.
    if ((manager.access_ & SC_MANAGER_CREATE_SERVICE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    if (!IsValidServiceName(name)) {
        return ERROR_INVALID_NAME;
    }
    if (IsInstalled(name)) {
        return ERROR_SERVICE_EXISTS;
    }
    std::string unit;
    // The text is built before anything is written, so a command line that does not fit into a
    // unit leaves neither file nor key behind.
    if (!ServiceUnitText(name, config, unit)) {
        return ERROR_INVALID_PARAMETER;
    }
    // The unit is written whole before the service exists, so an installed service always has its unit.
    const std::string unitPath = ServiceUnitFilePath(name);
    // The temporary file lies in the same folder as the unit, so the rename stays on one file
    // system and replaces the target in one step; nobody sees a half-written unit.
    const std::string temporary = unitPath + ".tmp";
    if (int error = WriteWholeFile(temporary, unit); error != ERROR_SUCCESS) {
        DeleteFileQuietly(temporary);
        return error;
    }
    std::error_code renameError;
    std::filesystem::rename(ToSystemPath(temporary), ToSystemPath(unitPath), renameError);
    if (renameError) {
        DeleteFileQuietly(temporary);
        return WindowsErrorFromErrno(renameError.value());
    }

    RegistryKey root;
    RegistryKey key;
    // From here on status holds the first failure: later steps run only while it is ERROR_SUCCESS,
    // and the cleanup below returns that first error.
    int status = RegistryKey::Open(HKEY_LOCAL_MACHINE, "", KEY_WRITE, root);
    if (status == ERROR_SUCCESS) {
        status = root.CreateSubKey(ServiceKeyPath(name), KEY_WRITE, key);
    }
    const std::string account = config.account.empty() ? std::string("LocalSystem") : config.account;
    const std::pair<const char*, std::pair<std::uint32_t, std::vector<std::uint8_t>>> values[] = {
        {"Type", {REG_DWORD, Dword(config.serviceType)}},
        {"Start", {REG_DWORD, Dword(config.startType)}},
        {"ErrorControl", {REG_DWORD, Dword(config.errorControl)}},
        {"DisplayName", {REG_SZ, Text(config.displayName)}},
        {"DependOnService", {REG_MULTI_SZ, TextList(config.dependencies)}},
        {"ObjectName", {REG_SZ, Text(account)}},
        // Written last: a key holds a service once it has its image path.
        {"ImagePath", {REG_EXPAND_SZ, Text(config.binaryPath)}},
    };
    for (const auto& [valueName, value] : values) {
        if (status == ERROR_SUCCESS) {
            status = key.SetValue(valueName, value.first, value.second);
        }
    }
    // Undoes both halves, the key with whatever values it already has and the unit file. The tree
    // can be deleted only if the root key was opened.
    if (status != ERROR_SUCCESS) {
        if (root.IsOpen()) {
            root.DeleteTree(ServiceKeyPath(name));
        }
        DeleteFileQuietly(unitPath);
        return status;
    }
    service.open_ = true;
    service.name_ = name;
    service.access_ = access;
    return ERROR_SUCCESS;
}

int DeleteService(const SC_HANDLE& service)
{
    // A manager handle is refused here and in the calls below, since it has no service name and
    // its access bits mean other rights: 0x0010 is SERVICE_START only on a service handle.
    if (!service || service.manager_) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((service.access_ & DELETE) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    RegistryKey root;
    int status = RegistryKey::Open(HKEY_LOCAL_MACHINE, "", KEY_WRITE, root);
    if (status == ERROR_SUCCESS) {
        status = root.DeleteTree(ServiceKeyPath(service.name_));
    }
    if (status == ERROR_FILE_NOT_FOUND) {
        return ERROR_SERVICE_DOES_NOT_EXIST;
    }
    // The unit goes only after the key is gone. If deleting the key fails, the service stays
    // installed and keeps its unit. The handle itself stays open.
    if (status == ERROR_SUCCESS) {
        DeleteFileQuietly(ServiceUnitFilePath(service.name_));
    }
    return status;
}

int StartService(const SC_HANDLE& service)
{
    if (!service || service.manager_) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((service.access_ & SERVICE_START) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    return Controller()->Start(ServiceUnitName(service.name_));
}

int ControlService(const SC_HANDLE& service, std::uint32_t control, SERVICE_STATUS& status)
{
    if (!service || service.manager_) {
        return ERROR_INVALID_PARAMETER;
    }
    // Checked before the access rights, so an unsupported control gets this error even on a handle
    // without SERVICE_STOP.
    if (control != SERVICE_CONTROL_STOP) {
        return ERROR_INVALID_SERVICE_CONTROL;
    }
    if ((service.access_ & SERVICE_STOP) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    const std::string unit = ServiceUnitName(service.name_);
    std::shared_ptr<ServiceController> controller = Controller();
    SERVICE_STATUS before;
    // A failed query does not end the call; the stop is tried all the same. When the unit is
    // already stopped, the caller gets that status together with the error.
    if (controller->Query(unit, before) == ERROR_SUCCESS && before.dwCurrentState == SERVICE_STOPPED) {
        status = before;
        return ERROR_SERVICE_NOT_ACTIVE;
    }
    if (int error = controller->Stop(unit); error != ERROR_SUCCESS) {
        return error;
    }
    // The stop was only queued, so the state read here may still be SERVICE_STOP_PENDING or even
    // SERVICE_RUNNING. Callers that need the end of the service poll QueryServiceStatus.
    return controller->Query(unit, status);
}

int QueryServiceStatus(const SC_HANDLE& service, SERVICE_STATUS& status)
{
    if (!service || service.manager_) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((service.access_ & SERVICE_QUERY_STATUS) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    return Controller()->Query(ServiceUnitName(service.name_), status);
}

std::string ServiceUnitName(std::string_view serviceName)
{
    std::string unit;
    for (char c : serviceName) {
        unsigned char u = static_cast<unsigned char>(c);
        // Works byte by byte: the test against 0x80 keeps locale-dependent letters out, so a
        // two-byte UTF-8 letter turns into "--".
        unit += std::isalnum(u) != 0 && u < 0x80 ? static_cast<char>(std::tolower(u)) : '-';
    }
    return unit + ".service";
}

std::string ServiceUnitFilePath(std::string_view serviceName)
{
    return ProgramFolder() + "/" + ServiceUnitName(serviceName);
}

bool ServiceUnitText(std::string_view serviceName, const ServiceConfig& config, std::string& text)
{
    std::vector<std::string> words = SplitCommandLine(config.binaryPath);
    if (words.empty()) {
        return false;
    }
    // Only the program is turned into a system path; the arguments are passed on as they were
    // given.
    words.front() = ToSystemPath(words.front());
    std::string description = config.displayName.empty() ? std::string(serviceName) : config.displayName;
    // A line end in the description would start a new line in the unit, which systemd would read
    // as a setting of its own.
    if (description.find_first_of("\r\n") != std::string::npos) {
        return false;
    }
    // Type=notify fits the READY=1 report that SetServiceStatus sends, and NotifyAccess=main makes
    // systemd accept it from the main process only. From here on a false return leaves a partial
    // text behind.
    text = "# The service \"" + std::string(serviceName) + "\". Install: systemctl link <this file>; start at boot:\n"
           "# systemctl enable " + ServiceUnitName(serviceName) + "\n"
           "[Unit]\nDescription=" + description + "\nAfter=network.target\n\n[Service]\nType=notify\nNotifyAccess=main\n"
           "ExecStart=";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        if (!AppendUnitWord(text, words[i])) {
            return false;
        }
    }
    text += '\n';
    std::error_code error;
    // systemd does not start the service in the current folder of this process, so a relative
    // registry folder would lead elsewhere. If it cannot be made absolute, the folder is written
    // as it is.
    const std::string registry = std::filesystem::absolute(RegistryFolder(), error).string();
    if (!AppendEnvironment(text, "WENDLEMARK_REGISTRY", error ? RegistryFolder() : registry)) {
        return false;
    }
    for (const char* name : {"WENDLEMARK_HOME", "WENDLEMARK_ACP"}) {
        std::string value = EnvironmentVariable(name);
        // A variable that is unset or empty gets no line, so the service does not see it as set to
        // nothing.
        if (!value.empty() && !AppendEnvironment(text, name, value)) {
            return false;
        }
    }
    text += "\n[Install]\nWantedBy=multi-user.target\n";
    return true;
}

std::shared_ptr<ServiceController> SetServiceController(std::shared_ptr<ServiceController> controller)
{
    std::lock_guard<std::mutex> lock(ControllerLock());
    // Moving out leaves the slot null. If null is put in, the next Controller call creates a fresh
    // SystemdController. The result is null too when no controller was set or used before.
    std::shared_ptr<ServiceController> previous = std::move(ControllerSlot());
    ControllerSlot() = std::move(controller);
    return previous;
}

}  // namespace platform
