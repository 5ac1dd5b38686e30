// Tests of the registry preference classes over a temporary hive folder.
#include "foundation/Exceptions.h"
#include "foundation/RegistryPrefs.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace foundation;
using testing_support::TemporaryRegistry;
using testing_support::Utf16LeFile;

namespace {

// Gives each test a temporary registry and a fresh start for the values the preference code keeps
// between calls.
class RegistryPrefsTest : public ::testing::Test {
protected:
    // Members are built before a constructor's body and destroyed after the destructor's, so both
    // resets run while the temporary registry is in place.
    RegistryPrefsTest() { ResetRegistryPrefsForTesting(); }
    ~RegistryPrefsTest() override { ResetRegistryPrefsForTesting(); }

    TemporaryRegistry registry_;
};

// A component goes in front of "Preferences" ("...\Web\Preferences"), while a configuration sub
// key goes behind "Configuration" ("...\Configuration\Hosts"). A package name is one more level
// right after the company.
TEST_F(RegistryPrefsTest, KeyPathsWithAndWithoutPackage)
{
    struct Case {
        const char* package;  // null: no file
        const char* company;
        const char* preferences;
        const char* component;
        const char* configuration;
        const char* configurationSub;
    };
    const Case cases[] = {
        {nullptr, "Quorvanta", "Software\\Quorvanta\\Preferences", "Software\\Quorvanta\\Web\\Preferences",
         "Software\\Quorvanta\\Configuration", "Software\\Quorvanta\\Configuration\\Hosts"},
        {"Pro", "Quorvanta\\Pro", "Software\\Quorvanta\\Pro\\Preferences",
         "Software\\Quorvanta\\Pro\\Web\\Preferences", "Software\\Quorvanta\\Pro\\Configuration",
         "Software\\Quorvanta\\Pro\\Configuration\\Hosts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package ? c.package : "no package file");
        // Drops whatever was kept from the previous case, so that this case's package file
        // decides.
        ResetRegistryPrefsForTesting();
        // Removing a file that does not exist is no error, so the first pass needs no check.
        std::filesystem::remove(registry_.Folder() + "/package.xxx");
        if (c.package) {
            std::string text(c.package);
            // The package name is stored as UTF-16 text. Widening it character by character is
            // enough because the names used here are plain ASCII.
            registry_.WriteFile(registry_.Folder() + "/package.xxx", Utf16LeFile(std::u16string(text.begin(), text.end())));
        }
        EXPECT_EQ(GetCompanyKeyName(), c.company);
        EXPECT_EQ(IsDefaultPackage(), c.package == nullptr);
        EXPECT_EQ(MakePreferencesKeyPath(), c.preferences);
        EXPECT_EQ(Preferences().GetPath(), c.preferences);
        EXPECT_EQ(MakePreferencesKeyPath("Web"), c.component);
        EXPECT_EQ(MakeConfigurationKeyPath(), c.configuration);
        EXPECT_EQ(MakeConfigurationKeyPath("Hosts"), c.configurationSub);
        // The brand configuration key never carries the package.
        EXPECT_EQ(MakeBrandConfigurationKeyPath(""), "Software\\Quorvanta\\Configuration");
        EXPECT_EQ(MakeBrandConfigurationKeyPath("Hosts"), "Software\\Quorvanta\\Configuration\\Hosts");
    }
    // The company name is replaced wherever it occurs in the path, also inside the last component.
    EXPECT_EQ(MakeUserConfigurationPath("Software\\Quorvanta\\Quorvanta X"), "Software\\HGX\\HGX X");
}

TEST_F(RegistryPrefsTest, ServerCacheKeyWord)
{
    struct Case {
        const char* url;
        const char* word;
    };
    const Case cases[] = {
        {"http://localhost:8080/x", "localhost"},
        {"http://127.0.0.1/", "localhost"},
        {"localhost", "localhost"},
        {"server.example:81", "server example:81"},
        {"http://my.host/", "my host "},
        {"https://x", "https:  x"},
        {"http://tr1.quorvanta.com/path", "tr1"},
        {"http://a.quorvanta.net:80", "a"},
        {"back\\slash", "back slash"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeServerCacheKeyWord(c.url), c.word) << c.url;
    }
    // The word is used in the path as it is, trailing blank included.
    EXPECT_EQ(MakeServerCacheKeyPath("Languages", "http://my.host/"), "Software\\HGX\\ServerCache\\my host \\Languages");
}

// Whether the machine hive can be written decides everything here. A limited user has no local
// server, even for localhost, and so the server cache moves from the machine hive to the user's.
TEST_F(RegistryPrefsTest, LimitedUserAndTheServerCacheHive)
{
    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limited" : "may write machine keys");
        // Without a reset, the second pass could still see the answer found in the first.
        ResetRegistryPrefsForTesting();
        platform::SetHiveWritable(HKEY_LOCAL_MACHINE, !limited);
        EXPECT_EQ(IsLimitedUser(), limited);
        EXPECT_EQ(IsLocalServer("http://localhost:80"), !limited);
        EXPECT_FALSE(IsLocalServer("http://remote.example"));
        EXPECT_EQ(ServerCachePrefs("Features", "http://localhost").GetHive(), limited ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE);
        EXPECT_EQ(ServerCachePrefs("Features", "remote.example").GetHive(), HKEY_CURRENT_USER);
    }
    // The probe leaves its value behind.
    platform::SetHiveWritable(HKEY_LOCAL_MACHINE, true);
    // The default of 7 differs from the expected 0, so the 0 must come from a stored value.
    EXPECT_EQ(Registry(HKEY_LOCAL_MACHINE, "Software\\Quorvanta").ReadDword("limitedUser", 7), 0u);
}

TEST_F(RegistryPrefsTest, TypedReadsAndWrites)
{
    Registry key(HKEY_LOCAL_MACHINE, "Software\\Quorvanta\\Test");
    const std::uint8_t blob[] = {1, 2, 3};
    EXPECT_EQ(key.SetString("Text", std::string("value")), 0);
    key.SetString("Literal", "narrow");
    // The largest 32-bit value shows that numbers are kept unsigned and whole.
    EXPECT_EQ(key.SetDword("Number", 0xFFFFFFFFu), 0);
    EXPECT_EQ(key.SetBool("Flag", true), 0);
    EXPECT_EQ(key.SetBinary("Blob", blob), 0);
    // An empty string is a stored value, not a missing one: reading it below gives "" instead of
    // the default "x".
    EXPECT_EQ(key.SetString("Empty", std::string()), 0);

    // Opened with other letter case than the key was written with; key and value names must match
    // regardless of case.
    Registry reader(HKEY_LOCAL_MACHINE, "SOFTWARE\\quorvanta\\test");
    EXPECT_EQ(reader.ReadString("text", "x"), "value");
    EXPECT_EQ(reader.ReadString("Literal", "x"), "narrow");
    EXPECT_EQ(reader.ReadString("Empty", "x"), "");
    EXPECT_EQ(reader.ReadDword("Number", 0), 0xFFFFFFFFu);
    EXPECT_TRUE(reader.ReadBool("Flag", false));
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(reader.GetBinary("Blob", data));
    EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3}));
    // Wrong types read as missing.
    std::string text;
    std::uint32_t number = 0;
    EXPECT_FALSE(reader.GetString("Number", text));
    EXPECT_FALSE(reader.GetDword("Text", number));
    EXPECT_FALSE(reader.GetBinary("Text", data));
    EXPECT_EQ(reader.ReadString("Absent", std::string("default")), "default");

    EXPECT_TRUE(reader.DeleteValue("text"));
    // The first call removed the value stored as "Text", so the second finds nothing and answers
    // false.
    EXPECT_FALSE(reader.DeleteValue("text"));
    EXPECT_EQ(Registry(HKEY_LOCAL_MACHINE, "Software\\Quorvanta\\Test").ReadString("Text", "gone"), "gone");
}

TEST_F(RegistryPrefsTest, ExpandableStringsReadAsMissing)
{
    // Written straight into the hive file. In this format hex(2) marks an expandable string, a
    // type of its own beside the plain string.
    registry_.WriteFile(registry_.MachineHive(),
                        "Windows Registry Editor Version 5.00\r\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Quorvanta]\r\n"
                        "\"Path\"=hex(2):25,00,54,00,00,00\r\n");
    std::string text = "untouched";
    EXPECT_FALSE(Registry(HKEY_LOCAL_MACHINE, "Software\\Quorvanta").GetString("Path", text));
    // A failed read must leave the caller's variable alone, so a default put there beforehand
    // survives.
    EXPECT_EQ(text, "untouched");
}

TEST_F(RegistryPrefsTest, ReadingAMissingKeyCreatesNothingButADeleteCreatesThePath)
{
    Registry key(HKEY_CURRENT_USER, "Software\\HGX\\Nowhere\\Deep");
    std::string text;
    EXPECT_FALSE(key.GetString("x", text));
    EXPECT_TRUE(key.EnumValueNames().empty());
    EXPECT_TRUE(key.EnumSubKeys().empty());
    // None of the reads above may create the key, or even the user's hive file.
    EXPECT_FALSE(std::filesystem::exists(registry_.UserHive()));

    // Deleting opens the key for writing, which creates the whole path although there is no value
    // to delete. The parent then lists "Deep".
    EXPECT_FALSE(key.DeleteValue("x"));
    EXPECT_EQ(Registry(HKEY_CURRENT_USER, "Software\\HGX\\Nowhere").EnumSubKeys(), (std::vector<std::string>{"Deep"}));
}

TEST_F(RegistryPrefsTest, WritePathFailuresThrowWithTheKeyPath)
{
    struct Case {
        RegistryRoot hive;
        const char* path;
        bool readOnlyMachine;
    };
    // Three ways for a write to find no key: an unknown first component, a hive that cannot be
    // written, and a path without a component. The exception carries the path exactly as given, so
    // the last message is empty.
    const Case cases[] = {
        {HKEY_LOCAL_MACHINE, "Nowhere\\Quorvanta", false},  // the first component is never created
        {HKEY_LOCAL_MACHINE, "Software\\Quorvanta", true},
        {HKEY_CURRENT_USER, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Set on each pass, so the read-only state of the second case does not carry over to the
        // third.
        platform::SetHiveWritable(HKEY_LOCAL_MACHINE, !c.readOnlyMachine);
        Registry key(c.hive, c.path);
        try {
            key.SetDword("x", 1);
            ADD_FAILURE() << "no exception";
        } catch (const RegistryKeyMissing& missing) {
            EXPECT_EQ(missing.GetMessage(), c.path);
        }
    }
}

TEST_F(RegistryPrefsTest, BrokenHiveReadsDefaultsAndRefusesWrites)
{
    // The key line lacks its closing bracket, which makes the whole file unreadable as a hive.
    const std::string broken = "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software\r\n";
    registry_.WriteFile(registry_.MachineHive(), broken);
    Registry key(HKEY_LOCAL_MACHINE, kServerKeyPath);
    EXPECT_EQ(key.ReadDword("MaxSourceLength", 250000), 250000u);
    // Writing has to fail here, because saving would replace a file whose contents could not be
    // loaded. The next check compares its text to prove it is unchanged.
    EXPECT_THROW(key.SetDword("MaxSourceLength", 1), RegistryKeyMissing);
    EXPECT_EQ(TemporaryRegistry::ReadFile(registry_.MachineHive()), broken);
    // Both the read and the write met the broken file, yet it is reported once.
    EXPECT_EQ(registry_.Reports().size(), 1u);
}

TEST_F(RegistryPrefsTest, EnumerationsAndPrefixes)
{
    Registry key(HKEY_CURRENT_USER, "Software\\HGX\\Names");
    // Added out of order, so the sorted lists below cannot come from the order of insertion.
    for (const char* name : {"abcdef", "xabc", "ABC", "ab"}) {
        key.SetDword(name, 1);
    }
    // The unnamed value does not appear in the list of names below.
    key.SetString("", std::string("unnamed"));
    SubKey(key, "Child").SetDword("x", 1);
    SubKey(key, "alpha").SetDword("x", 1);

    // The prefix ignores case and must stand at the start: "xabc" has it in the middle and "ab" is
    // too short. Sorting ignores case as well; by character code "ABC" would come before "ab", and
    // "Child" before "alpha".
    EXPECT_EQ(key.EnumValueNamesWithPrefix("Abc"), (std::vector<std::string>{"ABC", "abcdef"}));
    EXPECT_EQ(key.EnumValueNames(), (std::vector<std::string>{"ab", "ABC", "abcdef", "xabc"}));
    EXPECT_EQ(key.EnumSubKeys(), (std::vector<std::string>{"alpha", "Child"}));
    EXPECT_EQ(SubKey(key, "Child").GetPath(), "Software\\HGX\\Names\\Child");
    // A sub key is deleted together with the value it holds, again regardless of case.
    EXPECT_TRUE(key.DeleteSubKey("CHILD"));
    EXPECT_EQ(key.EnumSubKeys(), (std::vector<std::string>{"alpha"}));
}

TEST_F(RegistryPrefsTest, ConfigPrefsReadsTheUserCopyFirst)
{
    // Built from the machine path, which GetPath keeps reporting, while the user's copy lives
    // under the renamed path opened below.
    ConfigPrefs prefs("Software\\Quorvanta\\Configuration");
    EXPECT_EQ(prefs.GetPath(), "Software\\Quorvanta\\Configuration");
    Registry machine(HKEY_LOCAL_MACHINE, "Software\\Quorvanta\\Configuration");
    Registry user(HKEY_CURRENT_USER, "Software\\HGX\\Configuration");
    machine.SetString("Both", std::string("machine"));
    user.SetString("Both", std::string("user"));
    machine.SetString("MachineOnly", std::string("machine"));
    machine.SetDword("Local Installation", 1);

    EXPECT_EQ(prefs.ReadString("Both", ""), "user");
    EXPECT_EQ(prefs.ReadString("MachineOnly", ""), "machine");
    // Finds the number written to the machine key above, since the user's copy has none.
    EXPECT_TRUE(ReadLocalInstallationSetting());
    // The user has names of their own, so the machine's are not listed.
    EXPECT_EQ(prefs.EnumValueNames(), (std::vector<std::string>{"Both"}));

    // Writes go to the user's copy alone; the machine value is not created.
    prefs.SetString("Written", "by prefs");
    EXPECT_EQ(user.ReadString("Written", ""), "by prefs");
    EXPECT_EQ(machine.ReadString("Written", "absent"), "absent");

    // Both copies have to go. If only the user's were deleted, the next read would find the
    // machine's value again.
    EXPECT_TRUE(prefs.DeleteValue("Both"));
    EXPECT_EQ(machine.ReadString("Both", "gone"), "gone");
    EXPECT_EQ(user.ReadString("Both", "gone"), "gone");

    // Without machine rights only the user's copy goes, and that still counts.
    platform::SetHiveWritable(HKEY_LOCAL_MACHINE, false);
    EXPECT_TRUE(prefs.DeleteValue("Written"));
    // There is no user copy to delete and the machine's cannot be removed, so the answer is false
    // and the value stays readable.
    EXPECT_FALSE(prefs.DeleteValue("MachineOnly"));
    EXPECT_EQ(prefs.ReadString("MachineOnly", ""), "machine");
}

// A list is a flag under the plain name plus values numbered from 0: "Hosts", "Hosts0", "Hosts1"
// and so on.
TEST_F(RegistryPrefsTest, NumberedLists)
{
    Registry key(HKEY_LOCAL_MACHINE, "Software\\Quorvanta\\Lists");
    std::vector<std::string> list;

    // Flag off: nothing is read even with numbered values present.
    key.SetString("Hosts0", std::string("a"));
    key.SetBool("Hosts", false);
    EXPECT_FALSE(ReadStringList(key, "Hosts", list));
    EXPECT_TRUE(list.empty());

    // A gap ends the list; the list is appended to.
    key.SetBool("Hosts", true);
    key.SetString("Hosts1", std::string("b"));
    key.SetString("Hosts3", std::string("d"));
    // "kept" stays in front of what is read. "Hosts3" is not reached because "Hosts2" is missing.
    list = {"kept"};
    EXPECT_TRUE(ReadStringList(key, "Hosts", list));
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "a", "b"}));

    // Writing over a longer list stops deleting at the gap.
    key.SetString("Hosts2", std::string("c"));
    key.SetString("Hosts4", std::string("e"));
    key.DeleteValue("Hosts3");
    // Writing fills 0 and 1, then deletes the old 2 and stops at the missing 3, so "Hosts4" stays
    // behind. Readers do not see it, as they stop at 2.
    WriteStringList(key, "Hosts", {"x", "y"});
    EXPECT_EQ(key.EnumValueNamesWithPrefix("Hosts"), (std::vector<std::string>{"Hosts", "Hosts0", "Hosts1", "Hosts4"}));
    // Reading appends, so the result of the earlier read has to go first.
    list.clear();
    EXPECT_TRUE(ReadStringList(key, "Hosts", list));
    EXPECT_EQ(list, (std::vector<std::string>{"x", "y"}));

    // Removes 0 and 1 and ends at the missing 2; the flag and "Hosts4" remain.
    DeleteNumberedValues(key, "Hosts");
    EXPECT_EQ(key.EnumValueNamesWithPrefix("Hosts"), (std::vector<std::string>{"Hosts", "Hosts4"}));
}

TEST_F(RegistryPrefsTest, DictionaryFlagsAreReadOnce)
{
    Registry server(HKEY_LOCAL_MACHINE, kServerKeyPath);
    // This first read finds no value and keeps the answer false, so the write that follows goes
    // unnoticed until the reset.
    EXPECT_FALSE(ReadSupportsUserDictionaries());
    server.SetDword("SupportsUserDictionaries", 1);
    server.SetDword("SupportsTechnicalDictionaries", 1);
    EXPECT_FALSE(ReadSupportsUserDictionaries());
    // The technical flag was not read before the write, so its first read sees the 1. The two
    // answers are kept apart.
    EXPECT_TRUE(ReadSupportsTechnicalDictionaries());
    ResetRegistryPrefsForTesting();
    EXPECT_TRUE(ReadSupportsUserDictionaries());
}

}  // namespace
