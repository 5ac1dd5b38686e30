// Tests of the registry floor: names, typed values, enumeration, the .reg files and several processes.
#include "platform/Registry.h"
#include "platform/SystemErrors.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testing_support::TemporaryRegistry;
using testing_support::Utf16LeFile;

namespace {

// Exercises the registry through its public calls and, beside them, through the hive files it
// keeps on disk. Most tests create keys in a temporary registry, then open them again under
// another spelling, root or process to see what was really stored. Others place a .reg file first
// and check how it is read, rewritten or refused. Value data are raw bytes in these calls, so
// string values carry their own terminating NUL. The process tests fork and report back through
// exit statuses, since a failed check in a child would not reach the parent.
constexpr std::uint32_t kReadWrite = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

// Copies by the length of the view, so a NUL inside or at the end survives when the caller gives
// the length.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Opens (creating) a key below HKEY_LOCAL_MACHINE "Software".
RegistryKey CreateKey(RegistryRoot root, std::string_view path)
{
    RegistryKey software;
    RegistryKey key;
    // The empty path opens the root itself, so path must start at the root and include "Software".
    // Missing levels in between are created by the one call below.
    EXPECT_EQ(RegistryKey::Open(root, "", kReadWrite, software), ERROR_SUCCESS);
    EXPECT_EQ(software.CreateSubKey(path, kReadWrite, key), ERROR_SUCCESS);
    return key;
}

std::string QueryText(const RegistryKey& key, std::string_view name)
{
    RegistryValue value;
    if (key.QueryValue(name, value) != ERROR_SUCCESS) {
        // Stands for any failure, not just an absent value. Tests that care about the reason call
        // QueryValue themselves.
        return "<missing>";
    }
    // The terminating NUL stays in the text, which is why the expected strings are built with an
    // explicit length.
    return std::string(value.data.begin(), value.data.end());
}

std::vector<std::string> ValueNames(const RegistryKey& key)
{
    std::vector<std::string> names;
    std::string name;
    // Indexes run from 0 without gaps, so the first failure is taken as the end of the list.
    for (std::uint32_t i = 0; key.EnumValue(i, name) == ERROR_SUCCESS; ++i) {
        names.push_back(name);
    }
    return names;
}

class RegistryTest : public ::testing::Test {
protected:
    // Built anew for each test, so no key or report carries over from one to the next.
    TemporaryRegistry registry_;
};

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirCase)
{
    RegistryKey key = CreateKey(HKEY_LOCAL_MACHINE, "Software\\Quorvanta\\Deadbeats");
    ASSERT_EQ(key.SetValue("DeadBeats0", REG_SZ, Bytes(std::string_view("x\0", 2))), ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue("beta", REG_SZ, Bytes(std::string_view("b\0", 2))), ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue("Alpha", REG_SZ, Bytes(std::string_view("a\0", 2))), ERROR_SUCCESS);
    // Writing under another case replaces the value and keeps the first spelling.
    ASSERT_EQ(key.SetValue("DEADBEATS0", REG_SZ, Bytes(std::string_view("y\0", 2))), ERROR_SUCCESS);

    RegistryKey again;
    ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\quorvanta\\DEADBEATS", KEY_READ, again), ERROR_SUCCESS);
    EXPECT_EQ(QueryText(again, "deadbeats0"), std::string("y\0", 2));
    // The order ignores case too: by byte values "DeadBeats0" would come before "beta", and by
    // time of writing it would come first.
    EXPECT_EQ(ValueNames(again), (std::vector<std::string>{"Alpha", "beta", "DeadBeats0"}));

    RegistryKey parent;
    ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "software\\QUORVANTA", KEY_READ, parent), ERROR_SUCCESS);
    std::string name;
    ASSERT_EQ(parent.EnumKey(0, name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Deadbeats");
    // One key only: opening it in capitals has not made a second entry.
    EXPECT_EQ(parent.EnumKey(1, name), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, TypedValuesAndTheDefaultValue)
{
    RegistryKey key = CreateKey(HKEY_CURRENT_USER, "Software\\HGX");
    // A DWORD is stored with its lowest byte first, so these four bytes are 0x2A, or 42.
    const std::uint8_t dword[] = {0x2A, 0, 0, 0};
    const std::uint8_t binary[] = {0, 1, 0xFF};
    ASSERT_EQ(key.SetValue("", REG_SZ, Bytes(std::string_view("default\0", 8))), ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue("Number", REG_DWORD, dword), ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue("Blob", REG_BINARY, binary), ERROR_SUCCESS);
    // Seven bytes: two letters, two characters of two UTF-8 bytes each, and the NUL.
    ASSERT_EQ(key.SetValue("Text", REG_SZ, Bytes(std::string_view("gr\xC3\xBC\xC3\x9F\0", 7))), ERROR_SUCCESS);

    RegistryValue value;
    // The empty name addresses the key's default value.
    ASSERT_EQ(key.QueryValue("", value), ERROR_SUCCESS);
    EXPECT_EQ(value.type, REG_SZ);
    EXPECT_EQ(QueryText(key, ""), std::string("default\0", 8));
    ASSERT_EQ(key.QueryValue("number", value), ERROR_SUCCESS);
    EXPECT_EQ(value.type, REG_DWORD);
    EXPECT_EQ(value.data, std::vector<std::uint8_t>(std::begin(dword), std::end(dword)));
    ASSERT_EQ(key.QueryValue("Blob", value), ERROR_SUCCESS);
    EXPECT_EQ(value.type, REG_BINARY);
    EXPECT_EQ(value.data, std::vector<std::uint8_t>(std::begin(binary), std::end(binary)));
    EXPECT_EQ(QueryText(key, "Text"), std::string("gr\xC3\xBC\xC3\x9F\0", 7));
    EXPECT_EQ(key.QueryValue("Absent", value), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(key.DeleteValue("NUMBER"), ERROR_SUCCESS);
    EXPECT_EQ(key.DeleteValue("Number"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, OpeningAMissingKeyFailsAndCreatesNothing)
{
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Nothing", KEY_READ, key), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.IsOpen());
    // Not even the folder may appear, so a mere attempt to read leaves no trace on disk.
    EXPECT_FALSE(std::filesystem::exists(registry_.RegistryFolder()));
}

TEST_F(RegistryTest, DeleteTreeRemovesEveryLevel)
{
    RegistryKey deep = CreateKey(HKEY_LOCAL_MACHINE, "Software\\A\\B\\C");
    ASSERT_EQ(deep.SetValue("v", REG_BINARY, Bytes("1")), ERROR_SUCCESS);
    RegistryKey software;
    ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software", kReadWrite, software), ERROR_SUCCESS);
    // The lower-case name finds "A", and the call takes B and C below it along.
    EXPECT_EQ(software.DeleteTree("a"), ERROR_SUCCESS);
    RegistryKey gone;
    EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\A", KEY_READ, gone), ERROR_FILE_NOT_FOUND);
    // The open handle of a deleted key reports it.
    EXPECT_EQ(deep.SetValue("v", REG_BINARY, Bytes("2")), ERROR_KEY_DELETED);
    EXPECT_EQ(software.DeleteTree("A"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ClassesRootIsTheMachineClassesKey)
{
    RegistryKey key = CreateKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\Sample.Engine");
    ASSERT_EQ(key.SetValue("", REG_SZ, Bytes(std::string_view("x\0", 2))), ERROR_SUCCESS);
    RegistryKey classes;
    // The path is relative to Software\Classes of the machine hive, where the key was created
    // above.
    ASSERT_EQ(RegistryKey::Open(HKEY_CLASSES_ROOT, "sample.engine", KEY_READ, classes), ERROR_SUCCESS);
    EXPECT_EQ(QueryText(classes, ""), std::string("x\0", 2));
}

TEST_F(RegistryTest, ReadOnlyHiveRefusesWriteAccess)
{
    // The key has to be created while the hive still accepts writes; afterwards it is used for the
    // read-only open.
    CreateKey(HKEY_LOCAL_MACHINE, "Software\\Quorvanta");
    SetHiveWritable(HKEY_LOCAL_MACHINE, false);
    RegistryKey key;
    // The access asked for decides: write access is refused when the key is opened, while reading
    // still works.
    EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software", kReadWrite, key), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Quorvanta", KEY_READ, key), ERROR_SUCCESS);
    EXPECT_EQ(key.SetValue("x", REG_BINARY, Bytes("1")), ERROR_ACCESS_DENIED);
    // The user's hive stays writable.
    CreateKey(HKEY_CURRENT_USER, "Software\\HGX");
}

TEST_F(RegistryTest, WrittenFileIsARegeditExport)
{
    RegistryKey key = CreateKey(HKEY_LOCAL_MACHINE, "Software\\Quorvanta\\Wendlemark Server");
    const std::uint8_t one[] = {1, 0, 0, 0};
    ASSERT_EQ(key.SetValue("UseDB", REG_DWORD, one), ERROR_SUCCESS);
    // Ten characters and the NUL. In the file the quotes and the backslash are escaped and the NUL
    // is left out.
    ASSERT_EQ(key.SetValue("Server Name", REG_SZ, Bytes(std::string_view("a \"b\" c:\\d\0", 11))), ERROR_SUCCESS);
    std::vector<std::uint8_t> blob(40, 0xAB);
    ASSERT_EQ(key.SetValue("Blob", REG_BINARY, blob), ERROR_SUCCESS);

    // Classes is listed although the test never created it. Values come sorted by name, so "Blob"
    // stands first though written last. Its 40 bytes are broken after 22, with 18 on the
    // continuation line.
    std::u16string expected =
        u"Windows Registry Editor Version 5.00\r\n\r\n"
        u"[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
        u"[HKEY_LOCAL_MACHINE\\Software\\Classes]\r\n\r\n"
        u"[HKEY_LOCAL_MACHINE\\Software\\Quorvanta]\r\n\r\n"
        u"[HKEY_LOCAL_MACHINE\\Software\\Quorvanta\\Wendlemark Server]\r\n"
        u"\"Blob\"=hex:ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,\\\r\n"
        u"  ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab\r\n"
        u"\"Server Name\"=\"a \\\"b\\\" c:\\\\d\"\r\n"
        u"\"UseDB\"=dword:00000001\r\n\r\n";
    EXPECT_EQ(TemporaryRegistry::ReadFile(registry_.MachineHive()), Utf16LeFile(expected));
    // No temporary file may remain beside the hive once a write has finished.
    EXPECT_FALSE(std::filesystem::exists(registry_.MachineHive() + ".tmp"));
}

// A file as an operator would write it by hand or drop in from an export: every value type, a deleted
// value, comments, continuation lines and another hive spelling of the classes key.
const char kHandEdited[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; settings copied from the old machine\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Quorvanta\\Wendlemark Server]\r\n"
    "@=\"default\"\r\n"
    "\"Path\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
    "\"Names\"=hex(7):61,00,00,00,62,00,00,00,\\\r\n"
    "    00,00\r\n"
    "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
    "\"Empty\"=hex:\r\n"
    "\"Odd\"=hex(4):01,02\r\n"
    "\"Gone\"=\"x\"\r\n"
    "\"Gone\"=-\r\n"
    "\"Port\"=dword:1F90\r\n"
    "\r\n"
    "[HKEY_CLASSES_ROOT\\Sample.Engine]\r\n"
    "@=\"Sample\"\r\n";

// Reads the same text once as UTF-8 and once as UTF-16, then lets a single write rewrite the whole
// file. The values must be the same before and after, so nothing the operator entered is lost by
// the rewrite.
TEST_F(RegistryTest, HandEditedFileIsReadAndSurvivesARewrite)
{
    for (bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16 ? "UTF-16LE" : "UTF-8");
        // The -1 drops the array's closing NUL. Widening byte by byte works because the text is
        // pure ASCII.
        std::u16string wide(std::begin(kHandEdited), std::end(kHandEdited) - 1);
        registry_.WriteFile(registry_.MachineHive(), utf16 ? Utf16LeFile(wide) : std::string(kHandEdited));

        RegistryKey key;
        ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Quorvanta\\Wendlemark Server", kReadWrite, key),
                  ERROR_SUCCESS);
        // Runs twice on the same open key, before and after the rewrite. An ASSERT in here leaves
        // only the lambda, not the test.
        auto check = [&] {
            RegistryValue value;
            ASSERT_EQ(key.QueryValue("path", value), ERROR_SUCCESS);
            EXPECT_EQ(value.type, REG_EXPAND_SZ);
            // The file holds UTF-16 code units of two bytes, 14 bytes in all; the value comes back
            // as 7 bytes of UTF-8.
            EXPECT_EQ(std::string(value.data.begin(), value.data.end()), std::string("%TEMP%\0", 7));
            ASSERT_EQ(key.QueryValue("Names", value), ERROR_SUCCESS);
            EXPECT_EQ(value.type, REG_MULTI_SZ);
            // Each entry ends with a NUL and one more closes the list: a, NUL, b, NUL, NUL.
            EXPECT_EQ(std::string(value.data.begin(), value.data.end()), std::string("a\0b\0\0", 5));
            ASSERT_EQ(key.QueryValue("Big", value), ERROR_SUCCESS);
            EXPECT_EQ(value.type, REG_QWORD);
            EXPECT_EQ(value.data.size(), 8u);
            ASSERT_EQ(key.QueryValue("Empty", value), ERROR_SUCCESS);
            EXPECT_EQ(value.type, REG_BINARY);
            EXPECT_TRUE(value.data.empty());
            ASSERT_EQ(key.QueryValue("Odd", value), ERROR_SUCCESS);
            EXPECT_EQ(value.type, REG_DWORD);
            // The two bytes are kept as they were given and not filled up to four.
            EXPECT_EQ(value.data, (std::vector<std::uint8_t>{1, 2}));
            ASSERT_EQ(key.QueryValue("Port", value), ERROR_SUCCESS);
            // Fewer than eight digits are allowed: 1F90 is read as 00001F90 and stored lowest byte
            // first.
            EXPECT_EQ(value.data, (std::vector<std::uint8_t>{0x90, 0x1F, 0, 0}));
            // The later line with the minus sign deletes the value that the line before it had
            // set.
            EXPECT_EQ(key.QueryValue("Gone", value), ERROR_FILE_NOT_FOUND);
            EXPECT_EQ(QueryText(key, ""), std::string("default\0", 8));
            RegistryKey classes;
            ASSERT_EQ(RegistryKey::Open(HKEY_CLASSES_ROOT, "Sample.Engine", KEY_READ, classes), ERROR_SUCCESS);
            EXPECT_EQ(QueryText(classes, ""), std::string("Sample\0", 7));
        };
        check();
        const std::uint8_t one[] = {1, 0, 0, 0};
        ASSERT_EQ(key.SetValue("New", REG_DWORD, one), ERROR_SUCCESS);
        std::string rewritten = TemporaryRegistry::ReadFile(registry_.MachineHive());
        // The rewritten file starts with the UTF-16LE byte order mark, even when the file read was
        // UTF-8.
        EXPECT_EQ(rewritten.substr(0, 2), "\xFF\xFE");
        check();
        EXPECT_TRUE(registry_.Reports().empty());
        // Removes the rewritten hive so that the second pass starts from its own encoding alone.
        std::filesystem::remove(registry_.MachineHive());
    }
}

TEST_F(RegistryTest, BrokenFileIsReportedOnceAndLeftAsItWas)
{
    struct Case {
        const char* text;
        const char* line;
    };
    // The faults in order: an open string, a missing bracket, half a hex byte, a continuation with
    // nothing after it, nine dword digits, a value before any key, a key of another hive, an
    // unescaped backslash, no header and an empty file. The unfinished continuation is reported at
    // the line where its value is.
    const Case cases[] = {
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"a\"=\"cut", "line 3"},
        {"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\r\n", "line 3"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"a\"=hex:01,0\r\n", "line 3"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"a\"=hex:01,\\\r\n", "line 3"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"a\"=dword:123456789\r\n", "line 3"},
        {"Windows Registry Editor Version 5.00\r\n\"a\"=\"b\"\r\n", "line 2"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Software]\r\n", "line 2"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"p\"=\"C:\\dir\"\r\n", "line 3"},
        {"[HKEY_LOCAL_MACHINE\\Software]\r\n", "line 1"},
        {"", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A registry for each row, because the reports are counted and the next row needs a hive
        // that has not been read.
        TemporaryRegistry registry;
        registry.WriteFile(registry.MachineHive(), c.text);

        RegistryKey key;
        EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software", KEY_READ, key), ERROR_FILE_NOT_FOUND);
        // The second attempt fails like the first but must not add a second report.
        EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software", KEY_READ, key), ERROR_FILE_NOT_FOUND);
        // The root itself still opens for writing, so the refusal has to come from creating the
        // key.
        ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "", kReadWrite, key), ERROR_SUCCESS);
        RegistryKey created;
        EXPECT_EQ(key.CreateSubKey("Software", kReadWrite, created), ERROR_BADDB);

        // Had the creation gone through, the rewrite would have replaced the text that the
        // operator still needs to repair.
        EXPECT_EQ(TemporaryRegistry::ReadFile(registry.MachineHive()), c.text);
        // Four calls have met the broken file by now, and still there is one report.
        ASSERT_EQ(registry.Reports().size(), 1u);
        EXPECT_NE(registry.Reports()[0].find(registry.MachineHive()), std::string::npos);
        EXPECT_NE(registry.Reports()[0].find(c.line), std::string::npos) << registry.Reports()[0];
    }
}

TEST(RegistryErrorLogTest, DefaultReporterAppendsToTheProgramFoldersErrorLog)
{
    TemporaryRegistry registry;
    // Null selects the default reporter, and the call returns the one set before. It is kept so
    // that it can be put back at the end of the test.
    RegistryErrorReporter test = SetRegistryErrorReporter(nullptr);
    registry.WriteFile(registry.MachineHive(), "broken");
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software", KEY_READ, key), ERROR_FILE_NOT_FOUND);
    std::string log = TemporaryRegistry::ReadFile(registry.Folder() + "/ErrorLog.txt");
    EXPECT_NE(log.find("HKEY_LOCAL_MACHINE.reg is broken at line 1"), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("\r\n"));
    SetRegistryErrorReporter(test);
}

// Runs body in a child process and answers its exit status.
template <typename Body>
int InChildProcess(Body body)
{
    // The child starts with a copy of the parent's memory, so body can use what the test has set
    // up. Its result becomes the exit status.
    pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // -1 marks a child that did not exit normally; it cannot be confused with an exit status,
    // which lies between 0 and 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RegistryTest, AnotherProcessSeesWhatOneWrote)
{
    RegistryKey key = CreateKey(HKEY_LOCAL_MACHINE, "Software\\Shared");
    const std::uint8_t one[] = {1, 0, 0, 0};
    ASSERT_EQ(key.SetValue("First", REG_DWORD, one), ERROR_SUCCESS);

    // Each step has its own number, so the status tells which one failed: 1 for opening, 2 for
    // reading, 3 for writing.
    int status = InChildProcess([] {
        RegistryKey child;
        if (RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Shared", kReadWrite, child) != ERROR_SUCCESS) return 1;
        RegistryValue value;
        if (child.QueryValue("First", value) != ERROR_SUCCESS) return 2;
        const std::uint8_t two[] = {2, 0, 0, 0};
        return child.SetValue("Second", REG_DWORD, two) == ERROR_SUCCESS ? 0 : 3;
    });
    ASSERT_EQ(status, 0);

    RegistryValue value;
    // The handle was opened before the child wrote, so the parent must notice that the file has
    // changed since it last read it.
    ASSERT_EQ(key.QueryValue("Second", value), ERROR_SUCCESS);
    EXPECT_EQ(value.data[0], 2);
    // The child's write must have kept the parent's earlier value.
    EXPECT_EQ(key.QueryValue("First", value), ERROR_SUCCESS);
}

TEST_F(RegistryTest, WritersInSeveralProcessesLoseNothing)
{
    // Created before the fork, so that each child finds the key and none has to create it.
    CreateKey(HKEY_LOCAL_MACHINE, "Software\\Shared");
    constexpr int kProcesses = 4;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t child = ::fork();
        if (child == 0) {
            RegistryKey key;
            // The child opens its own handle and leaves with 1 if that fails; a failed write ends
            // it with 2.
            if (RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Shared", kReadWrite, key) != ERROR_SUCCESS) ::_exit(1);
            for (int i = 0; i < kValues; ++i) {
                // Process and index make the name unique, for example P2V7, so no write replaces
                // another one.
                std::string name = "P" + std::to_string(p) + "V" + std::to_string(i);
                const std::uint8_t number[] = {static_cast<std::uint8_t>(i), 0, 0, 0};
                if (key.SetValue(name, REG_DWORD, number) != ERROR_SUCCESS) ::_exit(2);
            }
            ::_exit(0);
        }
        // The children are only collected here; waiting for each one inside this loop would make
        // them run one after the other.
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Shared", KEY_READ, key), ERROR_SUCCESS);
    // 4 processes with 25 values each make 100. A process that rewrote the hive from an outdated
    // state would drop values of the others and lower the number.
    EXPECT_EQ(ValueNames(key).size(), static_cast<std::size_t>(kProcesses * kValues));
}

}  // namespace
