// The local-server loader with the real server as its companion: started by one loader, shared by a second,
// and asked to quit when the last use is given back.
#include "foundation/Exceptions.h"
#include "integration/ServerProcess.h"
#include "support/TemporaryRegistry.h"
#include "webaccess/CompanionLoaders.h"
#include "webaccess/LocalServerStart.h"
#include "webaccess/OptionPrefs.h"
#include "webaccess/StatusReport.h"
#include "platform/SystemErrors.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace webaccess;

// Registers the server program under its AppID, creating the branch a fresh hive lacks.
void RegisterServerProgram(const std::string& path)
{
    // The root is opened first because the subkey is created through an open key. Creating it
    // beforehand lets the Registry object below write its value into a branch that exists.
    platform::RegistryKey root;
    platform::RegistryKey branch;
    platform::RegistryKey::Open(platform::HKEY_CLASSES_ROOT, "", platform::KEY_WRITE, root);
    root.CreateSubKey(std::string("AppID\\") + kServerExecutableName + "\\LocalServer32", platform::KEY_WRITE, branch);
    foundation::Registry(platform::HKEY_CLASSES_ROOT, std::string("AppID\\") + kServerExecutableName + "\\LocalServer32")
        .SetString("", path);
}

// Gives each test its own registry with the real server program registered, use of services
// switched off, and a counter in place of the engine reload. Tests then follow the shared usage
// counter in the options, which tells the loaders whether someone else still needs the server.
class CompanionServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Options are reset before anything is written, so values kept from an earlier test do not
        // reach this one.
        ResetOptionsForTesting();
        RegisterServerProgram(WM_SERVER_BINARY);
        QuorvantaOptionsPrefs().SetBool(kUseServicesValue, false);
        // The hook that was installed before is kept, since it belongs to the whole process and
        // has to go back in TearDown.
        previousReload_ = SetServerEnginesReload([this] { ++reloads_; });
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed, because the counting hook captures this
        // object.
        SetServerEnginesReload(previousReload_);
        ResetOptionsForTesting();
    }

    // Reads the usage counter afresh from the registry. A value that cannot be read gives 99,
    // which matches none of the expected counts.
    static std::uint32_t Users()
    {
        std::uint32_t users = 99;
        return QuorvantaOptionsPrefs().GetDword(kLocalServiceUsageValue, users) ? users : 99;
    }
    // Polls up to 200 times with 50 milliseconds between, about ten seconds. A process that has
    // exited but was not waited for keeps its /proc entry, so this also checks that the loader
    // collects its child.
    static bool ProcessGone(std::uint32_t pid)
    {
        for (int i = 0; i < 200; ++i) {
            if (!std::filesystem::exists("/proc/" + std::to_string(pid))) {
                return true;
            }
            platform::SleepMilliseconds(50);
        }
        return false;
    }

    // Being a member, the registry exists before SetUp and until after TearDown, both of which use
    // it.
    testing_support::TemporaryRegistry registry_;
    ServerEnginesReload previousReload_;
    int reloads_ = 0;
};

TEST_F(CompanionServer, StartedByOneLoaderSharedByAnotherAndClosedByTheLast)
{
    LoadEngineServerIfNeeded first;
    LoadEngineServerIfNeeded second;
    EXPECT_FALSE(first.UsesService());
    ASSERT_FALSE(first.IsRunning());
    EXPECT_EQ(first.GetExecutablePath(), WM_SERVER_BINARY);

    // Leaves a message from an earlier problem, so that the check for an empty list further down
    // has something to prove.
    ReportStatus(1, "an old problem");
    first.CreateOrShareAppProcess();
    ASSERT_TRUE(first.Running());
    EXPECT_TRUE(first.StartedByThisLoader());
    EXPECT_TRUE(first.Counted());
    const std::uint32_t pid = first.ProcessId();
    ASSERT_NE(pid, 0u);
    EXPECT_EQ(Users(), 1u);
    EXPECT_EQ(reloads_, 1);
    EXPECT_TRUE(PendingStatusMessages().empty());  // cleared once the server was found started

    // The second loader finds the server running and just adds its use: it has no process id of
    // its own, the counter goes from 1 to 2, and the engines are reloaded again.
    second.CreateOrShareAppProcess();
    ASSERT_TRUE(second.Running());
    EXPECT_FALSE(second.StartedByThisLoader());
    EXPECT_EQ(second.ProcessId(), 0u);
    EXPECT_EQ(Users(), 2u);
    EXPECT_EQ(reloads_, 2);

    // Sharing again changes nothing.
    second.CreateOrShareAppProcess();
    EXPECT_EQ(Users(), 2u);

    second.Release();
    EXPECT_FALSE(second.Counted());
    EXPECT_EQ(Users(), 1u);
    EXPECT_TRUE(first.IsRunning());
    // This loader's use is already given back, so a second Release must not lower the counter,
    // which now stands for the first loader.
    second.Release();  // no use left to give back
    EXPECT_EQ(Users(), 1u);

    // The counter goes from 1 to 0, and this last Release makes the server quit. The process id
    // was saved earlier for the check below.
    first.Release();
    EXPECT_EQ(Users(), 0u);
    EXPECT_FALSE(first.Running());
    EXPECT_FALSE(first.StartedByThisLoader());
    EXPECT_TRUE(ProcessGone(pid)) << "the server did not quit, or was left as a zombie";
    EXPECT_FALSE(first.IsRunning());
}

TEST_F(CompanionServer, AThirdProgramRaisesAHigherCounterByOne)
{
    testing_support::ServerProcess server;
    ASSERT_NE(testing_support::AwaitListeningPort(), 0);
    // Pretends that four other users exist: the loader must go from 4 to 5 and back to 4, without
    // treating the server as its own.
    QuorvantaOptionsPrefs().SetDword(kLocalServiceUsageValue, 4);
    {
        LoadEngineServerIfNeeded loader;
        loader.CreateOrShareAppProcess();
        ASSERT_TRUE(loader.Running());
        EXPECT_FALSE(loader.StartedByThisLoader());
        EXPECT_EQ(Users(), 5u);
    }
    // The destructor gave the use back; the other users keep the server.
    EXPECT_EQ(Users(), 4u);
    // A new loader is needed because the first is gone. It merely asks whether the server runs and
    // takes no use.
    LoadEngineServerIfNeeded probe;
    EXPECT_TRUE(probe.IsRunning());
    EXPECT_EQ(server.Stop(), 0);
}

TEST_F(CompanionServer, AMissingServerProgramFailsTheStart)
{
    RegisterServerProgram(registry_.Folder() + "/no-such-server");
    LoadEngineServerIfNeeded loader;
    // Caught by hand and not with a throw macro, because the call name and the error code are
    // checked too.
    try {
        loader.CreateOrShareAppProcess();
        FAIL() << "no exception";
    } catch (const foundation::SystemErrorException& error) {
        EXPECT_EQ(error.CallName(), "CreateOrShareAppProcess");
        EXPECT_EQ(error.Error(), platform::ERROR_FILE_NOT_FOUND);
    }
    EXPECT_FALSE(loader.Running());
    // A missing program is not tried again: one attempt and the exception ends the start.
    EXPECT_EQ(loader.Attempts(), 1);
}

// Built without the fixture, since that registers a program in SetUp. The path goes through three
// stages: empty when nothing is found, then the server in the program folder, then the registered
// path, which takes precedence over the folder.
TEST(CompanionServerProgram, WithoutARegistrationTheProgramFolderServerIsUsed)
{
    testing_support::TemporaryRegistry registry;
    LoadEngineServerIfNeeded loader;
    EXPECT_EQ(loader.GetExecutablePath(), "");
    const std::string program = registry.Folder() + "/" + kServerProgramFileName;
    std::filesystem::create_symlink(WM_SERVER_BINARY, program);
    EXPECT_EQ(loader.GetExecutablePath(), program);
    RegisterServerProgram("/opt/registered/wendlemark-server");
    EXPECT_EQ(loader.GetExecutablePath(), "/opt/registered/wendlemark-server");
    QuorvantaOptionsPrefs().SetBool(kUseServicesValue, false);  // so the destructor writes nothing
}

TEST_F(CompanionServer, ARemoteInstallationNeedsNoLocalServer)
{
    // True here does not mean that a server was started: the loader still reports that it is not
    // running.
    EXPECT_TRUE(StartLocalServerIfNeeded());
    EXPECT_FALSE(LocalServerLoader().Running());
    // Read now, so that the process's loader does not write "UseServices" at exit into a removed registry.
    EXPECT_FALSE(LocalServerLoader().UsesService());
}

}  // namespace
