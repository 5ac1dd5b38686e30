// Tests of the machine's secret protection: round trip, plain values, damaged texts and the key file.
#include "platform/DataProtection.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testing_support::TemporaryRegistry;

namespace {

// Seals secrets and opens them again, with each test working on the key files of its own temporary
// registry. Sealed texts are recognisable as such, while unmarked text passes through unchanged so
// that clear values stay readable. The tests also cover damaged texts, a different key, several
// processes starting without a key, and the separation of machine scope from user scope.
TEST(DataProtectionTest, ProtectedSecretRoundTripsAndHidesTheText)
{
    TemporaryRegistry registry;
    for (std::string secret : {std::string("DSN=wm;UID=wm;PWD=s3cret;"), std::string(), std::string(1000, 'k')}) {
        std::string stored;
        ASSERT_TRUE(ProtectMachineSecret(secret, stored));
        EXPECT_TRUE(IsProtectedSecret(stored));
        // The empty secret is left out because a search for an empty string succeeds at position 0
        // and the check would fail.
        if (!secret.empty()) {
            EXPECT_EQ(stored.find(secret.substr(0, 8)), std::string::npos);
        }
        std::string plain;
        ASSERT_TRUE(UnprotectMachineSecret(stored, plain));
        EXPECT_EQ(plain, secret);
    }
    struct stat info {};
    ASSERT_EQ(::stat((registry.RegistryFolder() + "/machine.key").c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

TEST(DataProtectionTest, PlainSecretIsAcceptedAsItIs)
{
    TemporaryRegistry registry;
    std::string plain;
    ASSERT_TRUE(UnprotectMachineSecret("DSN=wm;PWD=clear", plain));
    EXPECT_EQ(plain, "DSN=wm;PWD=clear");
    EXPECT_FALSE(IsProtectedSecret("DSN=wm;PWD=clear"));
}

TEST(DataProtectionTest, DamagedOrForeignTextIsRefused)
{
    TemporaryRegistry registry;
    std::string stored;
    ASSERT_TRUE(ProtectMachineSecret("the key", stored));
    // The old content makes the later emptiness check meaningful: a refused text must clear the
    // output.
    std::string plain = "left over";

    std::string flipped = stored;
    // Picks B when the character is already A, so the text really changes whatever was there.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(UnprotectMachineSecret(flipped, plain));
    EXPECT_TRUE(plain.empty());
    EXPECT_FALSE(UnprotectMachineSecret(stored.substr(0, stored.size() - 4), plain));
    EXPECT_FALSE(UnprotectMachineSecret(stored.substr(0, 20), plain));

    // Another machine's key cannot read it.
    TemporaryRegistry other;
    // The registry built last decides which key is used, so the text sealed under the first one is
    // now foreign.
    EXPECT_FALSE(UnprotectMachineSecret(stored, plain));
}

TEST(DataProtectionTest, RacingProcessesShareOneKey)
{
    TemporaryRegistry registry;
    std::vector<pid_t> children;
    // No key exists yet in the fresh registry, so the four children may all try to create it at
    // once.
    for (int i = 0; i < 4; ++i) {
        pid_t child = ::fork();
        if (child == 0) {
            std::string stored;
            // Leaving through _exit keeps the child out of the parent's loop and checks, and runs
            // no destructors on its copies of the parent's objects.
            if (!ProtectMachineSecret("secret " + std::to_string(i), stored)) ::_exit(1);
            registry.WriteFile(registry.Folder() + "/child" + std::to_string(i), stored);
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Every child's text opens with the one key that stayed.
    for (int i = 0; i < 4; ++i) {
        std::string plain;
        // A child that had sealed with a key later replaced by another child's would leave a text
        // that fails here.
        EXPECT_TRUE(UnprotectMachineSecret(TemporaryRegistry::ReadFile(registry.Folder() + "/child" + std::to_string(i)), plain));
        EXPECT_EQ(plain, "secret " + std::to_string(i));
    }
}

}  // namespace

namespace {

// Both scopes seal the same words, so a refusal can only come from the scope and not from the
// content.
TEST(DataProtectionTest, UserScopeHasItsOwnKeyAndRefusesTheOtherScopesTexts)
{
    TemporaryRegistry registry;
    std::string forUser;
    std::string forMachine;
    ASSERT_TRUE(ProtectUserSecret("host password", forUser));
    ASSERT_TRUE(ProtectMachineSecret("host password", forMachine));
    EXPECT_TRUE(IsProtectedSecret(forUser));
    EXPECT_EQ(forUser.find("host password"), std::string::npos);

    std::string plain;
    ASSERT_TRUE(UnprotectUserSecret(forUser, plain));
    EXPECT_EQ(plain, "host password");
    // Neither scope hands on a text sealed for the other as if it were the secret.
    plain = "left over";
    EXPECT_FALSE(UnprotectUserSecret(forMachine, plain));
    EXPECT_TRUE(plain.empty());
    EXPECT_FALSE(UnprotectMachineSecret(forUser, plain));
    EXPECT_TRUE(plain.empty());
    // Unmarked text is accepted in this scope too and comes back unchanged.
    ASSERT_TRUE(UnprotectUserSecret("older clear value", plain));
    EXPECT_EQ(plain, "older clear value");

    struct stat info {};
    ASSERT_EQ(::stat((registry.RegistryFolder() + "/user.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
