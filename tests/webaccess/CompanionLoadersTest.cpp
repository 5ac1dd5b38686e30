// Tests of the companion loaders: the dictionary program started, shared, probed and closed through a
// scripted window system, and the local server as a service through a fake service controller.
#include "LoopbackHttpServer.h"
#include "foundation/Exceptions.h"
#include "foundation/RegistryPrefs.h"
#include "foundation/UiLanguage.h"
#include "platform/Presentation.h"
#include "platform/ProcessSnapshot.h"
#include "platform/ServiceManager.h"
#include "platform/SystemErrors.h"
#include "platform/TickCount.h"
#include "support/FakeServiceController.h"
#include "support/TemporaryRegistry.h"
#include "webaccess/CompanionLoaders.h"
#include "webaccess/LoaderTexts.h"
#include "webaccess/OptionPrefs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <mutex>

namespace {

using namespace webaccess;
using platform::HWND;

// Gives every process whose executable lies in one folder a top-level window with a system menu (its handle
// is the process id); WM_CLOSE ends the process.
class FolderWindows : public platform::WindowSystem {
public:
    // Without windows the processes still run but are not reported, which plays a program that
    // starts and does not show itself.
    explicit FolderWindows(std::string folder, bool withWindows = true) : folder_(std::move(folder)), withWindows_(withWindows) {}

    void EnumWindows(const std::function<bool(HWND)>& each) override
    {
        // Counted per call, not per window: the tests read from it how often a loader has looked
        // for the program. As in Win32, a callback that returns false ends the enumeration.
        ++enumerations;
        for (HWND window : Windows()) {
            if (!each(window)) {
                return;
            }
        }
    }
    bool IsWindow(HWND window) override
    {
        // The list is built anew from the running processes, so a handle stops being a window as
        // soon as its process has ended.
        for (HWND known : Windows()) {
            if (known == window) {
                return true;
            }
        }
        return false;
    }
    std::uint32_t GetWindowProcessId(HWND window) override { return static_cast<std::uint32_t>(window); }
    std::uint32_t GetWindowStyle(HWND) override { return platform::WS_SYSMENU; }
    bool PostMessage(HWND window, std::uint32_t message) override
    {
        posted.push_back({window, message});
        // The handle is the process id, so it can be signalled directly. SIGTERM stands in for the
        // program's own reaction to the message; other messages are only recorded.
        if (message == platform::WM_CLOSE) {
            ::kill(static_cast<pid_t>(window), SIGTERM);
        }
        return true;
    }

    int enumerations = 0;
    std::vector<std::pair<HWND, std::uint32_t>> posted;

private:
    std::vector<HWND> Windows() const
    {
        std::vector<HWND> windows;
        std::vector<platform::PROCESSENTRY32> processes;
        if (withWindows_ && platform::CreateProcessSnapshot(processes)) {
            for (const platform::PROCESSENTRY32& process : processes) {
                // True only if the path begins with the folder and a slash. The slash keeps out
                // neighbours: for a folder /t/Dict, the program /t/Dict2/x does not match. If the
                // snapshot fails, there are simply no windows.
                if (process.szExeFile.rfind(folder_ + "/", 0) == 0) {
                    windows.push_back(process.th32ProcessID);
                }
            }
        }
        return windows;
    }

    std::string folder_;
    bool withWindows_;
};

bool ProcessEnds(std::uint32_t pid)
{
    // Polls for at most 200 * 25 ms, about five seconds, since the process ends some time after
    // the signal was sent.
    for (int i = 0; i < 200; ++i) {
        // With the error-code overloads, a process that vanishes between the two calls gives an
        // empty path instead of an exception.
        std::error_code error;
        // A process that has ended but is not reaped yet has no executable any more.
        if (!std::filesystem::exists("/proc/" + std::to_string(pid) + "/exe", error) ||
            std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).empty()) {
            return true;
        }
        platform::SleepMilliseconds(25);
    }
    return false;
}

class DictionaryLoaderTest : public ::testing::Test {
protected:
    // Configures the folder but leaves it empty. Tests that need the program call InstallProgram,
    // and the one for a missing program relies on its absence.
    void SetUp() override
    {
        folder_ = registry_.Folder() + "/Lexibase Dictionary";  // a blank in the folder splits nothing
        std::filesystem::create_directories(folder_);
        LexibasePrefs().SetString(kLexibasePathValue, folder_);
    }
    // Runs after the loaders local to a test body are destroyed, so their closing message still
    // reaches the scripted windows. Clearing the global afterwards keeps it from leaking into the
    // test without a window system.
    void TearDown() override { platform::SetWindowSystem(nullptr); }

    void InstallProgram() const
    {
        // The program is copied, not run from where it was built, because FolderWindows recognises
        // a process by the folder of its executable.
        std::filesystem::copy_file(FAKE_DICTIONARY_PATH, folder_ + "/" + kLexibaseProgramFile);
    }
    // The window system and the test share ownership, so the test can go on reading the counters
    // and posted messages while the loader uses the same object.
    std::shared_ptr<FolderWindows> InstallWindows(bool withWindows = true)
    {
        auto windows = std::make_shared<FolderWindows>(folder_, withWindows);
        platform::SetWindowSystem(windows);
        return windows;
    }
    std::string Starts() const { return registry_.ReadFile(folder_ + "/starts.txt"); }
    // The program's note of its start, once it has written it.
    std::string AwaitStarts() const
    {
        // The program writes its note in its own time, so this waits up to about two seconds. If
        // nothing comes, the empty text is returned and the caller's comparison fails.
        for (int i = 0; i < 200 && Starts().empty(); ++i) {
            platform::SleepMilliseconds(10);
        }
        return Starts();
    }

    testing_support::TemporaryRegistry registry_;
    std::string folder_;
};

TEST_F(DictionaryLoaderTest, StartsTheProgramFindsItsWindowAndClosesItAtTheEnd)
{
    InstallProgram();
    auto windows = InstallWindows();
    // Declared outside the block because it is needed after the loader is gone.
    std::uint32_t pid = 0;
    {
        LexibaseDictionaryLoader loader;
        // The last separator is a backslash even though the configured folder uses slashes, so
        // this text is not the path the file system knows.
        EXPECT_EQ(loader.GetExecutablePath(), folder_ + "\\Lexibase.exe");
        EXPECT_FALSE(loader.IsRunning());
        loader.CreateOrShareAppProcess();
        ASSERT_TRUE(loader.Running());
        EXPECT_TRUE(loader.StartedByThisLoader());
        EXPECT_TRUE(loader.Counted());
        pid = loader.ProcessId();
        ASSERT_NE(pid, 0u);
        EXPECT_EQ(loader.Window(), static_cast<HWND>(pid));
        EXPECT_EQ(AwaitStarts(), "started with 0 arguments\n");  // in its own folder
        EXPECT_TRUE(windows->posted.empty());
    }
    // The loader's end closes the program's window, and the program ends and is reaped.
    ASSERT_EQ(windows->posted.size(), 1u);
    EXPECT_EQ(windows->posted[0], std::make_pair(static_cast<HWND>(pid), platform::WM_CLOSE));
    EXPECT_TRUE(ProcessEnds(pid));
}

TEST_F(DictionaryLoaderTest, SharesARunningProgramAndStillClosesItOnRelease)
{
    InstallProgram();
    auto windows = InstallWindows();
    platform::PROCESS_INFORMATION running;
    // Started by hand with one argument. The loader starts the program with none, so the note
    // tells the two apart: "1 arguments" later proves that no second copy was started.
    ASSERT_EQ(platform::CreateProcess(folder_ + "/" + kLexibaseProgramFile, {"x"}, folder_, running),
              platform::ERROR_SUCCESS);
    // Waiting for the note makes sure that the new process already runs the program from the
    // folder; until then the scripted windows might not list it.
    ASSERT_FALSE(AwaitStarts().empty());
    LexibaseDictionaryLoader loader;
    loader.CreateOrShareAppProcess();
    ASSERT_TRUE(loader.Running());
    EXPECT_FALSE(loader.StartedByThisLoader());
    EXPECT_EQ(loader.Window(), static_cast<HWND>(running.dwProcessId));
    EXPECT_EQ(Starts(), "started with 1 arguments\n");
    // No usage counter: releasing always stops, and stopping closes the window.
    loader.Release();
    EXPECT_FALSE(loader.Running());
    ASSERT_EQ(windows->posted.size(), 1u);
    int exitCode = 0;
    // This process belongs to the test, not to the loader, so the test waits for its end and
    // closes the handle itself.
    EXPECT_TRUE(platform::WaitForProcess(running, 10000, exitCode));
    platform::CloseProcessHandle(running);
}

TEST_F(DictionaryLoaderTest, AProgramThatNeverShowsItsWindowIsProbedButStartedOnce)
{
    InstallProgram();
    auto windows = InstallWindows(false);
    LexibaseDictionaryLoader loader;
    loader.CreateOrShareAppProcess();
    EXPECT_FALSE(loader.Running());
    // One look before the start, to find a running program, then kCompanionProbes looks for the
    // window of the one just started.
    EXPECT_EQ(windows->enumerations, 1 + kCompanionProbes);
    EXPECT_EQ(loader.Attempts(), 1);
    // Kept for the end of the test: with no window there is nothing to send WM_CLOSE to, so the
    // process has to be ended by signal.
    const std::uint32_t pid = loader.ProcessId();
    ASSERT_NE(pid, 0u);

    loader.CreateOrShareAppProcess();
    EXPECT_FALSE(loader.Running());
    // The second call looks and probes as often as the first, yet the process id stays the same: a
    // program already started is waited for again, not started again.
    EXPECT_EQ(windows->enumerations, 2 * (1 + kCompanionProbes));
    EXPECT_EQ(loader.Attempts(), 2);
    EXPECT_EQ(loader.ProcessId(), pid);
    EXPECT_EQ(AwaitStarts(), "started with 0 arguments\n");  // no second copy
    ::kill(static_cast<pid_t>(pid), SIGTERM);
}

TEST_F(DictionaryLoaderTest, NoConfiguredFolderStartsNothing)
{
    // Overrides the folder that SetUp has stored. The empty path that follows is not an error: the
    // call returns without an exception.
    LexibasePrefs().SetString(kLexibasePathValue, "");
    auto windows = InstallWindows();
    LexibaseDictionaryLoader loader;
    EXPECT_EQ(loader.GetExecutablePath(), "");
    loader.CreateOrShareAppProcess();
    EXPECT_FALSE(loader.Running());
    EXPECT_EQ(windows->enumerations, 1);  // no probing without a program
    // Attempts counts calls, including those that start nothing.
    EXPECT_EQ(loader.Attempts(), 1);
    EXPECT_EQ(loader.ProcessId(), 0u);
}

TEST_F(DictionaryLoaderTest, AMissingProgramFailsTheStart)
{
    // The folder is configured but InstallProgram is not called, so the path is complete and the
    // file is missing. Unlike an empty path, this throws.
    auto windows = InstallWindows();
    LexibaseDictionaryLoader loader;
    try {
        loader.CreateOrShareAppProcess();
        FAIL() << "no exception";
    } catch (const foundation::SystemErrorException& error) {
        EXPECT_EQ(error.CallName(), "CreateOrShareAppProcess");
        EXPECT_EQ(error.Error(), platform::ERROR_FILE_NOT_FOUND);
    }
    EXPECT_FALSE(loader.Running());
}

TEST(DictionaryLoader, FindsNothingWithoutAWindowSystem)
{
    LexibaseDictionaryLoader loader;
    EXPECT_FALSE(loader.IsRunning());
}

// Records the dialogs it is asked to run.
class RecordingPresentation : public platform::HeadlessPresentation {
public:
    int RunModal(const platform::DialogView& dialog) override
    {
        // Keeps the message text only, and answering OK at once lets the loader go on without a
        // user.
        for (const platform::DialogControl& control : dialog.controls) {
            if (control.kind == platform::ControlKind::StaticText) {
                messages.push_back(control.text);
            }
        }
        return platform::IDOK;
    }
    std::vector<std::string> messages;
};

class LocalServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Options, registry preferences and the note that the limited-user message was shown
        // outlive a single test, so they are reset first. The temporary registry, being a member,
        // is already in place.
        ResetOptionsForTesting();
        foundation::ResetRegistryPrefsForTesting();
        ResetLimitedUserMessageForTesting();
        platform::SC_HANDLE manager;
        platform::SC_HANDLE service;
        platform::OpenSCManager(platform::SC_MANAGER_ALL_ACCESS, manager);
        platform::ServiceConfig config;
        config.binaryPath = "/opt/wendlemark-server";
        // The service has to exist before a loader can start it. Its unit name is derived from
        // this one: lower case, hyphens for blanks and ".service" at the end, as in the start call
        // expected below.
        ASSERT_EQ(platform::CreateService(manager, "HGX Wendlemark Server", config, platform::SERVICE_ALL_ACCESS, service),
                  platform::ERROR_SUCCESS);
        // Sends the loader's requests to the loopback server, whose port is known by now because
        // members are built before SetUp runs.
        foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath)
            .SetDword("ProxyPort", static_cast<std::uint32_t>(server_.Port()));
    }
    void TearDown() override
    {
        // A test may have made the hive read-only. It is opened again before the preferences are
        // reset, so that no limited-user state carries over.
        platform::SetHiveWritable(platform::HKEY_LOCAL_MACHINE, true);
        foundation::ResetRegistryPrefsForTesting();
        ResetOptionsForTesting();
    }

    static std::uint32_t Users()
    {
        // 99 marks a value that is absent, which the tests must tell apart from a stored count.
        std::uint32_t users = 99;
        return QuorvantaOptionsPrefs().GetDword(kLocalServiceUsageValue, users) ? users : 99;
    }
    std::vector<std::string> ControlPages()
    {
        // The server's handler adds pages under the same lock; a copy is returned so that the
        // caller can compare without holding it.
        std::lock_guard<std::mutex> lock(mutex_);
        return pages_;
    }

    testing_support::TemporaryRegistry registry_;
    testing_support::ScopedFakeServiceController controller_;
    std::mutex mutex_;
    std::vector<std::string> pages_;
    // While false, the status page answers 503, as if no server were up; other pages are answered
    // with 200 in either state.
    bool answerStatus_ = false;
    // Must stay the last member: it is destroyed first, so the mutex, the page list and the flag
    // its handler uses through this are still there until the server is gone.
    webaccess::testing::LoopbackHttpServer server_{[this](const webaccess::testing::ReceivedRequest& request,
                                                          webaccess::testing::Responder& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (request.target.find("Status.htm") == std::string::npos) {
            pages_.push_back(request.target);
        } else if (!answerStatus_) {
            out.Send("HTTP/1.0 503 Down\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        out.Send(webaccess::testing::Answer(200, "OK", "<html>running</html>"));
    }};
};

TEST_F(LocalServiceTest, FirstProgramStartsTheServiceASecondSharesItAndNewerSystemsKeepIt)
{
    LoadEngineServerIfNeeded first;
    EXPECT_TRUE(first.UsesService());  // absent: written as true
    bool written = false;
    EXPECT_TRUE(QuorvantaOptionsPrefs().GetBool(kUseServicesValue, written) && written);

    using testing_support::FakeServiceController;
    // The service first reports that it is starting and only then that it runs, so the loader has
    // to sit out the pending state before it counts itself.
    controller_->states = {FakeServiceController::State(platform::SERVICE_START_PENDING, 1, 5000),
                           FakeServiceController::State(platform::SERVICE_RUNNING)};
    first.CreateOrShareAppProcess();
    ASSERT_TRUE(first.Running());
    EXPECT_TRUE(first.StartedByThisLoader());
    EXPECT_EQ(Users(), 1u);
    EXPECT_EQ(controller_->calls, (std::vector<std::string>{"start hgx-wendlemark-server.service"}));

    LoadEngineServerIfNeeded second;
    // This error means that the goal is reached: the second loader takes it as a service to share
    // and raises the count from 1 to 2, but does not claim to have started it.
    controller_->startError = platform::ERROR_SERVICE_ALREADY_RUNNING;
    second.CreateOrShareAppProcess();
    ASSERT_TRUE(second.Running());
    EXPECT_FALSE(second.StartedByThisLoader());
    EXPECT_EQ(Users(), 2u);

    // This system's version code is above 8: the memory request only; the use stays and the service runs on.
    second.Release();
    // Neither release lowers the count, and the first loader still holds its use afterwards. Each
    // sends one memory request, hence the two equal pages.
    first.Release();
    EXPECT_EQ(Users(), 2u);
    EXPECT_TRUE(first.Counted());
    EXPECT_EQ(ControlPages(), (std::vector<std::string>{"/MinimizeMemoryUsage.htm", "/MinimizeMemoryUsage.htm"}));
    EXPECT_EQ(controller_->calls.size(), 2u);  // the two starts, no stop
}

TEST_F(LocalServiceTest, AServiceThatDoesNotComeUpLeavesTheLoaderStopped)
{
    LoadEngineServerIfNeeded loader;
    controller_->startError = platform::ERROR_ACCESS_DENIED;
    loader.CreateOrShareAppProcess();
    EXPECT_FALSE(loader.Running());
    EXPECT_FALSE(loader.Counted());
    // The failed start has not written a count at all, not even 0.
    EXPECT_EQ(Users(), 99u);

    // Someone else started it meanwhile: shared, not started here.
    answerStatus_ = true;
    loader.CreateOrShareAppProcess();
    EXPECT_TRUE(loader.Running());
    EXPECT_FALSE(loader.StartedByThisLoader());
    // No count was stored and this loader did not start the server, yet the value becomes 2, not
    // 1: sharing a server that is already up is entered as a second use.
    EXPECT_EQ(Users(), 2u);
}

TEST_F(LocalServiceTest, ALimitedUserIsToldOnceAndStartsNothing)
{
    auto presentation = std::make_shared<RecordingPresentation>();
    auto previous = platform::SetPresentation(presentation);
    platform::SetHiveWritable(platform::HKEY_LOCAL_MACHINE, false);
    // The order matters: the reset comes after the hive is locked, so that IsLimitedUser is worked
    // out from the new state and not from an earlier one.
    foundation::ResetRegistryPrefsForTesting();
    ASSERT_TRUE(foundation::IsLimitedUser());

    LoadEngineServerIfNeeded loader;
    loader.CreateOrShareAppProcess();
    EXPECT_FALSE(loader.Running());
    EXPECT_EQ(loader.Attempts(), 1);
    // A second refusal must stay silent; the list of messages below still has one entry.
    loader.CreateOrShareAppProcess();
    EXPECT_TRUE(controller_->calls.empty());
    EXPECT_EQ(presentation->messages, (std::vector<std::string>{LimitedUserLocalServerText()}));
    // Checks only the opening words, so the rest of the text can change without touching this
    // test.
    EXPECT_EQ(presentation->messages[0].rfind("Sorry, limited users can only use the local server", 0), 0u);

    // A running server is shared, also by a limited user.
    answerStatus_ = true;
    loader.CreateOrShareAppProcess();
    EXPECT_TRUE(loader.Running());
    EXPECT_EQ(Users(), 2u);
    EXPECT_TRUE(controller_->calls.empty());
    platform::SetPresentation(previous);
}

TEST(LoaderTexts, LimitedUserMessageFollowsTheUiLanguage)
{
    foundation::ScopedUiLanguageOverride german(foundation::kUiGerman);
    EXPECT_EQ(LimitedUserLocalServerText().rfind("Leider können Benutzer", 0), 0u);
}

}  // namespace
