// Tests of the translation cache against the test database: its four calls, and translations through the
// sample engine stored once and then answered from the database.
#include "EngineTranslationFixture.h"
#include "SocketPair.h"
#include "server/Database.h"
#include "server/DatabaseTranslationCache.h"
#include "server/EngineTranslation.h"
#include "tests/support/TestDatabase.h"

#include <unistd.h>

namespace server::testing {
namespace {

using testing_support::TestDatabase;
using testing_support::TestDatabaseConnectString;
using testing_support::UniqueTestName;

// Fixture with two ways into the same test database: the server's connection, set up through
// Connect, and observer_, which reads and changes rows behind the server's back. SetUp points the
// server at the database and installs the cache; TearDown takes both back. The tests keep apart
// from each other and from other processes by account number, not by emptying the table.
class LiveTranslationCacheTest : public EngineTranslationTest {
protected:
    void SetUp() override
    {
        WM_REQUIRE_TEST_DATABASE();
        // A failed assertion leaves SetUp and skips the test body, but googletest still runs
        // TearDown, so TearDown has to cope with a cache that was never installed.
        ASSERT_TRUE(observer_.Connected());
        ResetDatabaseForTesting();
        Connect(TestDatabaseConnectString());
        SetDword("SupportTranslationCaching", 1);
        InstallDatabaseTranslationCache();
    }
    void TearDown() override
    {
        // The installed cache outlives the fixture object, so it is removed here; a later test
        // would otherwise translate through it.
        InstallTranslationCache(nullptr);
        ResetDatabaseForTesting();
    }
    // Points the server at a database. It can run more than once in a test:
    // StatusAboveTwoCountsAsStored calls it again with a longer connect string after SetUp has
    // already connected.
    void Connect(const std::string& connectString)
    {
        // Closed first, so that no connection opened with the previous connect string stays in
        // use.
        CloseDBConnection();
        SetDword("UseDB", 1);
        // A failure here leaves only this helper. The caller runs on, with the test already marked
        // as failed.
        ASSERT_TRUE(StoreProtectedSetting("DBConnect", connectString));
        ResetServerSettingsForTesting();
    }
    // An account number of this test process's own.
    static int Account(int offset) { return 40'000'000 + static_cast<int>(::getpid() % 1'000'000) * 4 + offset; }
    // Puts the rows of one account into a single comparable string: "|" after each value and a
    // line break after each row. The order by key makes the result repeatable, and an account
    // without rows gives an empty string.
    std::string Rows(int account, const std::string& columns)
    {
        std::string text;
        for (const auto& row : observer_.Query("SELECT " + columns + " FROM translation_cache WHERE account_number = " +
                                               std::to_string(account) + " ORDER BY cache_key")) {
            for (const std::string& value : row) {
                text += value + "|";
            }
            text += "\n";
        }
        return text;
    }

    TestDatabase observer_;
};

TEST_F(LiveTranslationCacheTest, CallsStoreAndHandOutWholeAnswersPerAccount)
{
    DatabaseTranslationCache cache;
    const std::string key = UniqueTestName("key");
    text::TranslationRequest request;
    // The account is 40,000,000 plus four times the process id (modulo a million) plus the offset.
    // Process 1234 thus owns 40,004,936 to 40,004,939, and a fifth offset would run into the
    // numbers of process 1235.
    request.accountId = Account(0);
    text::TranslationRequest other = request;
    other.accountId = Account(1);

    EXPECT_EQ(cache.CheckCacheStatus(request, key), kCacheStoreAfter);
    EXPECT_EQ(cache.GetFromTranslationCache(key, Account(0)), "");
    // The quotes, the semicolon, the "--" and the two-byte letters would show up any splicing into
    // SQL text or recoding on the way to the database and back.
    const std::string answer = "HTTP/1.0 200 OK\r\n\r\n<Translation>l'\xC3\xA9t\xC3\xA9 \"ici\"; --</Translation>";
    cache.AddToTranslationCache(key, Account(0), answer);
    EXPECT_EQ(cache.CheckCacheStatus(request, key), kCacheStored);
    EXPECT_EQ(cache.GetFromTranslationCache(key, Account(0)), answer);
    // Same key, other account: the entry stored for the first account must not be visible here.
    EXPECT_EQ(cache.CheckCacheStatus(other, key), kCacheStoreAfter);
    EXPECT_EQ(cache.GetFromTranslationCache(key, Account(1)), "");

    // The buffer holds 274999 bytes and the terminator; a longer answer is not handed out.
    const std::string fits(kCachedAnswerBuffer - 1, 'x');
    cache.AddToTranslationCache(key, Account(1), fits);
    EXPECT_EQ(cache.GetFromTranslationCache(key, Account(1)), fits);
    // This reuses the key of the answer that fitted. Had the old row survived, the next line would
    // get those 274999 bytes back instead of an empty string.
    cache.AddToTranslationCache(key, Account(1), fits + "y");
    EXPECT_EQ(cache.GetFromTranslationCache(key, Account(1)), "");
    // An answer that could not come back whole is not stored.
    cache.AddToTranslationCache(key + "z", Account(1), std::string("a\0b", 3));
    // The value is three bytes with a null in the middle. The key is new, so no earlier row can
    // influence the status.
    EXPECT_EQ(cache.CheckCacheStatus(other, key + "z"), kCacheStoreAfter);
    // Refusing an answer is not a database failure: the failure count stays at zero and the
    // connection stays usable.
    EXPECT_EQ(GetDBConnectFailureCount(), 0);
    EXPECT_TRUE(GetDBConnection(false).connected);
}

TEST_F(LiveTranslationCacheTest, TranslationIsStoredOnceAndThenAnsweredFromTheDatabase)
{
    RequestContext request = Prepared(u"en", u"fr", u"Store me. Twice.", {{u"ShouldCache", u"1"}});
    request.accountId = Account(2);
    std::u16string first;
    ASSERT_TRUE(TranslateWithCache(request, nullptr, platform::INVALID_SOCKET, true, request.sourceText, first));
    EXPECT_NE(first.find(u"{Mark:en-fr}Twice."), std::u16string::npos);
    // Built from the same request and text as the translation above, so it must equal the key
    // found in the table.
    const std::string key = MakeCacheKey(request, request.sourceText);
    EXPECT_EQ(Rows(Account(2), "cache_key, hits"), key + "|0|\n");

    // What the database holds is what the next request gets.
    observer_.Execute("UPDATE translation_cache SET translation = 'HTTP/1.0 200 OK\r\n\r\nfrom the cache' "
                      "WHERE account_number = " + std::to_string(Account(2)));
    // The stored text was just replaced by one the engine does not produce, so the second answer
    // can only have come from the database.
    SocketPair pair;
    Socket field = pair.ServerEnd();
    // The socket now belongs to field; clearing the pair's copy keeps the pair from handling the
    // same socket too.
    pair.ServerEnd() = platform::INVALID_SOCKET;
    pair.ClientDoneSending();
    std::u16string second;
    ASSERT_TRUE(TranslateWithCache(request, &field, platform::INVALID_SOCKET, true, request.sourceText, second));
    EXPECT_EQ(second, u"HTTP/1.0 200 OK\r\n\r\nfrom the cache");
    EXPECT_EQ(pair.ClientReceivesAll(), "HTTP/1.0 200 OK\r\n\r\nfrom the cache");
    // Storing left the count at 0; the one answer from the database raised it to 1.
    EXPECT_EQ(Rows(Account(2), "hits"), "1|\n");

    // An anagram of the text is a different entry.
    RequestContext anagram = Prepared(u"en", u"fr", u"Twice. Store me.", {{u"ShouldCache", u"1"}});
    // Both texts have the same 16 characters in another order, so a key made from the length or a
    // plain sum of characters would mix them up.
    anagram.accountId = Account(2);
    std::u16string third;
    ASSERT_TRUE(TranslateWithCache(anagram, nullptr, platform::INVALID_SOCKET, true, anagram.sourceText, third));
    EXPECT_NE(third.find(u"{Mark:en-fr}Twice."), std::u16string::npos);
    EXPECT_EQ(observer_.Value("SELECT count(*) FROM translation_cache WHERE account_number = " +
                              std::to_string(Account(2))),
              "2");
}

TEST_F(LiveTranslationCacheTest, StatusAboveTwoCountsAsStored)
{
    // A schema of this test's own whose status procedure answers 7, found first on the server's connection.
    const std::string schema = "status7_" + std::to_string(::getpid());
    // Removes what an interrupted run with the same process id may have left.
    observer_.Execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    observer_.Execute("CREATE SCHEMA " + schema);
    observer_.Execute("CREATE FUNCTION " + schema +
                      ".CheckCacheStatus_sp(p_key varchar, p_account integer, OUT cache_status integer, "
                      "OUT hits integer) LANGUAGE sql AS $$ SELECT 7, 0 $$");
    // The driver runs the SET statement on connecting, so the unqualified procedure name is looked
    // up in this schema before public. The text is appended directly, so the base connect string
    // must end with its own separator.
    Connect(TestDatabaseConnectString() + "ConnSettings={SET search_path TO " + schema + ", public};");
    DatabaseTranslationCache cache;
    text::TranslationRequest request;
    request.accountId = Account(3);
    EXPECT_EQ(cache.CheckCacheStatus(request, UniqueTestName("key")), kCacheStored);
    // The server's connection has this schema in its search path, so it is closed before the
    // schema is dropped.
    CloseDBConnection();
    observer_.Execute("DROP SCHEMA " + schema + " CASCADE");
}

}  // namespace
}  // namespace server::testing
