// Tests of the service floor: the service database and units, registrar scripts, thread messages, command lines.
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/Registrar.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/SystemErrors.h"
#include "platform/ThreadMessages.h"
#include "tests/support/FakeServiceController.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace platform;

namespace {

// Runs the service database, unit text, registrar scripts, thread messages and command-line
// splitting, and pins down both return codes and stored bytes. The registry tests write through
// the platform calls and read back with ReadText and KeyExists, which look at the same temporary
// registry. That registry is declared first in those tests, so the calls after it work on its
// state. ReadText returns the raw value bytes, terminating zeros included, and the text
// "<missing>" when the key or the value cannot be read.
std::string ReadText(RegistryRoot root, const std::string& path, const std::string& name)
{
    RegistryKey key;
    RegistryValue value;
    if (RegistryKey::Open(root, path, KEY_READ, key) != ERROR_SUCCESS || key.QueryValue(name, value) != ERROR_SUCCESS) {
        return "<missing>";
    }
    return std::string(value.data.begin(), value.data.end());
}

// Any failure to open counts as absent, so false does not tell a missing key from one that could
// not be opened for reading.
bool KeyExists(RegistryRoot root, const std::string& path)
{
    RegistryKey key;
    return RegistryKey::Open(root, path, KEY_READ, key) == ERROR_SUCCESS;
}

// Start type, service type and account are left unset, so the checks on Start, Type and ObjectName
// see defaults and not values chosen here.
ServiceConfig SampleConfig(std::string binaryPath)
{
    ServiceConfig config;
    config.displayName = "Sample Service";
    config.binaryPath = std::move(binaryPath);
    config.dependencies = {"RPCSS"};
    return config;
}

TEST(ServiceDatabase, CreateOpenAndDeleteKeepKeyAndUnitTogether)
{
    testing_support::TemporaryRegistry registry;
    testing_support::ScopedFakeServiceController controller;
    SC_HANDLE manager;
    ASSERT_EQ(OpenSCManager(SC_MANAGER_ALL_ACCESS, manager), ERROR_SUCCESS);
    SC_HANDLE service;
    // A failed open must also leave the handle empty, which the next check proves.
    EXPECT_EQ(OpenService(manager, "Sample Service", SERVICE_QUERY_CONFIG, service), ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_FALSE(service);

    // The path is given in Windows form, quoted and with backslashes. The registry must keep it in
    // that form, while the unit file needs slashes.
    ASSERT_EQ(CreateService(manager, "Sample Service", SampleConfig("\"\\opt\\sample\\run\""), SERVICE_ALL_ACCESS, service),
              ERROR_SUCCESS);
    const std::string key = std::string(kServicesKeyPath) + "\\Sample Service";
    // The quoted path has 17 characters and its terminating zero makes 18. The explicit length is
    // needed because a string built from the bare literal would stop at the first zero.
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, key, "ImagePath"), std::string("\"\\opt\\sample\\run\"\0", 18));
    // Numbers are stored as four bytes with the lowest first: 3, demand start, reads 03 00 00 00,
    // and 0x10, a process of its own, reads 10 00 00 00.
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, key, "Start"), std::string("\x03\0\0\0", 4));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, key, "Type"), std::string("\x10\0\0\0", 4));
    // A string list ends with a second zero after the one that closes its last item: five letters
    // and two zeros make 7.
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, key, "DependOnService"), std::string("RPCSS\0\0", 7));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, key, "ObjectName"), std::string("LocalSystem\0", 12));
    const std::string unit = ServiceUnitFilePath("Sample Service");
    // The unit's file name is the service name in lower case with the blank turned into a hyphen.
    EXPECT_EQ(unit, registry.Folder() + "/sample-service.service");
    EXPECT_NE(testing_support::TemporaryRegistry::ReadFile(unit).find("ExecStart=\"/opt/sample/run\"\n"),
              std::string::npos);

    SC_HANDLE again;
    // The name alone decides: the second create fails although its configuration differs from the
    // first.
    EXPECT_EQ(CreateService(manager, "Sample Service", SampleConfig("x"), SERVICE_ALL_ACCESS, again), ERROR_SERVICE_EXISTS);
    SC_HANDLE queryOnly;
    // Names match without regard to case. The rights asked for at opening stay with the handle, so
    // this one cannot delete, while the handle from the creation, with full access, can.
    ASSERT_EQ(OpenService(manager, "sample service", SERVICE_QUERY_CONFIG, queryOnly), ERROR_SUCCESS);
    EXPECT_EQ(DeleteService(queryOnly), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeleteService(service), ERROR_SUCCESS);
    // The key and the unit file have to go together, after which an open finds no service.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key));
    EXPECT_FALSE(std::filesystem::exists(unit));
    EXPECT_EQ(OpenService(manager, "Sample Service", SERVICE_QUERY_CONFIG, service), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST(ServiceDatabase, AKeyWithoutImagePathIsNoService)
{
    testing_support::TemporaryRegistry registry;
    RegistryKey root;
    RegistryKey bare;
    RegistryKey::Open(HKEY_LOCAL_MACHINE, "", KEY_WRITE, root);
    // Made through the registry and not by CreateService, so the key exists but holds no
    // ImagePath.
    ASSERT_EQ(root.CreateSubKey(std::string(kServicesKeyPath) + "\\Bare", KEY_WRITE, bare), ERROR_SUCCESS);
    SC_HANDLE manager;
    SC_HANDLE service;
    OpenSCManager(SC_MANAGER_CONNECT, manager);
    EXPECT_EQ(OpenService(manager, "Bare", SERVICE_QUERY_CONFIG, service), ERROR_SERVICE_DOES_NOT_EXIST);
    // A backslash separates registry keys, so a name holding one is reported as invalid and not as
    // an unknown service.
    EXPECT_EQ(OpenService(manager, "A\\B", SERVICE_QUERY_CONFIG, service), ERROR_INVALID_NAME);
}

TEST(ServiceDatabase, AUserWhoCannotWriteTheMachineHiveOnlyConnects)
{
    testing_support::TemporaryRegistry registry;
    SetHiveWritable(HKEY_LOCAL_MACHINE, false);
    SC_HANDLE manager;
    // The refusal comes at two places: full access fails at the open, while a connect-only handle
    // is granted and the creation through it fails.
    EXPECT_EQ(OpenSCManager(SC_MANAGER_ALL_ACCESS, manager), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(manager);
    EXPECT_EQ(OpenSCManager(SC_MANAGER_CONNECT, manager), ERROR_SUCCESS);
    SC_HANDLE service;
    EXPECT_EQ(CreateService(manager, "Sample", SampleConfig("x"), SERVICE_ALL_ACCESS, service), ERROR_ACCESS_DENIED);
}

TEST(ServiceDatabase, ControlsGoToTheControllerByUnitName)
{
    testing_support::TemporaryRegistry registry;
    testing_support::ScopedFakeServiceController controller;
    SC_HANDLE manager;
    SC_HANDLE service;
    OpenSCManager(SC_MANAGER_ALL_ACCESS, manager);
    ASSERT_EQ(CreateService(manager, "HGX Wendlemark Server", SampleConfig("x"), SERVICE_ALL_ACCESS, service), ERROR_SUCCESS);
    controller->states = {testing_support::FakeServiceController::State(SERVICE_RUNNING)};
    SERVICE_STATUS status;
    EXPECT_EQ(ControlService(service, SERVICE_CONTROL_STOP, status), ERROR_SUCCESS);
    // Pause is refused without reaching the controller: the recorded calls below hold just the
    // stop and the start.
    EXPECT_EQ(ControlService(service, SERVICE_CONTROL_PAUSE, status), ERROR_INVALID_SERVICE_CONTROL);
    EXPECT_EQ(StartService(service), ERROR_SUCCESS);
    EXPECT_EQ(controller->calls, (std::vector<std::string>{"stop hgx-wendlemark-server.service",
                                                           "start hgx-wendlemark-server.service"}));
}

TEST(ServiceUnit, WordsAreQuotedSoSystemdHandsThemOverUnchanged)
{
    testing_support::TemporaryRegistry registry;
    struct Case {
        std::string binaryPath;
        std::string execStart;  // empty: refused
    };
    // systemd expands percent and dollar signs in ExecStart, so they are doubled: /opt/100%/run
    // becomes /opt/100%%/run. The command line is split into words first and each word is quoted
    // again, which is why -x comes back as "-x". A line end would start a directive of its own in
    // the unit, so that path is refused, as is an empty one.
    const Case cases[] = {
        {"\"\\opt\\my server\\run\"", "ExecStart=\"/opt/my server/run\"\n"},
        {"\"/opt/100%/run\" -x", "ExecStart=\"/opt/100%%/run\" \"-x\"\n"},
        {"/opt/$HOME/run \"a \\\"b\\\"\"", "ExecStart=\"/opt/$$HOME/run\" \"a \\\"b\\\"\"\n"},
        {"/opt/run\nExecStartPre=/bin/evil", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text;
        bool written = ServiceUnitText("Sample", SampleConfig(c.binaryPath), text);
        EXPECT_EQ(written, !c.execStart.empty()) << c.binaryPath;
        if (written) {
            EXPECT_NE(text.find(c.execStart), std::string::npos) << text;
            EXPECT_NE(text.find("Environment=\"WENDLEMARK_REGISTRY=" + registry.RegistryFolder() + "\"\n"),
                      std::string::npos) << text;
            // With this type systemd counts the service as started once the process reports that
            // it is ready.
            EXPECT_NE(text.find("Type=notify\n"), std::string::npos);
        }
    }
}

// The script shared by the registrar tests. A section that opens with a minus removes the key with
// all below it, and the next section builds the same key anew, so their order matters. %MODULE% is
// filled from the replacements passed with the call, and "@" sets a key's default value.
constexpr const char* kScript = R"(Windows Registry Editor Version 5.00

[HKEY_CLASSES_ROOT\AppID\{11111111-2222-3333-4444-555555555555}]
@="Sample"

[-HKEY_CLASSES_ROOT\CLSID\{AAAAAAAA-2222-3333-4444-555555555555}]

[HKEY_CLASSES_ROOT\CLSID\{AAAAAAAA-2222-3333-4444-555555555555}]
@="Sample Class"

[HKEY_CLASSES_ROOT\CLSID\{AAAAAAAA-2222-3333-4444-555555555555}\LocalServer32]
@="%MODULE%"
)";

TEST(Registrar, RegistersReplacesTheRemovedKeyAndUnregistersOnlyWhatItOwns)
{
    testing_support::TemporaryRegistry registry;
    const std::string classKey = "CLSID\\{AAAAAAAA-2222-3333-4444-555555555555}";
    RegistryKey root;
    RegistryKey stale;
    RegistryKey other;
    RegistryKey::Open(HKEY_CLASSES_ROOT, "", KEY_WRITE, root);
    // A leftover below the class key and an unrelated class beside it: the first must vanish on
    // registering, the second must outlast both calls.
    root.CreateSubKey(classKey + "\\InprocServer32", KEY_WRITE, stale);
    root.CreateSubKey("CLSID\\{BBBBBBBB-2222-3333-4444-555555555555}", KEY_WRITE, other);

    // The quotes and backslashes of the replacement must arrive unchanged in the value: 14
    // characters and the terminator make the 15 bytes expected below.
    const RegistrarReplacement module[] = {{"MODULE", "\\opt\\a \"b\"\\run"}};
    ASSERT_EQ(RegisterFromScript(kScript, module), ERROR_SUCCESS);
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, classKey + "\\LocalServer32", ""), std::string("\\opt\\a \"b\"\\run\0", 15));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32")) << "the class key is replaced whole";
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, "AppID\\{11111111-2222-3333-4444-555555555555}", ""), std::string("Sample\0", 7));

    // The keys named by the script go, but their parents AppID and CLSID stay, since classes of
    // other programs live there too.
    ASSERT_EQ(UnregisterFromScript(kScript, module), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, classKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "AppID\\{11111111-2222-3333-4444-555555555555}"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "AppID"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\{BBBBBBBB-2222-3333-4444-555555555555}"));
    EXPECT_EQ(UnregisterFromScript(kScript, module), ERROR_SUCCESS) << "nothing left to remove is no failure";
}

TEST(Registrar, RefusesFaultyScriptsAndLineEndsAndALimitedUser)
{
    testing_support::TemporaryRegistry registry;
    // A line end inside a replacement would begin a new script line, here a whole section, so the
    // call refuses it as a bad parameter.
    const RegistrarReplacement lineEnd[] = {{"MODULE", "a\r\n[HKEY_LOCAL_MACHINE\\Evil]"}};
    EXPECT_EQ(RegisterFromScript(kScript, lineEnd), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegisterFromScript("Windows Registry Editor Version 5.00\n\nnot a line\n", {}), ERROR_INVALID_DATA);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "AppID"));
    // The script names only HKEY_CLASSES_ROOT, yet a machine hive that cannot be written is enough
    // to refuse it.
    SetHiveWritable(HKEY_LOCAL_MACHINE, false);
    EXPECT_EQ(RegisterFromScript(kScript, {}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegisterTypeLibrary(GUID{}, "1.0", "Lib", "x", "y"), ERROR_ACCESS_DENIED);
}

TEST(ThreadMessages, AQuitPostedBeforeTheLoopWaitsForIt)
{
    std::atomic<ThreadId> id{0};
    std::atomic<bool> posted{false};
    std::atomic<bool> quit{false};
    std::thread loop([&] {
        id = GetCurrentThreadId();
        // Holds the thread back until both messages are posted, so they have to be kept for a
        // thread that has not yet called GetMessage.
        while (!posted) {
            std::this_thread::yield();
        }
        MSG message;
        // Messages arrive in the order of posting. GetMessage answers true for an ordinary message
        // and false for WM_QUIT, which ends a loop.
        EXPECT_TRUE(GetMessage(message));
        EXPECT_EQ(message.message, 0x400u);
        EXPECT_FALSE(GetMessage(message));
        quit = true;
    });
    // Zero stands for "not started yet"; it is no usable thread id, as the failing post to 0 below
    // shows.
    while (id == 0) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(PostThreadMessage(id, 0x400));
    EXPECT_TRUE(PostThreadMessage(id, WM_QUIT));
    posted = true;
    loop.join();
    EXPECT_TRUE(quit);
    EXPECT_FALSE(PostThreadMessage(0, WM_QUIT));
    EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0u, WM_QUIT)) << "no thread of this process has that id";
}

TEST(CommandLines, SplitAsWindowsProgramsSplitThem)
{
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // Quotes group text but do not end a word: a"b c"d is the one word "ab cd". Backslashes are
    // special only before a quote, so \\server\share keeps its own, while in "a\\" the pair gives
    // one backslash and the quote still closes. An empty pair of quotes is an empty word, whereas
    // an empty line has no words.
    const Case cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\\\\server\\share", {"\\\\server\\share"}},
        {"a\\\"b", {"a\"b"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"\"\"", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
    }
}

}  // namespace
