// The local-server and dictionary loaders, their process-wide instances and the local-server entry.
#include "webaccess/CompanionLoaders.h"

#include "foundation/Exceptions.h"
#include "foundation/RegistryPrefs.h"
#include "platform/Files.h"
#include "platform/ProgramFolder.h"
#include "platform/StringTable.h"
#include "webaccess/InternetSession.h"
#include "webaccess/OptionPrefs.h"
#include "webaccess/StatusReport.h"
#include "webaccess/SystemInformation.h"

#include <mutex>

namespace webaccess {
namespace {

// Two loaders give the common base loader what differs between the companions: how to tell that
// one runs, which program to start and how to stop it. The server counts as running when it
// answers its status page, the dictionary program when it shows a suitable window.
// StartLocalServerWithLoader takes the one server loader, leaves starting or sharing to the base
// and reports the outcome. OnStarted clears the status messages and runs the installed reload
// callback.
constexpr int kControlPageTimeoutMilliseconds = 5000;
constexpr std::uint32_t kServiceNameStringId = 100;

std::mutex reloadMutex;
ServerEnginesReload serverEnginesReload;

// A GET on the local server whose failure does not matter.
void RequestLocalServerPage(const std::string& page)
{
    try {
        InternetSession session(GetOptions().GetLocalServerURL());
        session.Get(page, kControlPageTimeoutMilliseconds, false);
    } catch (const foundation::QuorvantaException&) {
    }
}

}  // namespace

ServerEnginesReload SetServerEnginesReload(ServerEnginesReload reload)
{
    std::lock_guard<std::mutex> lock(reloadMutex);
    // The swap leaves the previous callback in the parameter, so it goes back to the caller and is
    // not destroyed under the lock.
    std::swap(serverEnginesReload, reload);
    return reload;
}

LoadEngineServerIfNeeded::LoadEngineServerIfNeeded()
    : ProccessLoader(kLocalServiceUsageValue, platform::LoadResourceString(kServiceNameStringId))
{
}

LoadEngineServerIfNeeded::~LoadEngineServerIfNeeded()
{
    try {
        // Released here and not left to the base destructor, where virtual calls would no longer
        // reach this class's overrides. An exception leaving a destructor would terminate the
        // program, hence the catch.
        LoadEngineServerIfNeeded::Release();
    } catch (const foundation::QuorvantaException&) {
    }
}

bool LoadEngineServerIfNeeded::IsRunning()
{
    try {
        InternetSession session(GetOptions().GetLocalServerURL());
        // A session that cannot connect answers nothing without throwing: that is no running server either.
        return !session.GetStatusPage().empty();
    } catch (const foundation::QuorvantaException&) {
        return false;
    }
}

std::string LoadEngineServerIfNeeded::GetExecutablePath()
{
    foundation::Registry registration(platform::HKEY_CLASSES_ROOT,
                                      std::string("AppID\\") + kServerExecutableName + "\\LocalServer32");
    std::string path = registration.ReadString("", "");
    if (path.empty()) {
        const std::string candidate = platform::ProgramFolder() + "/" + kServerProgramFileName;
        // The fallback counts only when the file is there; otherwise the path stays empty.
        if (platform::PathMatchExists(candidate)) {
            path = candidate;
        }
    }
    return path;
}

bool LoadEngineServerIfNeeded::UsesService()
{
    // Starts at -1 and then holds 0 or 1 for the life of the loader, so a later change of the
    // preference goes unnoticed.
    if (usesService_ < 0) {
        try {
            QuorvantaOptionsPrefs prefs;
            bool flag = true;
            if (!prefs.GetBool(kUseServicesValue, flag)) {
                flag = true;
                prefs.SetBool(kUseServicesValue, true);
            }
            usesService_ = flag ? 1 : 0;
        } catch (const foundation::QuorvantaException&) {
            // A failed write of the default ends here too: an absent value that cannot be stored
            // is cached as 0, although flag was already true.
            usesService_ = 0;
        }
    }
    return usesService_ == 1;
}

void LoadEngineServerIfNeeded::OnStarted()
{
    ClearStatusMessages();
    ServerEnginesReload reload;
    {
        std::lock_guard<std::mutex> lock(reloadMutex);
        // Copied out so that the callback runs without the lock and may itself call
        // SetServerEnginesReload.
        reload = serverEnginesReload;
    }
    if (reload) {
        reload();
    }
    ProccessLoader::OnStarted();
}

void LoadEngineServerIfNeeded::Release()
{
    std::lock_guard<std::recursive_mutex> lock(LoaderLock());
    if (UsesService() && running_) {
        RequestLocalServerPage("MinimizeMemoryUsage.htm");
        // Newer systems keep the service running and the use counted.
        if (GetWindowsVersionCode() > 8) {
            return;
        }
    }
    ProccessLoader::Release();
}

void LoadEngineServerIfNeeded::Stop()
{
    // Asked first, before the base stop; a QuorvantaException from the request is swallowed, so
    // the base stop still follows.
    RequestLocalServerPage("Quit.htm");
    ProccessLoader::Stop();
}

LexibasePrefs::LexibasePrefs() : ConfigPrefs(foundation::MakeConfigurationKeyPath("Lexibase")) {}

LexibaseDictionaryLoader::LexibaseDictionaryLoader() : ProccessLoader({}, {}) {}

LexibaseDictionaryLoader::~LexibaseDictionaryLoader()
{
    try {
        if (LexibaseDictionaryLoader::IsRunning()) {
            counted_ = true;
        }
        ProccessLoader::Release();
    } catch (const foundation::QuorvantaException&) {
    }
}

bool LexibaseDictionaryLoader::IsRunning()
{
    if (platform::IsWindow(window_)) {
        return true;
    }
    // Cleared before the search, so that Stop does not post to a vanished window when no new one
    // is found.
    window_ = 0;
    for (platform::HWND window : FindProcessWindows(kLexibaseExecutableName)) {
        // The first window with a system menu is taken; a process that has only other windows
        // counts as not running.
        if ((platform::GetWindowStyle(window) & platform::WS_SYSMENU) != 0) {
            window_ = window;
            return true;
        }
    }
    return false;
}

std::string LexibaseDictionaryLoader::GetExecutablePath()
{
    // Without a configured folder there is nothing to start (not a program in the root folder).
    const std::string folder = LexibasePrefs().ReadString(kLexibasePathValue, "");
    return folder.empty() ? std::string() : folder + "\\" + kLexibaseProgramFile;
}

void LexibaseDictionaryLoader::Stop()
{
    if (window_ != 0) {
        // Posting only queues the message, so the base stop begins without waiting for the window
        // to close.
        platform::PostMessage(window_, platform::WM_CLOSE);
    }
    ProccessLoader::Stop();
}

LoadEngineServerIfNeeded& LocalServerLoader()
{
    // The loader's OptionsUse member is destroyed after the destructor body, so the option store
    // still exists while the release at exit asks it for the server's address.
    static LoadEngineServerIfNeeded loader;
    return loader;
}

LexibaseDictionaryLoader& DictionaryLoader()
{
    // Made after the local-server loader, so destroyed before it.
    LocalServerLoader();
    static LexibaseDictionaryLoader loader;
    return loader;
}

bool StartLocalServerWithLoader()
{
    LoadEngineServerIfNeeded& loader = LocalServerLoader();
    loader.CreateOrShareAppProcess();
    return loader.Running();
}

}  // namespace webaccess
