// Tests of the SOAP accounts and the translation cache over the database: without a database, over fake
// records, and against the test database (account cache, quota, ticket check, cache calls); and of the
// option switch around a translation.
#include "DatabaseFixture.h"

#include "foundation/CodePageConversion.h"
#include "foundation/UiLanguage.h"
#include "server/ClientTickets.h"
#include "server/DatabaseTranslationCache.h"
#include "server/ScopedOptionOverride.h"
#include "server/SoapAccounts.h"
#include "text/TranslationRequest.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace server::testing {
namespace {

using testing_support::TestDatabase;
using testing_support::TestDatabaseConnectString;
using testing_support::UniqueTestName;

// Tests the account checks and the translation cache in three settings: no usable database, fake
// records in place of the database, and the live test database. The fixture installs the SOAP
// account hooks before each test and removes them afterwards, because they are shared by the whole
// process. Tests mostly go through Allowance for the check made per request and TicketAccepted for
// the check made per ticket. The live tests also write and read rows over an observer connection
// of their own, apart from the connection of the code under test.
class SoapAccountsTest : public DatabaseFixture {
protected:
    SoapAccountsTest() { InstallSoapAccounts(); }
    ~SoapAccountsTest() override
    {
        ClearSoapAccountCache();
        SetAccountRecords(nullptr);
        SetSoapAccountCheck(nullptr);
    }
    static void Unreachable()
    {
        // Port 1 on the local machine is used so that the database is switched on in the settings
        // but the connection fails.
        UseDatabase("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=none;Uid=none;Pwd=x;");
    }
    static text::TranslationRequest Request(std::u16string source, std::u16string target, int account)
    {
        text::TranslationRequest request;
        request.sourceLang = std::move(source);
        request.targetLang = std::move(target);
        request.documentFormat = "text";
        request.accountId = account;
        return request;
    }
    // The refusal of the per-request check, or "allowed".
    static std::string Allowance(const text::TranslationRequest& request, std::int32_t length)
    {
        // Filled in by the check when it refuses; the cases compare it as UTF-8 text.
        std::u16string message;
        if (CheckAccountAllowance(request, false, length, false, message)) {
            return "allowed";
        }
        return foundation::WideToBytes(message, foundation::kCodePageUtf8, false);
    }
    static bool TicketAccepted(std::u16string ticket)
    {
        ClientInfo client = TestClient(std::move(ticket));
        return CheckServiceTicket(client);
    }
};

// ---- Without a database ----

TEST_F(SoapAccountsTest, WithoutADatabaseAccountsAreUnrestrictedAndNothingIsCached)
{
    SetDword("AuthenticationRequired", 1);
    DatabaseTranslationCache cache;
    // The second round needs the settings made in its branch, so the round with the database off
    // has to come first.
    for (bool useDatabase : {false, true}) {
        SCOPED_TRACE(useDatabase ? "unreachable database" : "UseDB off");
        if (useDatabase) {
            Unreachable();
            SetDword("SupportTranslationCaching", 1);
        }
        // A lookup that finds no database gives the default record, with a maximum size of 0. A
        // record loaded without a size of its own has -1 instead, which tells the two apart.
        const SoapAccountInfo info = GetSoapAccountInfo(17);
        EXPECT_FALSE(info.frozen);
        EXPECT_EQ(info.allowedPairs, u"");
        EXPECT_EQ(info.expiryDate, "");
        EXPECT_EQ(info.maximumRequestSize, 0);
        EXPECT_TRUE(TicketAccepted(u"s:Client0017"));
        EXPECT_EQ(Allowance(Request(u"en", u"fr", 17), 100), "allowed");

        // The request's own wish needs no database; the cache calls then find none.
        text::TranslationRequest request = Request(u"en", u"fr", 17);
        request.SetOption(u"ShouldCache", u"1", true);
        // The answer follows the settings and the request's option, not the state of the
        // connection. It is therefore true in the second round, although the calls below find
        // nothing to read or write.
        EXPECT_EQ(cache.ShouldCache(request, 10), useDatabase);
        EXPECT_EQ(cache.CheckCacheStatus(request, "key"), kCacheNone);
        EXPECT_EQ(cache.GetFromTranslationCache("key", 17), "");
        cache.AddToTranslationCache("key", 17, "answer");
    }
    // All the calls of both rounds together count one failed connect.
    EXPECT_EQ(GetDBConnectFailureCount(), 1);
}

// ---- Over fake records ----

class FakeRecords : public AccountRecords {
public:
    // Answers the same record for every account and notes the number asked for, so that a test can
    // check which account was looked up. The start value -1 means that nobody has asked yet.
    SoapAccountInfo GetSoapAccountInfo(std::int32_t account) override
    {
        asked = account;
        return info;
    }
    SoapAccountInfo info;
    std::int32_t asked = -1;
};

TEST_F(SoapAccountsTest, TicketCheckRefusesFrozenAndExpiredAccountsInTheUiLanguage)
{
    auto records = std::make_shared<FakeRecords>();
    SetAccountRecords(records);
    struct Case {
        bool frozen;
        std::string expiry;
        int language;
        bool accepted;
        std::string message;
    };
    // An empty expiry date means no expiry, while a date that cannot be read counts as expired.
    // The German literal is split after its escape because the letters "be" that follow are hex
    // digits and would be read as part of it.
    const Case cases[] = {
        {false, "", foundation::kUiEnglish, true, ""},
        {false, "12/31/2999", foundation::kUiEnglish, true, ""},
        {true, "12/31/2999", foundation::kUiEnglish, false, "Account has been frozen"},
        {false, "7/4/2012", foundation::kUiEnglish, false, "Account has expired (on 7/4/2012)"},
        {false, "sometime", foundation::kUiEnglish, false, "Account has expired (on sometime)"},
        // The texts are in their language's code page: Windows-1252 and GB2312.
        {true, "", foundation::kUiGerman, false, "Konto vor\xFC" "bergehend stillgelegt"},
        {true, "", foundation::kUiChinese, false, "\xD5\xCB\xBB\xA7\xD2\xD1\xBE\xAD\xB6\xB3\xBD\xE1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry + " " + std::to_string(c.language));
        records->info.frozen = c.frozen;
        records->info.expiryDate = c.expiry;
        // Lives for one pass only, so each case starts from the outer language again.
        foundation::ScopedUiLanguageOverride language(c.language);
        ClientInfo client = TestClient(u"s:Client0042");
        // The number is set by hand, so that the case does not rest on the ticket being parsed.
        client.accountNumber = 42;
        std::string message;
        EXPECT_EQ(CheckSoapAccount(client, message), c.accepted);
        EXPECT_EQ(records->asked, 42);
        EXPECT_EQ(message, c.message);
    }
}

// The conditions are switched on one at a time: the database setting, the caching setting, then
// the wish of the request or of the account. Each refusal is thus caused by the one condition
// still lacking.
TEST_F(SoapAccountsTest, CachingFollowsTheSettingsTheOptionAndTheAccount)
{
    auto records = std::make_shared<FakeRecords>();
    SetAccountRecords(records);
    DatabaseTranslationCache cache;
    text::TranslationRequest plain = Request(u"en", u"fr", 5);
    text::TranslationRequest asked = plain;
    asked.SetOption(u"ShouldCache", u"1", true);
    EXPECT_FALSE(cache.ShouldCache(asked, 10));  // "UseDB" off
    Unreachable();
    EXPECT_FALSE(cache.ShouldCache(asked, 10));  // caching off
    SetDword("SupportTranslationCaching", 1);

    EXPECT_TRUE(cache.ShouldCache(asked, 10));
    EXPECT_TRUE(cache.ShouldCache(asked, kLongestCachedText));
    // The limit is inclusive: a text of exactly kLongestCachedText is cached, one unit more is
    // not.
    EXPECT_FALSE(cache.ShouldCache(asked, kLongestCachedText + 1));
    EXPECT_FALSE(cache.ShouldCache(plain, 10));
    EXPECT_EQ(records->asked, 5);
    // The plain request has no option of its own, so this flag in account 5's record is what turns
    // its answer from false to true.
    records->info.cacheTranslations = true;
    EXPECT_TRUE(cache.ShouldCache(plain, 10));
    text::TranslationRequest noAccount = Request(u"en", u"fr", -1);
    // An account of -1 stands for no account, so the record's flag does not help even though the
    // fake would answer with it. Account 0 is a real one and gets its record.
    EXPECT_FALSE(cache.ShouldCache(noAccount, 10));
    text::TranslationRequest accountZero = Request(u"en", u"fr", 0);
    EXPECT_TRUE(cache.ShouldCache(accountZero, 10));
}

TEST(ScopedOptionOverride, SwitchesTheOptionAndPutsItBackWithTheOptionsTextRewritten)
{
    text::TranslationRequest request;
    request.SetOption(u"Encrypt", u"1", true);
    request.SetOption(u"Other", u"x", true);
    const std::u16string before = request.optionsText;
    {
        // The arguments after the option's name are the value during the scope, the value to put
        // back if the option was absent, and whether to skip the override. Here "1" comes back
        // although the default is "0", because the request had a value of its own.
        ScopedOptionOverride off(request, u"Encrypt", u"0", u"0", false);
        EXPECT_EQ(request.GetOptionOrDefault(u"Encrypt", u""), u"0");
        EXPECT_NE(request.optionsText, before);
        EXPECT_NE(request.optionsText.find(u"Other"), std::u16string::npos);
    }
    EXPECT_EQ(request.GetOptionOrDefault(u"Encrypt", u""), u"1");
    EXPECT_EQ(request.optionsText, before);
    {
        // With the last argument true, neither the constructor nor the destructor may touch the
        // request.
        ScopedOptionOverride skipped(request, u"Encrypt", u"0", u"0", true);
        EXPECT_EQ(request.optionsText, before);
    }
    EXPECT_EQ(request.optionsText, before);

    // An option the request did not have comes back with the default value.
    text::TranslationRequest empty;
    {
        ScopedOptionOverride off(empty, u"Encrypt", u"0", u"1", false);
        EXPECT_EQ(empty.GetOptionOrDefault(u"Encrypt", u""), u"0");
    }
    // The option stays in the request after the scope; had it been removed, the empty fallback
    // would be returned here.
    EXPECT_EQ(empty.GetOptionOrDefault(u"Encrypt", u""), u"1");
}

// ---- With the test database ----

class LiveSoapAccountsTest : public SoapAccountsTest {
protected:
    void SetUp() override
    {
        // Stands before the connection check, which would fail on a machine without a test
        // database.
        WM_REQUIRE_TEST_DATABASE();
        ASSERT_TRUE(observer_.Connected());
        UseDatabase(TestDatabaseConnectString());
        SetDword("AuthenticationRequired", 1);
    }
    // Account numbers of this test process's own, away from those of the other database tests.
    static std::int32_t Account(int offset)
    {
        // Each process id gets a block of 20 numbers, so offsets must stay between 0 and 19. For
        // example, id 1234567 gives 20000000 + 234567 * 20 = 24691340 at offset 0. The highest
        // possible number is 39999999, below the range of the concurrency test.
        return 20'000'000 + static_cast<std::int32_t>(::getpid() % 1'000'000) * 20 + offset;
    }
    void CreateAccount(std::int32_t account, const std::string& columns, const std::string& values)
    {
        // A row left by an earlier run with the same process id would disturb the insert and the
        // counters, so it is removed first.
        observer_.Execute("DELETE FROM soap_accounts WHERE account_number = " + std::to_string(account));
        // Columns and values must be given together and in the same order. With both empty, only
        // the account number is set and the table's defaults apply.
        observer_.Execute("INSERT INTO soap_accounts (account_number" + (columns.empty() ? "" : ", " + columns) +
                          ") VALUES (" + std::to_string(account) + (values.empty() ? "" : ", " + values) + ")");
    }
    std::string Column(std::int32_t account, const std::string& column)
    {
        return observer_.Value("SELECT " + column + " FROM soap_accounts WHERE account_number = " +
                               std::to_string(account));
    }
    static void SetRequestSize(std::int32_t account, std::uint32_t size)
    {
        // The size limit is not a column of the table but a registry value named after the account
        // number.
        foundation::Registry(foundation::HKEY_LOCAL_MACHINE, kAccountRequestSizeKey)
            .SetDword(std::to_string(account), size);
    }

    TestDatabase observer_;
};

TEST_F(LiveSoapAccountsTest, AccountRecordIsLoadedOnceAndKeptUntilTheCachesAreReset)
{
    const std::int32_t account = Account(0);
    CreateAccount(account, "allowed_pairs, excluded_pairs, expiry_date, cache_translations",
                  "'enfr ende', 'enja', '2012-07-04', true");
    SetRequestSize(account, 500);
    SoapAccountInfo info = GetSoapAccountInfo(account);
    EXPECT_EQ(info.allowedPairs, u"enfr ende");
    EXPECT_EQ(info.excludedPairs, u"enja");
    // The stored date 2012-07-04 is given out as month/day/year without leading zeros, the form
    // that the refusal messages show.
    EXPECT_EQ(info.expiryDate, "7/4/2012");
    EXPECT_FALSE(info.frozen);
    EXPECT_TRUE(info.cacheTranslations);
    EXPECT_EQ(info.maximumRequestSize, 500);
    // Without a registry value of its own the size is -1.
    CreateAccount(Account(1), "", "");
    EXPECT_EQ(GetSoapAccountInfo(Account(1)).maximumRequestSize, -1);

    // The row is changed behind the cache's back. The lookup that follows still gives the old
    // value, and only the reset makes the change visible.
    observer_.Execute("UPDATE soap_accounts SET frozen = true WHERE account_number = " + std::to_string(account));
    EXPECT_FALSE(GetSoapAccountInfo(account).frozen);
    ResetDatabaseCaches();
    EXPECT_TRUE(GetSoapAccountInfo(account).frozen);
}

TEST_F(LiveSoapAccountsTest, AFailedLookupIsNotKeptAndIsAskedAgain)
{
    // A negative number does not fit the procedure's integer, so its call fails.
    foundation::OdbcConnection& connection = GetDBConnection(false);
    ASSERT_TRUE(connection.connected);
    EXPECT_EQ(GetSoapAccountInfo(-5).maximumRequestSize, 0);
    // The failed call closes the connection, and the test uses that as its sign that the database
    // was really asked.
    EXPECT_FALSE(connection.connected);
    // Connects again, so that the second lookup has a connection to lose. An answer from the cache
    // would leave it open.
    GetDBConnection(false);
    ASSERT_TRUE(connection.connected);
    EXPECT_FALSE(GetSoapAccountInfo(-5).frozen);
    EXPECT_FALSE(connection.connected);  // asked again, not answered from the cache
}

TEST_F(LiveSoapAccountsTest, PerRequestCheckAppliesTheAccountsRecordAndCountsTheQuota)
{
    const std::int32_t pairs = Account(2);
    const std::int32_t expired = Account(3);
    const std::int32_t used = Account(4);
    const std::int32_t sized = Account(5);
    const std::int32_t unknown = Account(6);
    CreateAccount(pairs, "allowed_pairs, requests_allowed", "'enfr ende', 1000");
    CreateAccount(Account(7), "excluded_pairs, requests_allowed", "'enja', 1000");
    CreateAccount(expired, "expiry_date, requests_allowed", "'2012-07-04', 1000");
    // The quota is already used up. The request is counted before the comparison, so the refusal
    // speaks of 101 used and the row ends at 101.
    CreateAccount(used, "requests_allowed, requests_used", "100, 100");
    CreateAccount(sized, "requests_allowed", "1000");
    // Makes sure that the number has no row; an unknown account is then refused with the same text
    // as a frozen one.
    observer_.Execute("DELETE FROM soap_accounts WHERE account_number = " + std::to_string(unknown));
    SetRequestSize(sized, 50);

    struct Case {
        std::u16string source;
        std::u16string target;
        std::int32_t account;
        std::int32_t length;
        std::string result;
    };
    const Case cases[] = {
        {u"en", u"fr", pairs, 10, "allowed"},
        {u"fr", u"en", pairs, 10, "Requested language pair is not available for this account"},
        {u"en", u"de", Account(7), 10, "allowed"},
        {u"en", u"ja", Account(7), 10, "Requested language pair is not available for this account"},
        {u"en", u"fr", expired, 10, "Account has expired (on 7/4/2012)"},
        {u"en", u"fr", used, 10, "This account has no more available requests (used = 101, allowed = 100)"},
        {u"en", u"fr", sized, 50, "allowed"},
        {u"en", u"fr", sized, 51,
         "Source length of 51 is not allowed by server (maximum source = 50 for requested language pair)"},
        {u"en", u"fr", unknown, 10, "Account has been frozen"},
    };
    for (const Case& c : cases) {
        // Subtracting Account(0) leaves the small offset, which finds the case in the table
        // whatever the process id.
        SCOPED_TRACE(std::to_string(c.account - Account(0)) + " " + std::to_string(c.length));
        EXPECT_EQ(Allowance(Request(c.source, c.target, c.account), c.length), c.result);
    }
    // Every request that reached the quota call was counted, with its length.
    EXPECT_EQ(Column(pairs, "requests_used || '/' || characters_used"), "1/10");
    // Both requests count, 50 + 51 = 101 characters, so the size is checked after the quota call.
    // A refused pair or an expired account ends the check before that call and leaves the counters
    // alone.
    EXPECT_EQ(Column(sized, "requests_used || '/' || characters_used"), "2/101");
    EXPECT_EQ(Column(used, "requests_used"), "101");
    EXPECT_EQ(Column(expired, "requests_used"), "0");
    // Without a database accounts are unrestricted, so a lost connection could pass for an allowed
    // request; this rules that out.
    EXPECT_EQ(GetDBConnectFailureCount(), 0);
}

TEST_F(LiveSoapAccountsTest, TicketCheckRefusesUnknownFrozenAndExpiredAccounts)
{
    // Ticket accounts are read from the ticket's last four digits.
    const std::int32_t base = 1000 + static_cast<std::int32_t>(::getpid() % 2000) * 4;
    auto ticket = [](std::int32_t account) { return u"s:Client" + Wide(std::to_string(account)); };
    CreateAccount(base, "", "");
    CreateAccount(base + 1, "frozen", "true");
    CreateAccount(base + 2, "expiry_date", "'2012-07-04'");
    observer_.Execute("DELETE FROM soap_accounts WHERE account_number = " + std::to_string(base + 3));
    // The account with default columns is accepted, which shows that the refusals below come from
    // the records and not from the form of the ticket.
    EXPECT_TRUE(TicketAccepted(ticket(base)));
    EXPECT_FALSE(TicketAccepted(ticket(base + 1)));
    EXPECT_FALSE(TicketAccepted(ticket(base + 2)));
    // An account the database does not know is refused, unlike one that cannot be looked up
    // because no database answers.
    EXPECT_FALSE(TicketAccepted(ticket(base + 3)));
}

}  // namespace
}  // namespace server::testing
