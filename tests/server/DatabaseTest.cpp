// The database layer: the text log when there is no database, the retry intervals of an unreachable one,
// the request record and customer ids in a live one, failed calls, "ResetCaches", and the procedures'
// parameter contracts.
#include "DatabaseFixture.h"

#include "server/LogLines.h"
#include "foundation/CodePageConversion.h"
#include "platform/TickCount.h"

#include <atomic>
#include <sstream>

// The PostgreSQL driver keeps a small block of a statement whose execution failed past its freeing; that
// block is the driver's, not the server's, so the leak check of the sanitizer build leaves it out.
extern "C" const char* __lsan_default_suppressions() { return "leak:psqlodbcw.so\n"; }

namespace server::testing {
namespace {

using testing_support::TestDatabase;
using testing_support::TestDatabaseConnectString;
using testing_support::UniqueTestName;

// The tick that FakeTick reports. It is atomic because Finish serves its request on a connection
// thread, which may read the clock while the value belongs to the test's thread.
std::atomic<std::uint32_t> fakeTick{0};
std::uint32_t FakeTick() { return fakeTick.load(); }

// Counts the places where part begins in text. The search moves on by one character after a hit,
// so overlapping hits count too: "aa" is found twice in "aaa". Callers pass a part that is not
// empty.
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(DocumentFormatCode, NamesAndTheirCodes)
{
    // "pdf" and "xml" share code 5, so a stored code cannot be turned back into one name. The
    // literal name "unknown" has its own code 98, while a name outside the table gets 99. The
    // empty string and "TEXT" also get 99, so the match is case-sensitive.
    const std::pair<const char*, int> cases[] = {{"text", 1}, {"html", 2}, {"rtf", 3},     {"doc", 4},  {"pdf", 5},
                                                 {"xml", 5},  {"unknown", 98}, {"docx", 99}, {"", 99}, {"TEXT", 99}};
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(GetDocumentFormatCode(name), code) << name;
    }
}

using DatabaseTest = DatabaseFixture;

TEST_F(DatabaseTest, WithoutTheDatabaseEveryRequestGoesToTheTextLog)
{
    LoggingOn();
    FinishedRequest request;
    request.client = TestClient(u"Jane");
    // The handler in Finish starts its status as "unset", so an empty answer also shows that the
    // handler ran and that LogRequest was reached.
    EXPECT_EQ(Finish(request), "");
    request.documentFormat = "html";
    Finish(request);
    const std::string log = File("TranslationLog.txt");
    // Both numbers are 11 here because "Hello world" has 11 characters and the fixture's
    // lengthToTranslate is 11 as well. The format is left out of the searched text, so the "text"
    // and the "html" request both match.
    EXPECT_EQ(CountOf(log, "en\tfr\t11\t11\t"), 2) << log;
    EXPECT_EQ(CountOf(log, "\r\n"), 2);
    // With "UseDB" unset, asking for the connection is not an attempt: nothing is counted as a
    // failure and nothing is written to the error log.
    EXPECT_FALSE(GetDBConnection(false).connected);
    EXPECT_EQ(GetDBConnectFailureCount(), 0);
    EXPECT_EQ(File("ErrorLog.txt"), "");

    EXPECT_EQ(GetRequestTotals().requestCount, 2u);
    // Two requests of 11 characters each make 22.
    EXPECT_EQ(GetRequestTotals().totalLengthToTranslate, 22);
    const auto pairs = GetPairStatistics();
    // Pairs are keyed by language names and not by document format, so the two requests add up in
    // one entry.
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs.begin()->first, "English to French");
    EXPECT_EQ(pairs.begin()->second.calls, 2);
    EXPECT_EQ(GetClientStatistics().at("Application").calls, 2);
}

TEST_F(DatabaseTest, WithLoggingOffOnlyTheStatisticsCount)
{
    FinishedRequest request;
    request.client = TestClient(u"Jane");
    Finish(request);
    // "AlwaysLogRequests" is left unset in the temporary registry, so no line is written, yet the
    // request still enters the totals.
    EXPECT_EQ(File("TranslationLog.txt"), "");
    EXPECT_EQ(GetRequestTotals().requestCount, 1u);
}

TEST_F(DatabaseTest, APreparedAnswerIsCountedButNotTranslated)
{
    LoggingOn();
    FinishedRequest request;
    request.client = TestClient(u"Jane");
    // An untranslated request raises the request total but must leave the pair and client
    // statistics empty. Its line goes to the error log, with the prepared text at the end, and not
    // to the translation log.
    request.translated = false;
    request.preparedText = u"<W>unsupported pair</W>";
    Finish(request);
    EXPECT_EQ(GetRequestTotals().requestCount, 1u);
    EXPECT_TRUE(GetPairStatistics().empty());
    EXPECT_TRUE(GetClientStatistics().empty());
    const std::string errors = File("ErrorLog.txt");
    // rfind with position 0 can match only at the very start, so this is a prefix test. It relies
    // on the error log being empty before the request, which is why the fixture runs the set-up
    // beforehand.
    EXPECT_EQ(errors.rfind("REJECTED\ten\tfr\t11\t11\ttext\t192.0.2.7\t", 0), 0u) << errors;
    EXPECT_NE(errors.find("\t<W>unsupported pair</W>\r\n"), std::string::npos) << errors;
    EXPECT_EQ(File("TranslationLog.txt"), "");
}

TEST_F(DatabaseTest, AnUnreachableDatabaseIsRetriedAfterGrowingIntervals)
{
    LoggingOn();
    // The driver name is not installed, so each attempt fails in the ODBC driver manager without
    // waiting for a network. The password is there for the masking checks at the end.
    UseDatabase("Driver={No Such Driver};Server=db.invalid;UID=wm;PWD=hunter2;");
    platform::SetTickCountForTesting(FakeTick);
    const std::uint32_t start = 5'000'000;
    // Each row: the tick of a GetDBConnection call and the failure count after it.
    const std::pair<std::uint32_t, int> steps[] = {
        {start, 1},                               // first attempt fails: retry after 1 s
        {start + 1000, 1},        {start + 1001, 2},  // then after 2 s
        {start + 3001, 2},        {start + 3002, 3},  // then after 4 s
        {start + 7002, 3},        {start + 7003, 4},
    };
    for (const auto& [tick, failures] : steps) {
        fakeTick = tick;
        // EXPECT and not ASSERT, so that a failed row does not leave the test before the real
        // clock is restored below.
        EXPECT_FALSE(GetDBConnection(false).connected);
        EXPECT_EQ(GetDBConnectFailureCount(), failures) << "at " << tick - start;
    }
    // Meanwhile requests go to the text log, without a further attempt.
    FinishedRequest request;
    request.client = TestClient(u"Jane");
    Finish(request);
    // The fake clock is global to the process, so it is taken out here before later tests run on
    // it.
    platform::SetTickCountForTesting(nullptr);
    // The tick stood still at +7003 during the request, inside the new waiting interval, so the
    // count stays at 4.
    EXPECT_EQ(GetDBConnectFailureCount(), 4);
    EXPECT_EQ(CountOf(File("TranslationLog.txt"), "en\tfr\t"), 1);

    const std::string errors = File("ErrorLog.txt");
    // One line for each real attempt; the three calls that came too early wrote none.
    EXPECT_EQ(CountOf(errors, "failed ("), 4) << errors;
    EXPECT_NE(errors.find(") to connect to db at "), std::string::npos);
    EXPECT_NE(errors.find("No Such Driver"), std::string::npos) << errors;
    EXPECT_NE(errors.find("PWD=********;"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("hunter2"), std::string::npos) << errors;
}

TEST_F(DatabaseTest, AnEmptyConnectStringMakesNoAttempt)
{
    LoggingOn();
    // "UseDB" is on but "DBConnect" was not stored. That counts as having no database, not as a
    // failure: no retry interval starts, and the request goes to the text log.
    SetDword("UseDB", 1);
    EXPECT_FALSE(GetDBConnection(false).connected);
    FinishedRequest request;
    request.client = TestClient(u"Jane");
    Finish(request);
    EXPECT_EQ(GetDBConnectFailureCount(), 0);
    EXPECT_EQ(File("ErrorLog.txt"), "");
    EXPECT_EQ(CountOf(File("TranslationLog.txt"), "en\tfr\t"), 1);
}

TEST_F(DatabaseTest, TheFirstConnectionOpensTheDatabase)
{
    // The hook the executable installs; the set-up runs it with the first connection.
    LoggingOn();
    UseDatabase("Driver={No Such Driver};");
    ServerSetUpHooks hooks;
    hooks.connectDatabase = [] { GetDBConnection(false); };
    InstallServerSetUpHooks(hooks);
    // The fixture's constructor has already run the set-up once, without this hook. The reset arms
    // it again, so the next exchange counts as the first connection.
    ResetServerSetUpForTesting();
    Exchange("GET /NoSuchPage HTTP/1.0\r\n\r\n");
    // Hooks outlive a test, so an empty set replaces them before the next one starts.
    InstallServerSetUpHooks({});
    EXPECT_EQ(GetDBConnectFailureCount(), 1);
}

// ---- With the test database ----

class LiveDatabaseTest : public DatabaseFixture {
protected:
    // A fatal failure here keeps the test body from running. The server name is set before the
    // first request, because the rows carry it and Records finds them by it, apart from those of
    // other tests and runs.
    void SetUp() override
    {
        WM_REQUIRE_TEST_DATABASE();
        ASSERT_TRUE(observer_.Connected());
        LoggingOn();
        UseDatabase(TestDatabaseConnectString());
        serverName_ = UniqueTestName("server");
        SetString("Server Name", serverName_);
    }
    // The rows this test's server wrote, in order.
    std::vector<std::vector<std::string>> Records(const std::string& columns)
    {
        return observer_.Query("SELECT " + columns + " FROM request_log WHERE server_name = '" + serverName_ +
                               "' ORDER BY request_id");
    }
    // Asks PostgreSQL for the process id of the session behind the server's own connection, not
    // the observer's. Each session has its own backend process, so a changed id shows that the
    // server reconnected. Answers "none" when the call cannot be prepared or executed.
    std::string BackendPid()
    {
        ProcedureCall call{"{call pg_backend_pid ()}"};
        if (!call.Ready() || !call.Execute()) {
            return "none";
        }
        SQLINTEGER pid = 0;
        SQLLEN indicator = 0;
        SQLFetch(call.Statement());
        SQLGetData(call.Statement(), 1, SQL_C_SLONG, &pid, sizeof pid, &indicator);
        return std::to_string(pid);
    }

    TestDatabase observer_;
    std::string serverName_;
};

TEST_F(LiveDatabaseTest, ARequestIsRecordedInTheDatabaseAndNotInTheTextLog)
{
    const std::string name = UniqueTestName("client");
    FinishedRequest request;
    request.client = TestClient(Wide(name));
    // The text has 18 characters while 12 are to be translated. The two differ so that a mix-up of
    // the two length columns would show in the rows.
    request.sourceText = u"Hello world, again";
    request.lengthToTranslate = 12;
    request.logStart = true;
    const std::string status = Finish(request);
    // The start line written by LogRequestStart is still the status text after LogRequest, since
    // the finished request went to the database.
    EXPECT_EQ(status.rfind("starting\ten\tfr\t12\ttext\t192.0.2.7\t", 0), 0u) << status;

    // Formats, among them the two that share a code and one nobody knows.
    for (const char* format : {"pdf", "xml", "docx"}) {
        request.documentFormat = format;
        request.logStart = false;
        Finish(request);
    }
    const auto rows = Records("source_lang, target_lang, format_code, translated_length, length_to_translate, "
                              "client_address, customer_id, elapsed_ms >= 0");
    // Read after the requests, because the first of them creates the customer row. All four rows
    // must carry this one id.
    const std::string customer =
        observer_.Value("SELECT customer_id FROM customers WHERE client_name = '" + name + "'");
    using Row = std::vector<std::string>;
    const Row first{"en", "fr", "1", "18", "12", "192.0.2.7", customer, "1"};
    EXPECT_EQ(rows, (std::vector<Row>{first,
                                      {"en", "fr", "5", "18", "12", "192.0.2.7", customer, "1"},
                                      {"en", "fr", "5", "18", "12", "192.0.2.7", customer, "1"},
                                      {"en", "fr", "99", "18", "12", "192.0.2.7", customer, "1"}}));
    EXPECT_NE(customer, "0");
    EXPECT_EQ(File("TranslationLog.txt"), "");

    const std::string errors = File("ErrorLog.txt");
    // Four requests, one successful connect: the connection stays open between them.
    EXPECT_EQ(CountOf(errors, "Successfully connected  to db at "), 1) << errors;
    // The key is spelled "Pwd" here and "PWD" in the unreachable case; the value has to be masked
    // under both spellings.
    EXPECT_NE(errors.find("Pwd=********;"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("test-db-secret"), std::string::npos) << errors;
    EXPECT_EQ(GetDBConnectFailureCount(), 0);
}

TEST_F(LiveDatabaseTest, CustomerIdsAreFetchedOncePerName)
{
    const std::string name = UniqueTestName("customer");
    // The name ends in a character outside ASCII, so it also checks the conversion on the way to
    // the database.
    const std::u16string accented = Wide(UniqueTestName("Zo")) + u"\u00EB";
    const std::int32_t id = HTTPConnectionThread::AddCustomer(Wide(name));
    EXPECT_GT(id, 0);
    EXPECT_EQ(HTTPConnectionThread::AddCustomer(Wide(name)), id);
    const std::int32_t other = HTTPConnectionThread::AddCustomer(accented);
    EXPECT_GT(other, 0);
    EXPECT_NE(other, id);
    EXPECT_EQ(observer_.Value("SELECT count(*) FROM customers WHERE client_name = '" + name + "'"), "1");
    EXPECT_EQ(observer_.Value("SELECT client_name FROM customers WHERE customer_id = " + std::to_string(other)),
              foundation::WideToAnsi(accented));

    // The cache answers without asking the database again.
    observer_.Execute("DELETE FROM customers WHERE client_name = '" + name + "'");
    // The row is gone by now, so the old id can only have come from the cache.
    EXPECT_EQ(HTTPConnectionThread::AddCustomer(Wide(name)), id);
    // Another process's server gets the same id for a name that exists.
    ResetCustomerIdsForTesting();
    // Uses the accented name because its row still exists. With the cache emptied, the id has to
    // be looked up in the database, and no second customer may be made.
    EXPECT_EQ(HTTPConnectionThread::AddCustomer(accented), other);
}

TEST_F(LiveDatabaseTest, AFailedCallClosesTheConnectionAndTheNextCallReconnects)
{
    // The reference stays valid across the close and the reconnect: the same object is read again
    // below to see its flag change.
    foundation::OdbcConnection& connection = GetDBConnection(false);
    ASSERT_TRUE(connection.connected);
    {
        ProcedureCall call{"{call NoSuchProcedure_sp (?)}"};
        // Preparing succeeds although the procedure does not exist; the error comes with Execute.
        ASSERT_TRUE(call.Ready());
        SQLUINTEGER value = 1;
        call.BindUnsigned(1, value);
        EXPECT_FALSE(call.Execute());
    }
    EXPECT_FALSE(connection.connected);
    FinishedRequest request;
    request.client = TestClient(Wide(UniqueTestName("client")));
    // The request reconnects at once, without a retry interval, because a failed call is not
    // counted as a failed connect.
    Finish(request);
    EXPECT_EQ(Records("format_code").size(), 1u);
    EXPECT_TRUE(connection.connected);
    EXPECT_EQ(GetDBConnectFailureCount(), 0);
    // One line for the first connect and one for the reconnect.
    EXPECT_EQ(CountOf(File("ErrorLog.txt"), "Successfully connected"), 2);
}

TEST_F(LiveDatabaseTest, ResetCachesReconnectsAndKeepsTheCustomerIds)
{
    const std::string name = UniqueTestName("client");
    FinishedRequest request;
    request.client = TestClient(Wide(name));
    Finish(request);
    const std::string before = BackendPid();
    const std::int32_t id = HTTPConnectionThread::AddCustomer(Wide(name));
    // Deleting the row makes the source of the id visible: if the server asked the database again
    // after the reset, a new customer row would appear and the count at the end would not be 0.
    observer_.Execute("DELETE FROM customers WHERE client_name = '" + name + "'");

    ResetDatabaseCaches();
    EXPECT_TRUE(GetDBConnection(false).connected);
    EXPECT_NE(BackendPid(), before);
    // The statements are prepared anew on the fresh connection; the customer id comes from the cache.
    Finish(request);
    EXPECT_EQ(Records("customer_id"), (std::vector<std::vector<std::string>>{{std::to_string(id)}, {std::to_string(id)}}));
    EXPECT_EQ(observer_.Value("SELECT count(*) FROM customers WHERE client_name = '" + name + "'"), "0");
}

TEST_F(LiveDatabaseTest, ResetCachesEmptiesTheInstalledCaches)
{
    int resets = 0;
    InstallDatabaseCacheReset([&resets] { ++resets; });
    ResetDatabaseCaches();
    // The reset covers more than the connection: it also runs the installed callback, once per
    // call.
    EXPECT_EQ(resets, 1);
}

// The account and translation-cache procedures, called with the parameters the server binds for them.
TEST_F(LiveDatabaseTest, AccountProceduresKeepTheirContract)
{
    // Numbers made from the process id keep parallel runs apart. Process 4321 gets 1043210 and
    // process 4322 gets 1043220, so the neighbour account + 1 is free for the unknown account. The
    // largest, 10999990, still fits an int.
    const int account = 1'000'000 + static_cast<int>(::getpid() % 1'000'000) * 10;
    // Rows are not removed at the end, so a process with the same number may have left some. The
    // second number must have no row at all.
    observer_.Execute("DELETE FROM soap_accounts WHERE account_number IN (" + std::to_string(account) + ", " +
                      std::to_string(account + 1) + ")");
    // The account starts with its allowance used up, 100 of 100, for the request call further
    // down.
    observer_.Execute("INSERT INTO soap_accounts (account_number, allowed_pairs, excluded_pairs, expiry_date, "
                      "frozen, cache_translations, requests_allowed, requests_used) VALUES (" +
                      std::to_string(account) + ", 'enfr ende', 'enja', '2012-07-04', false, true, 100, 100)");
    struct Info {
        char allowed[256] = "";
        char excluded[256] = "";
        char expiry[256] = "";
        SQLSCHAR frozen = 0;
        SQLSCHAR cache = 0;
    };
    auto getInfo = [](int number) {
        // Declared before the call, so the bound output buffers outlive the statement that writes
        // to them.
        Info info;
        SQLUINTEGER accountNumber = static_cast<SQLUINTEGER>(number);
        ProcedureCall call{"{call GetSoapAccountInfo_sp (?, ?, ?, ?, ?, ?)}"};
        call.BindUnsigned(1, accountNumber);
        call.BindOutputText(2, SQL_VARCHAR, info.allowed, sizeof info.allowed, 256);
        call.BindOutputText(3, SQL_VARCHAR, info.excluded, sizeof info.excluded, 256);
        call.BindOutputText(4, SQL_VARCHAR, info.expiry, sizeof info.expiry, 256);
        call.BindTinyInt(5, info.frozen, SQL_PARAM_OUTPUT);
        call.BindTinyInt(6, info.cache, SQL_PARAM_OUTPUT);
        EXPECT_TRUE(call.Execute());
        // ODBC guarantees output parameters only once all results have been consumed, so info is
        // complete after this and not after Execute.
        call.MoveThroughResults();
        return info;
    };
    Info known = getInfo(account);
    EXPECT_STREQ(known.allowed, "enfr ende");
    EXPECT_STREQ(known.excluded, "enja");
    // The date comes back as text, month first and without leading zeros.
    EXPECT_STREQ(known.expiry, "7/4/2012");
    EXPECT_EQ(known.frozen, 0);
    EXPECT_EQ(known.cache, 1);
    Info unknown = getInfo(account + 1);
    // An account without a row is not an error: the call succeeds and reports the account as
    // frozen, with an empty expiry date.
    EXPECT_EQ(unknown.frozen, 1);
    EXPECT_STREQ(unknown.expiry, "");

    SQLUINTEGER accountNumber = static_cast<SQLUINTEGER>(account);
    SQLINTEGER length = 40;
    SQLUINTEGER used = 0;
    SQLUINTEGER allowed = 0;
    {
        ProcedureCall call{"{call RequestSoapAccountTranslation_sp (?, ?, ?, ?)}"};
        call.BindUnsigned(1, accountNumber);
        call.BindSigned(2, length);
        call.BindUnsigned(3, used, SQL_PARAM_OUTPUT);
        call.BindUnsigned(4, allowed, SQL_PARAM_OUTPUT);
        EXPECT_TRUE(call.Execute());
        call.MoveThroughResults();
    }
    // The procedure counts the request even past the allowance, 100 + 1 = 101, and still succeeds.
    // That the limit is exceeded shows only in comparing the two figures.
    EXPECT_EQ(used, 101u);
    EXPECT_EQ(allowed, 100u);
    EXPECT_EQ(GetDBConnectFailureCount(), 0);
}

TEST_F(LiveDatabaseTest, TranslationCacheProceduresKeepTheirContract)
{
    const std::string key = UniqueTestName("key");
    SQLUINTEGER account = 7;
    // Answers the first output of the status call: 1 while the key has no stored translation, 2
    // once it has one. The second output is bound because the call has four placeholders, but it
    // is not checked.
    auto status = [&] {
        SQLUINTEGER value = 0;
        SQLUINTEGER second = 0;
        ProcedureCall call{"{call CheckCacheStatus_sp (?, ?, ?, ?)}"};
        call.BindInputText(1, SQL_VARCHAR, key);
        call.BindUnsigned(2, account);
        call.BindUnsigned(3, value, SQL_PARAM_OUTPUT);
        call.BindUnsigned(4, second, SQL_PARAM_OUTPUT);
        EXPECT_TRUE(call.Execute());
        call.MoveThroughResults();
        return value;
    };
    auto cached = [&] {
        std::string text = "<none>";
        ProcedureCall call{"{call GetFromTranslationCache_sp (?, ?)}"};
        call.BindInputText(1, SQL_VARCHAR, key);
        call.BindUnsigned(2, account);
        EXPECT_TRUE(call.Execute());
        std::vector<char> buffer(1000);
        SQLLEN indicator = 0;
        SQLBindCol(call.Statement(), 1, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator);
        if (SQLFetch(call.Statement()) == SQL_SUCCESS) {
            text = buffer.data();
        }
        // A statement with an open cursor cannot be executed again, and this lambda runs twice.
        SQLCloseCursor(call.Statement());
        return text;
    };
    EXPECT_EQ(status(), 1u);
    EXPECT_EQ(cached(), "<none>");
    // Quotes, a semicolon, a comment mark and two-byte UTF-8 letters: all of it must come back
    // byte for byte, which works because the text is bound as a parameter and not written into the
    // SQL.
    const std::string translation = "Bonjour, l'\xC3\xA9t\xC3\xA9 \"ici\"; --";
    {
        ProcedureCall call{"{call AddToTranslationCache_sp (?, ?, ?)}"};
        call.BindInputText(1, SQL_VARCHAR, key);
        call.BindUnsigned(2, account);
        call.BindInputText(3, SQL_LONGVARCHAR, translation);
        EXPECT_TRUE(call.Execute());
        call.MoveThroughResults();
    }
    EXPECT_EQ(status(), 2u);
    EXPECT_EQ(cached(), translation);
    EXPECT_EQ(GetDBConnectFailureCount(), 0);
}

}  // namespace
}  // namespace server::testing
