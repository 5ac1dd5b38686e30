// Tests of the service and process helpers: starting and waiting, the installed test, starting a program.
#include "foundation/ServiceUtilities.h"
#include "platform/SystemErrors.h"
#include "tests/support/FakeServiceController.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using testing_support::FakeServiceController;
using namespace platform;

// Registers "Sample" with the service manager. Callers create the temporary registry and the fake
// controller first. A failed ASSERT leaves only this helper, not the test that called it.
void InstallSample()
{
    SC_HANDLE manager;
    SC_HANDLE service;
    OpenSCManager(SC_MANAGER_ALL_ACCESS, manager);
    ServiceConfig config;
    config.binaryPath = "/opt/sample";
    ASSERT_EQ(CreateService(manager, "Sample", config, SERVICE_ALL_ACCESS, service), ERROR_SUCCESS);
}

TEST(StartServiceAndWait, AnswersByWhatTheServiceReports)
{
    struct Case {
        const char* what;
        int startError;
        std::deque<SERVICE_STATUS> states;
        bool running;
        bool startedHere;
    };
    // The two answers differ on purpose. A service that was already running, or reports running at
    // the first look, counts as running but not as started here; only one seen pending and then
    // running sets both. Refused, stuck and stopped starts clear both.
    const Case cases[] = {
        {"already running", ERROR_SERVICE_ALREADY_RUNNING, {}, true, false},
        {"start refused", ERROR_ACCESS_DENIED, {}, false, false},
        {"running at once", ERROR_SUCCESS, {FakeServiceController::State(SERVICE_RUNNING)}, true, false},
        {"pending, then running",
         ERROR_SUCCESS,
         {FakeServiceController::State(SERVICE_START_PENDING, 1, 5000), FakeServiceController::State(SERVICE_RUNNING)},
         true,
         true},
        // The check point stays while more than the wait hint passes: the wait ends, still pending.
        {"stuck check point", ERROR_SUCCESS, {FakeServiceController::State(SERVICE_START_PENDING, 7, 500)}, false, false},
        {"pending, then stopped",
         ERROR_SUCCESS,
         {FakeServiceController::State(SERVICE_START_PENDING, 1, 5000), FakeServiceController::State(SERVICE_STOPPED)},
         false,
         false},
    };
    for (const Case& c : cases) {
        // A new registry and controller for each case, so "Sample" can be installed again and no
        // states are left over.
        testing_support::TemporaryRegistry registry;
        testing_support::ScopedFakeServiceController controller;
        InstallSample();
        controller->startError = c.startError;
        controller->states = c.states;
        // Starts as true so that the cases expecting false prove the function writes its output
        // even on failure.
        bool startedHere = true;
        EXPECT_EQ(foundation::StartServiceAndWait("Sample", startedHere), c.running) << c.what;
        EXPECT_EQ(startedHere, c.startedHere) << c.what;
    }
}

TEST(StartServiceAndWait, AServiceThatIsNotInstalledIsNotStarted)
{
    testing_support::TemporaryRegistry registry;
    testing_support::ScopedFakeServiceController controller;
    bool startedHere = true;
    EXPECT_FALSE(foundation::StartServiceAndWait("Missing", startedHere));
    EXPECT_FALSE(startedHere);
    // The missing service is noticed before any call reaches the controller.
    EXPECT_TRUE(controller->calls.empty());
}

TEST(ServiceUtilities, InstalledTestAndStopGoByTheDatabase)
{
    testing_support::TemporaryRegistry registry;
    testing_support::ScopedFakeServiceController controller;
    EXPECT_FALSE(foundation::IsServiceInstalled("Sample"));
    // Stopping a service that is not installed does nothing and sends no call.
    foundation::StopService("Sample");
    EXPECT_TRUE(controller->calls.empty());
    InstallSample();
    EXPECT_TRUE(foundation::IsServiceInstalled("Sample"));
    controller->states = {FakeServiceController::State(SERVICE_RUNNING)};
    foundation::StopService("Sample");
    // The controller is addressed by the unit name, the service name in lower case with ".service"
    // added.
    EXPECT_EQ(controller->calls, std::vector<std::string>{"stop sample.service"});
    // A user who may not change the service manager never finds a service.
    platform::SetHiveWritable(platform::HKEY_LOCAL_MACHINE, false);
    EXPECT_FALSE(foundation::IsServiceInstalled("Sample"));
}

TEST(LaunchProgram, AQuotedPathLosesItsQuotesAndRunsInItsFolderWithTheArguments)
{
    testing_support::TemporaryRegistry registry;
    // Blanks in both the folder and the program name would split the path if its quotes were not
    // handled.
    const std::string folder = registry.Folder() + "/my programs";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/show args";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it runs. It writes to a relative "out.txt", which lands in the program's folder only if that
    // is the working folder, and puts brackets around each argument to show where it begins and
    // ends.
    std::ofstream(program) << "#!/bin/sh\npwd > out.txt\nfor a in \"$@\"; do echo \"[$a]\" >> out.txt; done\n";
    ::chmod(program.c_str(), 0755);

    PROCESS_INFORMATION process;
    bool startedHere = false;
    ASSERT_TRUE(foundation::StartProgram("\"" + program + "\"", "-Embedding \"two words\"", process, startedHere));
    EXPECT_TRUE(startedHere);
    EXPECT_NE(process.dwProcessId, 0u);
    // Starts at -1 so that the 0 checked below must come from the wait.
    int exitCode = -1;
    // The script has to finish before its output is read; ten seconds is the limit.
    ASSERT_TRUE(platform::WaitForProcess(process, 10000, exitCode));
    EXPECT_EQ(exitCode, 0);
    platform::CloseProcessHandle(process);
    // The quotes in the argument text keep "two words" together as one argument and are not passed
    // on.
    EXPECT_EQ(testing_support::TemporaryRegistry::ReadFile(folder + "/out.txt"),
              folder + "\n[-Embedding]\n[two words]\n");

    // A program that does not exist is reported by the return value.
    EXPECT_FALSE(foundation::LaunchProgram(folder + "/missing", "", process));
}

}  // namespace
