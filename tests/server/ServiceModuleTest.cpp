// Tests of the service module: command words, registration and installation, the handler and the run's stop path.
#include "server/ServiceModule.h"

#include "platform/ComObjects.h"
#include "platform/EmbeddedResources.h"
#include "platform/EventLog.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/SystemErrors.h"
#include "server/Listener.h"
#include "tests/support/FakeServiceController.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

namespace {

using server::CommandWord;
using namespace platform;

// Checks the service module against a temporary registry, a fake service controller and a captured
// event log. Most tests call RegisterServer, UnregisterServer or Handler on the fixture's module
// and then read the effect back through Text and KeyExists, the service unit file, the recorded
// controller calls or the module's status. The fixture calls Init before a test body runs, since
// the service name used in events and paths comes from it. The command word and resource tests
// need no fixture and stand alone.
const std::string kClassKey = "CLSID\\{691ABFC1-91C2-479D-ABB9-969AB4442DEE}";

// Gives "<missing>" both for an absent key and for an absent value, so that a test can tell either
// from a value that is present but empty.
std::string Text(RegistryRoot root, const std::string& path, const std::string& name)
{
    RegistryKey key;
    RegistryValue value;
    if (RegistryKey::Open(root, path, KEY_READ, key) != ERROR_SUCCESS || key.QueryValue(name, value) != ERROR_SUCCESS) {
        return "<missing>";
    }
    std::string text(value.data.begin(), value.data.end());
    // A DWORD's bytes are joined lowest first, so the stored bytes 2, 0, 0, 0 read as "2".
    if (value.type == REG_DWORD && value.data.size() == 4) {
        return std::to_string(value.data[0] | value.data[1] << 8 | value.data[2] << 16 | value.data[3] << 24);
    }
    // Stored strings may carry a terminating null, which would spoil a comparison. Without a null,
    // find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

bool KeyExists(RegistryRoot root, const std::string& path)
{
    RegistryKey key;
    return RegistryKey::Open(root, path, KEY_READ, key) == ERROR_SUCCESS;
}

// A module as the process entry sets it up, with the event log captured.
struct ModuleFixture : ::testing::Test {
    // The order of these members matters: the registry and the controller are built before the
    // module and destroyed after it, so they are in place for the module's whole life.
    testing_support::TemporaryRegistry registry;
    testing_support::ScopedFakeServiceController controller;
    server::CServiceModule module;
    std::vector<std::string> events;
    platform::EventSink previousWriter;

    ModuleFixture()
    {
        module.Init(server::IDS_SERVICENAME, LIBID_EngineTranslationServerLib);
        // The source is put before the text so that tests also check the service name an event is
        // written under. Events written by Init itself are not captured, as the sink is set after
        // it.
        previousWriter = platform::SetEventSinkForTesting([this](std::string_view source, std::string_view text) {
            events.push_back(std::string(source) + ": " + std::string(text));
        });
    }
    // The sink holds a pointer to this fixture. The destructor body runs before the members are
    // destroyed, so the old sink is back before the event list goes away.
    ~ModuleFixture() override { platform::SetEventSinkForTesting(previousWriter); }
};

// The table fixes the edges of the match: an earlier word such as "-verbose" does no harm, but
// nothing may follow the command word. A doubled dash still counts, and so does a path whose last
// part is the word, because a slash stands directly before it.
TEST(CommandWords, OnlyAtTheEndOfTheLineAfterADashOrSlashInAnyCase)
{
    struct Case {
        const char* line;
        CommandWord word;
    };
    const Case cases[] = {
        {"", CommandWord::None},
        {"-RegServer", CommandWord::RegServer},
        {"/regserver", CommandWord::RegServer},
        {"-REGSERVER", CommandWord::RegServer},
        {"/UnregServer", CommandWord::UnregServer},
        {"-unregserver", CommandWord::UnregServer},
        {"-Service", CommandWord::Service},
        {"/service", CommandWord::Service},
        {"-verbose -Service", CommandWord::Service},
        // The rest of the line must be the word itself.
        {"-RegServer now", CommandWord::None},
        {"-Service -x", CommandWord::None},
        {"RegServer", CommandWord::None},
        {"-Reg", CommandWord::None},
        {"--Service", CommandWord::Service},
        {"-Services", CommandWord::None},
        {"/opt/wendlemark/Service", CommandWord::Service},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server::FindCommandWord(c.line), c.word) << c.line;
    }
}

// Uses no fixture, to show that Init alone gives the name, the service mode and a stopped status
// that accepts only the stop control. The script must name the same class id and app id as the
// code, or registration would write keys for another class.
TEST(ServiceModuleResources, TheServiceNameAndTheScriptsClassComeWithTheProgram)
{
    server::CServiceModule module;
    module.Init(server::IDS_SERVICENAME, LIBID_EngineTranslationServerLib);
    EXPECT_EQ(module.ServiceName(), "HGX Wendlemark Server");
    EXPECT_TRUE(module.ServiceMode());
    EXPECT_EQ(module.Status().dwCurrentState, SERVICE_STOPPED);
    EXPECT_EQ(module.Status().dwControlsAccepted, SERVICE_ACCEPT_STOP);
    auto script = CurrentResourceModule().Find("REGISTRY", server::kRegistrarScriptName);
    // An assertion rather than an expectation, because the next line dereferences the result.
    ASSERT_TRUE(script);
    // The text is built from pointer and size, so the resource needs no terminating null.
    std::string text(reinterpret_cast<const char*>(script->data()), script->size());
    EXPECT_NE(text.find(GuidToString(CLSID_EngineServer)), std::string::npos);
    EXPECT_NE(text.find(server::kAppId), std::string::npos);
    EXPECT_EQ(server::QuoteString("a b"), "\"a b\"");
}

// The second argument of RegisterServer decides about the service. With false, the class, AppID
// and type library keys are written, while the "LocalService" value, the service key and the unit
// file must all be absent.
TEST_F(ModuleFixture, RegServerWritesTheClassAndAppIdAndNoService)
{
    ASSERT_EQ(module.RegisterServer(true, false), S_OK);
    const std::string modulePath = ExecutablePath();
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, server::kAppIdKeyPath, ""), "QuorvantaWendlemarkServer");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, server::kAppIdKeyPath, "LocalService"), "<missing>");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "AppID\\Quorvanta Wendlemark Server.exe", "AppID"), server::kAppId);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "AppID\\Quorvanta Wendlemark Server.exe\\LocalServer32", ""), modulePath);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "QuorvantaWendlemarkServer.EngineServer.1\\CLSID", ""), GuidToString(CLSID_EngineServer));
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "QuorvantaWendlemarkServer.EngineServer", ""), "Quorvanta Wendlemark Server Class");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kClassKey + "\\ProgID", ""), "QuorvantaWendlemarkServer.EngineServer.1");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kClassKey + "\\VersionIndependentProgID", ""), "QuorvantaWendlemarkServer.EngineServer");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kClassKey + "\\LocalServer32", ""), modulePath);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, kClassKey, "AppID"), server::kAppId);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(LIBID_EngineTranslationServerLib) + "\\1.0", ""),
              "EngineTranslationServerLib");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, server::kServiceKeyPath)) << "a plain registration creates no service";
    EXPECT_FALSE(std::filesystem::exists(ServiceUnitFilePath(module.ServiceName())));
    EXPECT_TRUE(events.empty());
}

// Three registrations follow one another on the same module: a first installation, one over a
// running service, and a plain one. Each starts from what the one before left behind, so their
// order cannot be changed.
TEST_F(ModuleFixture, ServiceReplacesAnInstalledServiceAndStartsItAutomatically)
{
    ASSERT_EQ(module.RegisterServer(true, true), S_OK);
    EXPECT_TRUE(controller->calls.empty()) << "nothing was installed before";
    // Installing again: the old service is stopped and deleted, then created again.
    controller->states = {testing_support::FakeServiceController::State(SERVICE_RUNNING)};
    // The fake now reports a running service, so this installation has something to stop first;
    // the single recorded call is that stop.
    ASSERT_EQ(module.RegisterServer(true, true), S_OK);
    EXPECT_EQ(controller->calls, std::vector<std::string>{"stop hgx-wendlemark-server.service"});

    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, server::kAppIdKeyPath, "LocalService"), "Quorvanta Wendlemark Server");
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, server::kAppIdKeyPath, "ServiceParameters"), "-Service");
    // A start value of 2 is the one Windows defines for an automatic start.
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, server::kServiceKeyPath, "Start"), "2");
    // The path is quoted because a program path with blanks would otherwise be split. The unit
    // file below quotes it too, but in the system's own path form.
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, server::kServiceKeyPath, "ImagePath"), "\"" + ExecutablePath() + "\"");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, server::kServiceKeyPath, "DisplayName"), "HGX Wendlemark Server");
    const std::string unit = ServiceUnitFilePath(module.ServiceName());
    EXPECT_NE(testing_support::TemporaryRegistry::ReadFile(unit).find("ExecStart=\"" + ToSystemPath(ExecutablePath()) + "\""),
              std::string::npos);

    // A plain registration afterwards removes the service and the service mode.
    ASSERT_EQ(module.RegisterServer(true, false), S_OK);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, server::kAppIdKeyPath, "LocalService"), "<missing>");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, server::kServiceKeyPath));
    EXPECT_FALSE(std::filesystem::exists(unit));
}

// A foreign class is added under CLSID before registering. Its survival shows that only the
// module's own subkeys are removed and not the shared parent keys.
TEST_F(ModuleFixture, UnregServerRemovesWhatWasRegisteredButKeepsAppIdAndClsid)
{
    RegistryKey root;
    RegistryKey other;
    // The empty path opens the root of the hive itself, so that the full subkey path can be
    // created below it.
    RegistryKey::Open(HKEY_CLASSES_ROOT, "", KEY_WRITE, root);
    root.CreateSubKey("CLSID\\{00000000-1111-2222-3333-444444444444}", KEY_WRITE, other);
    ASSERT_EQ(module.RegisterServer(true, true), S_OK);
    EXPECT_EQ(module.UnregisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, server::kAppIdKeyPath));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "AppID\\Quorvanta Wendlemark Server.exe"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "QuorvantaWendlemarkServer.EngineServer"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "QuorvantaWendlemarkServer.EngineServer.1"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + GuidToString(LIBID_EngineTranslationServerLib)));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, server::kServiceKeyPath));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "AppID"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}"));
    // With nothing left to remove the answer is still S_OK, so absent keys do not count as a
    // failure.
    EXPECT_EQ(module.UnregisterServer(), S_OK) << "unregistering twice";
}

TEST_F(ModuleFixture, ARegistrationThatCannotBeWrittenFails)
{
    // Only HKEY_LOCAL_MACHINE is made read-only, yet the plain registration, which creates no
    // service, must fail as well. No AppID key may be left under HKEY_CLASSES_ROOT after either
    // attempt.
    SetHiveWritable(HKEY_LOCAL_MACHINE, false);
    EXPECT_TRUE(Failed(module.RegisterServer(true, false)));
    EXPECT_TRUE(Failed(module.RegisterServer(true, true)));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, server::kAppIdKeyPath));
}

// The controls are sent in an order that keeps the checks apart: first those that change neither
// status nor log, then unknown ones, and the stop last, because it replaces the SERVICE_STOPPED
// state checked before it.
TEST_F(ModuleFixture, HandlerStopsOnStopAndRecordsOnlyUnknownControls)
{
    module.Handler(SERVICE_CONTROL_PAUSE);
    module.Handler(SERVICE_CONTROL_CONTINUE);
    module.Handler(SERVICE_CONTROL_INTERROGATE);
    module.Handler(SERVICE_CONTROL_SHUTDOWN);
    EXPECT_EQ(module.Status().dwCurrentState, SERVICE_STOPPED) << "no answer beyond the last status";
    EXPECT_TRUE(events.empty());
    // Windows leaves control codes from 128 upwards to the service itself. This module defines
    // none, so the code is recorded as a bad request.
    module.Handler(128);
    EXPECT_EQ(events, std::vector<std::string>{"HGX Wendlemark Server: Bad service request"});
    module.SetServiceMode(false);
    module.Handler(129);
    EXPECT_EQ(events.size(), 1u) << "a plain process writes no events";
    // The stop is obeyed outside service mode and without a run in progress; only the event
    // writing depends on the mode.
    module.Handler(SERVICE_CONTROL_STOP);
    EXPECT_EQ(module.Status().dwCurrentState, SERVICE_STOP_PENDING);
}

TEST_F(ModuleFixture, ServiceMainWithoutTheServiceManagerDoesNotRun)
{
    char name[] = "HGX Wendlemark Server";
    char* argv[] = {name, nullptr};
    // Calling ServiceMain directly means that no service manager started the process, so
    // installing the control handler fails. ServiceMain must then log that and return without
    // entering Run.
    module.ServiceMain(1, argv);
    EXPECT_EQ(events, std::vector<std::string>{"HGX Wendlemark Server: Handler not installed"});
    EXPECT_EQ(module.MainThreadId(), 0u) << "Run never started";
}

}  // namespace
