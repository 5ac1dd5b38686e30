// The service module: process entry, registration and installation, the service main function and Run.
#include "server/ServiceModule.h"

#include "foundation/RegistryPrefs.h"
#include "foundation/ServiceUtilities.h"
#include "foundation/StringUtilities.h"
#include "platform/EmbeddedResources.h"
#include "platform/EventLog.h"
#include "platform/Files.h"
#include "platform/ProgramFolder.h"
#include "platform/Registrar.h"
#include "platform/Registry.h"
#include "platform/StopSignals.h"
#include "platform/StringTable.h"
#include "platform/SystemErrors.h"
#include "server/ComInitScope.h"
#include "server/Listener.h"
#include "server/ServerSettings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string_view>
#include <thread>

namespace server {
namespace {

using platform::HRESULT;

// The service manager's callbacks are plain functions without a context argument, so they find
// their object through this pointer. Init sets it and must therefore run before Start. From there
// control goes through the dispatcher to ServiceMain and Run, or straight to Run when the
// dispatcher refuses. Run holds its thread in a message loop, which the stop control, a stop
// signal or the last Unlock outside service mode ends by posting WM_QUIT.
CServiceModule* activeModule = nullptr;

// This text goes into the AppID's "LocalService" value, while the service itself is created, found
// and deleted under serviceName_, which comes from the string table.
constexpr const char* kLocalServiceName = "Quorvanta Wendlemark Server";
constexpr const char* kTypeLibName = "EngineTranslationServerLib";

// Puts the low 16 bits of the error under the prefix 0x8007. Access denied, error 5, becomes
// 0x80070005; success stays S_OK and does not get the prefix.
HRESULT HResultFromWin32(int error)
{
    return error == platform::ERROR_SUCCESS
               ? platform::S_OK
               : static_cast<HRESULT>((static_cast<std::uint32_t>(error) & 0xFFFFu) | 0x80070000u);
}

// A missing resource gives an empty view instead of an error, and RegisterServer tests for that
// before it uses the script.
std::string_view RegistrarScript()
{
    std::optional<platform::ResourceBytes> bytes = platform::CurrentResourceModule().Find("REGISTRY", kRegistrarScriptName);
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string_view();
}

// Registration and removal both take their replacements from here, so the script expands to the
// same text in both directions.
std::vector<platform::RegistrarReplacement> ScriptReplacements()
{
    return {{"MODULE", platform::ExecutablePath()}};
}

// A process that is not a service ends its run on a stop signal, as the service does on the stop control.
class StopSignalWatcher {
public:
    // The wait is given a limit so that the loop gets to look at done_ even when no signal comes.
    // onStop runs on this thread, not on the one in Run, and may run more than once.
    explicit StopSignalWatcher(std::function<void()> onStop)
        : thread_([this, onStop = std::move(onStop)] {
              while (!done_) {
                  if (platform::WaitForStopSignal(100) != 0) {
                      onStop();
                  }
              }
          })
    {
    }
    // The flag must be set before the join, or the loop would never end. Joining keeps the thread
    // from using a destroyed object.
    ~StopSignalWatcher()
    {
        done_ = true;
        thread_.join();
    }
    StopSignalWatcher(const StopSignalWatcher&) = delete;
    StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

private:
    // Declared before thread_ because members are initialised in this order, and the thread reads
    // the flag as soon as it starts.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Folds only A to Z, independent of the locale; other bytes must match exactly. The size test
// comes first because std::equal reads b for the full length of a.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

}  // namespace

CServiceModule& ServiceModule()
{
    static CServiceModule module;
    return module;
}

std::string QuoteString(const std::string& text) { return "\"" + text + "\""; }

// For "-x /regserver" the first candidate is "x /regserver", which matches nothing, and the second
// is "regserver", which does. Since the whole rest of the line is compared, "-RegServer now" gives
// None.
CommandWord FindCommandWord(const std::string& commandLine)
{
    static constexpr std::pair<const char*, CommandWord> words[] = {
        {"UnregServer", CommandWord::UnregServer},
        {"RegServer", CommandWord::RegServer},
        {"Service", CommandWord::Service},
    };
    for (const char* token = foundation::FindOneOf(commandLine.c_str(), "-/"); token != nullptr;
         token = foundation::FindOneOf(token, "-/")) {
        for (const auto& [word, command] : words) {
            if (EqualsNoCase(token, word)) {
                return command;
            }
        }
    }
    return CommandWord::None;
}

// Everything else relies on this having run: registration and removal use the service name and the
// type library id, and the dispatcher uses the name.
void CServiceModule::Init(std::uint32_t serviceNameId, const platform::GUID& typeLibId)
{
    activeModule = this;
    typeLibId_ = typeLibId;
    serviceMode_ = true;
    serviceName_ = platform::LoadResourceString(serviceNameId).substr(0, 255);
    std::lock_guard<std::mutex> lock(statusLock_);
    status_ = platform::SERVICE_STATUS{};
    status_.dwServiceType = platform::SERVICE_WIN32_OWN_PROCESS;
    status_.dwCurrentState = platform::SERVICE_STOPPED;
    status_.dwControlsAccepted = platform::SERVICE_ACCEPT_STOP;
}

void CServiceModule::Start()
{
    // The flag is tested twice because a failed dispatcher call clears it in between. A successful
    // call has already run the service by the time it returns, so nothing is left to do.
    if (serviceMode_) {
        if (platform::StartServiceCtrlDispatcher(serviceName_, ServiceMainCallback) != platform::ERROR_SUCCESS) {
            serviceMode_ = false;
        }
    }
    if (serviceMode_) {
        return;
    }
    // Lives exactly as long as Run: its destructor joins the watching thread once the message loop
    // has ended.
    StopSignalWatcher watcher([this] { QuitMainThread(); });
    Run();
}

void CServiceModule::ServiceMainCallback(std::uint32_t argc, char** argv)
{
    if (activeModule != nullptr) {
        activeModule->ServiceMain(argc, argv);
    }
}

void CServiceModule::HandlerCallback(std::uint32_t control)
{
    if (activeModule != nullptr) {
        activeModule->Handler(control);
    }
}

void CServiceModule::ServiceMain(std::uint32_t, char**)
{
    {
        // The state is set directly here, since there is no status handle to report through yet.
        // The block releases the lock before SetServiceStatus takes it, as the mutex is not
        // recursive.
        std::lock_guard<std::mutex> lock(statusLock_);
        status_.dwCurrentState = platform::SERVICE_START_PENDING;
    }
    if (platform::RegisterServiceCtrlHandler(serviceName_, HandlerCallback, statusHandle_) != platform::ERROR_SUCCESS) {
        LogEvent("Handler not installed");
        return;
    }
    // The first report to the service manager, possible only now that statusHandle_ has been
    // filled in.
    SetServiceStatus(platform::SERVICE_START_PENDING);
    {
        std::lock_guard<std::mutex> lock(statusLock_);
        status_.dwWin32ExitCode = 0;
        status_.dwCheckPoint = 0;
        status_.dwWaitHint = 0;
    }
    try {
        Run();
    } catch (int error) {
        // The listener thread could not be created: the service stops with that error.
        std::lock_guard<std::mutex> lock(statusLock_);
        // The lock ends with this handler, so the report of the stopped state below can take it
        // again and carries the exit code.
        status_.dwWin32ExitCode = static_cast<std::uint32_t>(error);
    }
    SetServiceStatus(platform::SERVICE_STOPPED);
}

void CServiceModule::Handler(std::uint32_t control)
{
    switch (control) {
    case platform::SERVICE_CONTROL_STOP:
        // Reported before the loop is told to end, so that the pending state cannot arrive after
        // the stopped state that ServiceMain reports when Run returns.
        SetServiceStatus(platform::SERVICE_STOP_PENDING);
        QuitMainThread();
        break;
    case platform::SERVICE_CONTROL_PAUSE:
    case platform::SERVICE_CONTROL_CONTINUE:
    case platform::SERVICE_CONTROL_INTERROGATE:
    case platform::SERVICE_CONTROL_SHUTDOWN:
        break;
    default:
        LogEvent("Bad service request");
        break;
    }
}

void CServiceModule::QuitMainThread()
{
    // Whichever comes second of this flag and Run's storing of its thread id sees the other.
    quitRequested_ = true;
    // A thread id of 0 means that Run has not stored its id or has already finished. No message is
    // posted then, and the flag alone carries the request.
    if (platform::ThreadId thread = mainThreadId_.load(); thread != 0) {
        platform::PostThreadMessage(thread, platform::WM_QUIT);
    }
}

void CServiceModule::Run()
{
    // Must be stored before quitRequested_ is read further down. In the opposite order a stop
    // request could fall between the two and be missed by both.
    mainThreadId_ = platform::GetCurrentThreadId();
    ComInitScope com(platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED));
    // Leaves without starting a listener; in service mode ServiceMain then reports the service as
    // stopped.
    if (!com.Succeeded()) {
        return;
    }
    // Nothing is activated through COM from outside this process, so there is no process security to set
    // and no class object to register.
    LogEvent("Service started");
    // Outside service mode no status handle was registered, so there is nobody to report to.
    if (serviceMode_) {
        SetServiceStatus(platform::SERVICE_RUNNING);
    }

    Listener listener;
    if (listener.WaitUntilSetUp(10000) && listener.IsListening()) {
        bool dynamic = true;
        // Called only for the flag, which selects the address to print. The port printed is the
        // listener's own, since a dynamic port is known only after listening has begun.
        GetListenPortSettings(dynamic);
        std::printf("wendlemark-server listening on %s:%d\n", dynamic ? "127.0.0.1" : "0.0.0.0",
                    listener.ListeningPort());
    } else {
        std::printf("wendlemark-server is not listening; see \"ErrorStatus\" in the server key\n");
    }
    // Standard output is usually fully buffered when it is a pipe or a file, so without the flush
    // a waiting reader would not see the line while the server runs.
    std::fflush(stdout);

    // A stop request that came before the thread id was stored posted no message, and GetMessage
    // would wait for one that never comes.
    if (!quitRequested_) {
        platform::MSG message;
        while (platform::GetMessage(message)) {
            platform::DispatchMessage(message);
        }
    }
    // An exception from stopping the listener is dropped, so that the two resets below still
    // happen and Run returns normally.
    try {
        listener.Stop();
    } catch (...) {
    }
    // With the id cleared, a late stop request or Unlock posts nothing to a thread that has left
    // its loop. Clearing the flag lets a further Run enter its loop.
    mainThreadId_ = 0;
    quitRequested_ = false;
}

void CServiceModule::SetServiceStatus(std::uint32_t state)
{
    // Held across both the change and the report, so that reports from the handler and the service
    // thread reach the service manager in the order of the changes.
    std::lock_guard<std::mutex> lock(statusLock_);
    // A stop control that came while Run was starting is not undone by Run's report of running.
    if (state == platform::SERVICE_RUNNING && status_.dwCurrentState == platform::SERVICE_STOP_PENDING) {
        return;
    }
    status_.dwCurrentState = state;
    platform::SetServiceStatus(statusHandle_, status_);
}

// Returns a copy made under the lock, so the caller never sees a half-changed status.
platform::SERVICE_STATUS CServiceModule::Status() const
{
    std::lock_guard<std::mutex> lock(statusLock_);
    return status_;
}

void CServiceModule::LogEvent(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to fit and still ends with a terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (serviceMode_) {
        platform::ReportEvent(serviceName_, text);
    }
}

// Removes an old service, runs the script, writes the AppID values and installs the service if
// asked. A failure in these steps returns at once and leaves the earlier ones in place. The type
// library and the start type come last, and the first error among them is the result.
HRESULT CServiceModule::RegisterServer(bool registerTypeLibrary, bool asService)
{
    ComInitScope com(platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED));
    if (!com.Succeeded()) {
        return com.Result();
    }
    // An installed service of this name may run another copy of the program: it goes first.
    if (!Uninstall()) {
        return HResultFromWin32(platform::ERROR_ACCESS_DENIED);
    }
    const std::vector<platform::RegistrarReplacement> replacements = ScriptReplacements();
    const std::string_view script = RegistrarScript();
    if (script.empty()) {
        return HResultFromWin32(platform::ERROR_FILE_NOT_FOUND);
    }
    if (int error = platform::RegisterFromScript(script, replacements); error != platform::ERROR_SUCCESS) {
        return HResultFromWin32(error);
    }

    platform::RegistryKey appId;
    int error = platform::RegistryKey::Open(platform::HKEY_CLASSES_ROOT, kAppIdKeyPath, platform::KEY_WRITE, appId);
    if (error != platform::ERROR_SUCCESS) {
        return HResultFromWin32(error);
    }
    // WinMain decides on service mode by this value, so one left from an earlier service
    // registration must go before a plain registration. Its absence is no error, as the result is
    // not looked at.
    appId.DeleteValue("LocalService");
    if (asService) {
        // The length includes the terminating zero, which registry strings of type REG_SZ are
        // expected to carry. The sizeof below counts it too, giving 9 bytes for the 8 characters
        // of "-Service".
        const std::string_view localService(kLocalServiceName, std::char_traits<char>::length(kLocalServiceName) + 1);
        const std::string_view parameters("-Service", sizeof "-Service");
        error = appId.SetValue("LocalService", platform::REG_SZ,
                               {reinterpret_cast<const std::uint8_t*>(localService.data()), localService.size()});
        if (error == platform::ERROR_SUCCESS) {
            error = appId.SetValue("ServiceParameters", platform::REG_SZ,
                                   {reinterpret_cast<const std::uint8_t*>(parameters.data()), parameters.size()});
        }
        if (error != platform::ERROR_SUCCESS) {
            return HResultFromWin32(error);
        }
        // Install tells only success or failure, so every cause of failure comes back as this one
        // code.
        if (!Install()) {
            return HResultFromWin32(platform::ERROR_SERVICE_EXISTS);
        }
    }

    HRESULT result = platform::S_OK;
    if (registerTypeLibrary) {
        std::string module = platform::ExecutablePath();
        result = HResultFromWin32(platform::RegisterTypeLibrary(typeLibId_, "1.0", kTypeLibName, module,
                                                                platform::FromSystemPath(platform::ProgramFolder())));
    }

    // Automatic start, for a service that exists: a plain registration creates no service entry.
    platform::RegistryKey service;
    if (platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, kServiceKeyPath, platform::KEY_WRITE, service) ==
        platform::ERROR_SUCCESS) {
        // A DWORD is stored low byte first, so the start type goes into the first byte. It
        // replaces the demand start that Install wrote.
        const std::uint8_t automatic[4] = {platform::SERVICE_AUTO_START, 0, 0, 0};
        if (int startError = service.SetValue("Start", platform::REG_DWORD, automatic);
            startError != platform::ERROR_SUCCESS && platform::Succeeded(result)) {
            result = HResultFromWin32(startError);
        }
    }
    return result;
}

// Once COM is up, each step runs even if one before it failed, so that as much as possible is
// removed. The first error is kept: if the script fails with error 2, the result stays 0x80070002
// whatever the later steps return.
HRESULT CServiceModule::UnregisterServer()
{
    ComInitScope com(platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED));
    if (!com.Succeeded()) {
        return platform::S_OK;
    }
    HRESULT result = platform::S_OK;
    const std::string_view script = RegistrarScript();
    if (int error = platform::UnregisterFromScript(script, ScriptReplacements()); error != platform::ERROR_SUCCESS) {
        result = HResultFromWin32(error);
    }
    if (!Uninstall() && platform::Succeeded(result)) {
        result = HResultFromWin32(platform::ERROR_ACCESS_DENIED);
    }
    if (int error = platform::UnregisterTypeLibrary(typeLibId_);
        error != platform::ERROR_SUCCESS && platform::Succeeded(result)) {
        result = HResultFromWin32(error);
    }
    return result;
}

bool CServiceModule::Install()
{
    foundation::ServiceManagerHandle manager;
    if (!manager) {
        return false;
    }
    platform::ServiceConfig config;
    config.displayName = serviceName_;
    config.serviceType = platform::SERVICE_WIN32_OWN_PROCESS;
    config.startType = platform::SERVICE_DEMAND_START;
    config.errorControl = platform::SERVICE_ERROR_NORMAL;
    // Without the quotes a path with blanks is ambiguous to the service manager, which would try
    // the part before the first blank as a program.
    config.binaryPath = QuoteString(platform::ExecutablePath());
    // RPCSS provides the RPC support that COM needs, so it has to be running before this service
    // starts.
    config.dependencies = {"RPCSS"};
    platform::SC_HANDLE service;
    return platform::CreateService(manager.Get(), serviceName_, config, platform::SERVICE_ALL_ACCESS, service) ==
           platform::ERROR_SUCCESS;
}

// A service that is not installed counts as success, which lets RegisterServer call this on a
// machine without one.
bool CServiceModule::Uninstall()
{
    if (!foundation::IsServiceInstalled(serviceName_)) {
        return true;
    }
    foundation::ServiceManagerHandle manager;
    foundation::ServiceHandle service(manager, serviceName_, platform::SERVICE_STOP | platform::DELETE);
    if (!service) {
        return false;
    }
    platform::SERVICE_STATUS status;
    // The result is ignored because the service may not be running at all; only the deletion
    // decides the outcome.
    platform::ControlService(service.Get(), platform::SERVICE_CONTROL_STOP, status);
    return platform::DeleteService(service.Get()) == platform::ERROR_SUCCESS;
}

long CServiceModule::Lock() { return ++lockCount_; }

// Reaching 0 ends the process's loop only outside service mode; a service stays up until its stop
// control. The message is posted without setting quitRequested_, so a count that reaches 0 while
// no thread id is stored leaves no request behind.
long CServiceModule::Unlock()
{
    long count = --lockCount_;
    // With no class objects there is nothing to suspend before the loop ends.
    if (count == 0 && !serviceMode_) {
        if (platform::ThreadId thread = mainThreadId_.load(); thread != 0) {
            platform::PostThreadMessage(thread, platform::WM_QUIT);
        }
    }
    return count;
}

int WinMain(HINSTANCE, HINSTANCE, const char* commandLine, int)
{
    CServiceModule& module = ServiceModule();
    module.Init(IDS_SERVICENAME, platform::LIBID_EngineTranslationServerLib);
    // The registration commands return their HRESULT as the exit code, 0 for success, and never
    // start the server.
    switch (FindCommandWord(commandLine != nullptr ? commandLine : "")) {
    case CommandWord::UnregServer:
        return module.UnregisterServer();
    case CommandWord::RegServer:
        return module.RegisterServer(true, false);
    case CommandWord::Service:
        return module.RegisterServer(true, true);
    case CommandWord::None:
        break;
    }
    std::string localService;
    // Must follow Init, which turns service mode on. Only whether the value could be read matters;
    // its text is not used.
    module.SetServiceMode(foundation::Registry(platform::HKEY_CLASSES_ROOT, kAppIdKeyPath).GetString("LocalService", localService));
    module.Start();
    return 0;
}

}  // namespace server
