// Text logs: every line format, escaping and masking, appends, rotation, dumps and the first-connection set-up.
#include "server/Dumps.h"
#include "server/HTTPConnectionThread.h"
#include "server/LogLines.h"
#include "server/RouteHandlers.h"
#include "server/ServerSetUp.h"
#include "server/ServerSettings.h"
#include "server/TextLogs.h"
#include "server/TicketMasking.h"

#include "Exchange.h"
#include "foundation/RegistryPrefs.h"
#include "platform/Clock.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace server {
namespace {

namespace fs = std::filesystem;
using testing::Exchange;
using testing_support::TemporaryRegistry;
using testing_support::Utf16LeFile;

// 03/05/2024 07:08:09 in UTC.
constexpr std::int64_t kFixedMoment = 1709622489;
// Month first, then a tab between date and time, so the stamp fills two fields of a tab-separated
// line.
const std::string kStamp = "03/05/2024\t07:08:09";

// A temporary program folder and registry, a fixed clock in UTC, and settings read afresh.
class TextLogsTest : public ::testing::Test {
protected:
    // The registry member is already built when this body runs, so its folder can be used for
    // TMPDIR. The reset comes last, so that settings are read from the new registry and not kept
    // from an earlier test.
    TextLogsTest()
    {
        const char* tz = std::getenv("TZ");
        // The text is copied, because the pointer from getenv may no longer hold once setenv
        // changes the same variable.
        savedTz_ = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", "UTC0", 1);
        platform::SetWallClockForTesting([] { return kFixedMoment; });
        ::setenv("TMPDIR", (registry_.Folder() + "/tmp").c_str(), 1);
        Reset();
    }
    // Runs after the test body has returned, when hooks that captured its locals by reference
    // would dangle. They are replaced here, before another test can open a connection.
    ~TextLogsTest() override
    {
        platform::SetWallClockForTesting({});
        if (savedTz_) {
            ::setenv("TZ", savedTz_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::unsetenv("TMPDIR");
        InstallServerSetUpHooks({});
        InstallRouteHandlers(std::make_shared<RouteHandlers>());
        Reset();
    }
    // Drops the settings already read and the mark that the set-up is done, so the next connection
    // counts as the first one again.
    static void Reset()
    {
        ResetServerSettingsForTesting();
        ResetServerSetUpForTesting();
    }
    // The settings are kept once read, so each change to the registry needs the reset after it to
    // take effect within a test.
    void SetDword(const char* name, std::uint32_t value)
    {
        foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath).SetDword(name, value);
        ResetServerSettingsForTesting();
    }
    void LoggingOn() { SetDword("AlwaysLogRequests", 1); }
    std::string File(const std::string& name) const { return TemporaryRegistry::ReadFile(Folder() / name); }
    fs::path Folder() const { return registry_.Folder(); }
    // Answers the file names in "Logs" that begin with the prefix, in no particular order. With
    // the error code passed in, a folder that does not exist gives an empty list and does not
    // throw.
    std::vector<std::string> LogsNamed(const std::string& prefix) const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(Folder() / "Logs", ignored)) {
            std::string name = entry.path().filename().string();
            // Searching backwards from position 0 can match only at the start of the name.
            if (name.rfind(prefix, 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }

    TemporaryRegistry registry_;
    // Empty when TZ was not set at all, so that the destructor can tell "unset it" from "put the
    // old value back".
    std::optional<std::string> savedTz_;
};

// The address is fixed, and the expected lines below repeat it.
ClientInfo Client(std::u16string ticket, std::u16string name)
{
    ClientInfo client;
    client.clientAddress = "10.0.0.5";
    client.ticket = std::move(ticket);
    client.clientName = std::move(name);
    return client;
}

// The table compares whole lines, so field order, tabs, the stamp and the closing line end are all
// pinned. The fixed clock gives the formatted line and the expected text the same stamp.
TEST_F(TextLogsTest, EveryLineFormat)
{
    const ClientInfo client = Client(u"c:Jane]SECRET", u"c:Jane");
    // The first seven characters, "c:Jane]", are written out here and the rest is taken from the
    // masking code. The table therefore checks where the masked ticket stands; the mask itself has
    // its own test.
    const std::string ticket = "c:Jane]" + std::string(EscapeLogField(MaskTicket(u"c:Jane]SECRET")).substr(7));
    // The numbers differ so that swapped fields show: the start line carries only 12, while the
    // request line carries 10 and 12 and then 345 behind the ticket.
    RequestSummary request{u"en", u"de", 10, 12, "text", 345};
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    const Case cases[] = {
        {"start", FormatStartLine(request, client, ""),
         "starting\ten\tde\t12\ttext\t10.0.0.5\t" + ticket + "\t" + kStamp + "\t\n"},
        {"request", FormatRequestLine(request, client),
         "en\tde\t10\t12\ttext\t10.0.0.5\t" + ticket + "\t345\t" + kStamp + "\n"},
        {"request refusal", FormatRequestRefusalLine(request, client, "too long"),
         "REJECTED\ten\tde\t10\t12\ttext\t10.0.0.5\t" + ticket + "\t345\t" + kStamp + "\ttoo long\n"},
        {"ticket refusal", FormatTicketRefusalLine(client), "REJECTED\t10.0.0.5\tc:Jane\t at " + kStamp + "\n"},
        {"browse refusal", FormatBrowseRefusalLine(client), "REJECTED\t10.0.0.5\t" + ticket + "\t\n"},
        {"browse start", FormatBrowseStartLine(u"en", u"fr", client, u"house"),
         "starting browse\ten\tfr\t10.0.0.5\t" + ticket + "\thouse\t" + kStamp + "\n"},
        {"browse", FormatBrowseLine(u"en", u"fr", client, 17),
         "en\tfr\t10.0.0.5\t" + ticket + "\t17\t" + kStamp + "\t\n"},
        {"unknown command", FormatUnknownCommandLine("10.0.0.5", u"c:Jane]SECRET", "Nope"),
         "UNKNOWN COMMAND\t10.0.0.5\t" + ticket + "\tNope\t" + kStamp + "\t\n"},
        {"job", FormatJobLine("html", 4321, u"en", u"ja"), "html, size 4321, lp en,ja, time " + kStamp + "\n"},
        {"page request", FormatPageRequestLine("url=http://example.org/&trg=de"),
         "URL = url=http://example.org/&trg=de\n"},
        {"parsing", std::string(kParsingLine), "    Parsing\n"},
        {"markup", FormatMarkupCountLine(7), "     Modifying Links and finding sentence length for 7 markup\n"},
        {"sentences", FormatSentenceCountLine(3), "     translating 3 senntences\n"},
        {"bad engine", FormatBadEngineLine(u"Sample.Engine.1"),
         "removing bad engine Sample.Engine.1 at " + kStamp + " because of bad translation\n"},
        {"memory", std::string(kMinimizeMemoryLine), "HandleMinimizeMemoryUsageRequest\n"},
        {"db alloc", FormatDatabaseAllocFailedLine(), "failed to alloc sql  at " + kStamp + "\n"},
        {"db connected", FormatDatabaseConnectedLine("DSN=wm;UID=srv;PWD=hunter2"),
         "Successfully connected  to db at " + kStamp + " using  DSN=wm;UID=srv;PWD=********\n"},
        {"db failed", FormatDatabaseConnectFailedLine("[unixODBC] no route", "DSN=wm;Password={a;b}};c}"),
         "failed ([unixODBC] no route) to connect to db at " + kStamp + " using DSN=wm;Password=********\n"},
        {"engine reset", FormatEngineResetLine(), "reset blessed engines at " + kStamp + " for automatic reset\n"},
        {"reboot", FormatRebootBlock(2, {"starting\ta\n", "b"}),
         "REBOOTING at \t" + kStamp + ", connections =  2\nstarting\ta\n\nb\n"},
    };
    // A wrong line does not stop the loop, so one run names every format that differs.
    for (const Case& c : cases) {
        EXPECT_EQ(c.line, c.expected) << c.name;
    }
    // Seven characters kept, the "#" and eight more make 16.
    EXPECT_EQ(ticket.size(), std::string("c:Jane]#12345678").size());
}

// Tab, CR and LF inside a field must come out as a backslash and a letter. Left as they are, they
// would start a new field or a new line, and a request could write log entries of its own.
TEST_F(TextLogsTest, RequestFieldsCannotForgeLines)
{
    ClientInfo client = Client(u"c:Ja\tne]x", u"c:Ja\tne");
    client.clientAddress = "1.2.3.4";
    RequestSummary request{u"e\nn", u"d\re", 1, 1, "te\txt", 0};
    std::string line = FormatStartLine(request, client, "a\r\nb");
    EXPECT_EQ(line.rfind("starting\te\\nn\td\\re\t1\tte\\txt\t1.2.3.4\tc:Ja\\tne]#", 0), 0u) << line;
    // The seven characters are "a", the two escapes of two characters each, "b" and the closing
    // LF.
    EXPECT_EQ(line.substr(line.size() - 7), "a\\r\\nb\n");
    // The escaped command must begin at position 19, directly behind "UNKNOWN COMMAND", a tab, "x"
    // and two tabs. This also shows that an empty ticket still keeps its field.
    EXPECT_EQ(FormatUnknownCommandLine("x", u"", "Path\r\nFAKE\tLINE").find("Path\\r\\nFAKE\\tLINE\t"),
              std::string("UNKNOWN COMMAND\tx\t\t").size());
    EXPECT_NE(FormatBrowseStartLine(u"en", u"de", client, u"a\nb").find("\ta\\nb\t"), std::string::npos);
    // A line has one LF, at its end, whatever its fields hold.
    for (const std::string& formatted :
         {FormatRequestLine(request, client), FormatTicketRefusalLine(client), FormatBrowseRefusalLine(client),
          FormatJobLine("a\nb", 1, u"\n", u"\r"), FormatPageRequestLine("x\ny"), FormatBadEngineLine(u"P\nQ")}) {
        // The first LF found is the last character, so there can be no other before it.
        EXPECT_EQ(formatted.find('\n'), formatted.size() - 1) << formatted;
        EXPECT_EQ(formatted.find('\r'), std::string::npos) << formatted;
    }
}

// A mask keeps the readable start of a ticket, then "#" and eight characters that depend on the
// ticket. In these cases the start runs through "]" where there is one, and otherwise covers at
// most the first two characters.
TEST_F(TextLogsTest, TicketsAndClientNamesAreMasked)
{
    struct Case {
        std::u16string ticket;
        std::u16string kept;
    };
    const Case cases[] = {
        {u"c:Jane]ABCDEF", u"c:Jane]#"},
        {u"s:12340042", u"s:#"},
        {u"A:someone@example.org", u"A:#"},
        {u"x", u"x#"},
    };
    for (const Case& c : cases) {
        std::u16string masked = MaskTicket(c.ticket);
        EXPECT_EQ(masked.rfind(c.kept, 0), 0u);
        // The kept text already includes the "#": "c:Jane]#" has 8 characters, so the masked
        // ticket has 16.
        EXPECT_EQ(masked.size(), c.kept.size() + 8);
        // The same ticket must give the same mask, so that lines about one client can be matched
        // with each other.
        EXPECT_EQ(masked, MaskTicket(c.ticket)) << "stable";
    }
    // An empty ticket gets no "#", so a line without a ticket does not look as if it had one.
    EXPECT_EQ(MaskTicket(u""), u"");
    // Only the part behind "]" differs, so the eight characters must come from that part too.
    EXPECT_NE(MaskTicket(u"c:Jane]A"), MaskTicket(u"c:Jane]B"));
    // A name before "]" stays; a name that is the whole ticket is masked.
    EXPECT_EQ(MaskClientName(u"c:Jane", u"c:Jane]SECRET"), u"c:Jane");
    // Without a "]" the name is the full ticket, so writing it as a name would show the ticket.
    EXPECT_EQ(MaskClientName(u"A:me@example.org", u"A:me@example.org"), MaskTicket(u"A:me@example.org"));
    // Covers an element with a prefix, an empty element that stays as it is, and a last element
    // that is never closed. The last one is masked up to the end of the text, so a document cut
    // short does not show its ticket.
    EXPECT_EQ(MaskTicketsInDocument(u"<a><t:TicketValue>c:J]S</t:TicketValue><TicketValue/><TicketValue>s:1"),
              u"<a><t:TicketValue>" + MaskTicket(u"c:J]S") + u"</t:TicketValue><TicketValue/><TicketValue>" +
                  MaskTicket(u"s:1"));
}

// The error log checks the logging switch itself, while the append to a named log writes even with
// the switch off. Both store each LF as CR LF.
TEST_F(TextLogsTest, AppendsStoreCrLfAndTheErrorLogFollowsTheSwitch)
{
    AppendToErrorLog("off\n");
    EXPECT_FALSE(fs::exists(Folder() / "ErrorLog.txt"));
    // One append may hold several lines; both line ends are converted, not just the last.
    AppendToLogFile(kTranslationLogName, "one\ttwo\nthree\n");
    EXPECT_EQ(File("TranslationLog.txt"), "one\ttwo\r\nthree\r\n");

    LoggingOn();
    AppendToErrorLog("first\n");
    AppendToErrorLog("second\n");
    EXPECT_EQ(File("ErrorLog.txt"), "first\r\nsecond\r\n");
}

// The answer comes in as UTF-8 and is stored as UTF-16LE. The two bytes C3 A9 must become the
// single character U+00E9, not two characters.
TEST_F(TextLogsTest, LastResponseIsTheUtf8AnswerDecoded)
{
    SaveLastResponse("<r>caf\xC3\xA9</r>");
    EXPECT_FALSE(fs::exists(Folder() / "LastResponse.xml"));
    LoggingOn();
    SaveLastResponse("<r>caf\xC3\xA9</r>");
    EXPECT_EQ(File("LastResponse.xml"), Utf16LeFile(u"<r>caf\u00E9</r>"));
}

// A rotated log moves to "Logs" under its own name with a number added, and its content stays as
// it was. Rotating again with no log there must not add a file.
TEST_F(TextLogsTest, RotationMovesOnlyALogThatExists)
{
    registry_.WriteFile((Folder() / "ErrorLog.txt").string(), "old run\r\n");
    RotateErrorLog();
    EXPECT_FALSE(fs::exists(Folder() / "ErrorLog.txt"));
    std::vector<std::string> moved = LogsNamed("ErrorLog");
    // The test stops here if the count is wrong, because moved[0] is read next.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(File("Logs/" + moved[0]), "old run\r\n");
    // The 12 characters taken off are "ErrorLog" and ".txt": "ErrorLog123.txt" has 15 characters,
    // which leaves the three of "123".
    const std::string number = moved[0].substr(8, moved[0].size() - 12);
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << moved[0];
    EXPECT_LT(std::stoi(number), 32768);

    // Nothing to move: the "Logs" folder is there, and no empty numbered file is left.
    RotateErrorLog();
    RotateRequestLogs();
    EXPECT_EQ(LogsNamed("ErrorLog").size(), 1u);
    EXPECT_TRUE(LogsNamed("TranslationLog").empty());
    EXPECT_TRUE(LogsNamed("BrowsingLog").empty());
}

// XML dumps are stored as UTF-16LE, and the HTML and RTF dumps as UTF-8 with a byte order mark.
// Only the ticket is masked; other text, such as the accented letter, passes through.
TEST_F(TextLogsTest, DumpsAreWholeFilesInTheirEncodings)
{
    WriteInputFileDump(u"<TicketValue>c:Jo]K</TicketValue>\u00E9", 1);
    EXPECT_EQ(File("Logs/Last Input File.xml"),
              Utf16LeFile(u"<TicketValue>" + MaskTicket(u"c:Jo]K") + u"</TicketValue>\u00E9"));
    // The shorter text must replace the longer one completely, with nothing of the first dump left
    // behind it.
    WriteInputFileDump(u"<new/>", 3);
    EXPECT_EQ(File("Logs/Last Input File.xml"), Utf16LeFile(u"<new/>"));
    WriteInputFileDump(u"<none/>", 0);
    // None of the values 1, 3 and 0 makes the "InputFiles" folder.
    EXPECT_FALSE(fs::exists(Folder() / "Logs" / "InputFiles"));

    WriteBlockedRequestDump(u"<b/>");
    EXPECT_EQ(File("Logs/Blocked Request.xml"), Utf16LeFile(u"<b/>"));
    WriteRebootLogDump(u"<r/>");
    WriteBadEngineDump(u"<e/>");
    // The clock stands still, so two dumps with the same content also have the same time. They
    // must still get two names, or the second would replace the first and the count below would be
    // 1.
    WriteBadEngineDump(u"<e/>");
    int reboot = 0, badEngine = 0;
    for (const auto& entry : fs::directory_iterator(Folder() / "Logs" / "Problem Requests")) {
        std::string name = entry.path().filename().string();
        // The comparison counts as 1 or 0, so each sum is the number of names with that prefix.
        reboot += name.rfind("Reboot Log", 0) == 0;
        badEngine += name.rfind("Bad Engine Log", 0) == 0;
    }
    EXPECT_EQ(reboot, 1);
    EXPECT_EQ(badEngine, 2);

    WriteCurrentHtmlDump(u"<p>\u00E9</p>");
    EXPECT_EQ(File("CurrentHTML.html"), "\xEF\xBB\xBF<p>\xC3\xA9</p>");
    WriteCurrentRtfDump(u"{\\rtf1}");
    EXPECT_EQ(File("CurrentRTF.rtf"), "\xEF\xBB\xBF{\\rtf1}");

    // A dump that cannot be written is skipped.
    EXPECT_FALSE(WriteDumpFile(ProgramFilePath("\\CurrentHTML.html\\x.xml"), u"x", 1200, true));
}

// The same request is sent twice, with logging off and then on. The first leaves the status text
// empty; the second puts the full start line there, with the ticket masked.
TEST_F(TextLogsTest, StartLineOnlyWhileLoggingIsOn)
{
    // Runs inside a connection's handler, where the request record is filled.
    struct StartLogging : RouteHandlers {
        bool Handle(Route, HTTPConnectionThread& connection, const std::u16string&, bool) override
        {
            // These fields supply the start line, which takes its languages, length and format
            // from the connection and the rest from the client.
            connection.sourceLang = u"en";
            connection.targetLang = u"de";
            connection.lengthToTranslate = 12;
            connection.documentFormat = "text";
            ClientInfo client = Client(u"c:Jane]SECRET", u"c:Jane");
            connection.LogRequestStart(client, "");
            status = connection.GetStatusText();
            connection.SendUtf8Reply(u"ok", false);
            return true;
        }
        // This start value differs from an empty status, so a handler that never ran cannot pass
        // the first check.
        std::string status = "unset";
    };
    auto handlers = std::make_shared<StartLogging>();
    InstallRouteHandlers(handlers);
    Exchange("POST /GetEngineFeatures HTTP/1.0\r\n\r\n");
    EXPECT_EQ(handlers->status, "");
    // Takes effect for the next request, because setting the value also drops the settings read so
    // far.
    LoggingOn();
    Exchange("POST /GetEngineFeatures HTTP/1.0\r\n\r\n");
    const std::string masked = EscapeLogField(MaskTicket(u"c:Jane]SECRET"));
    EXPECT_EQ(handlers->status, "starting\ten\tde\t12\ttext\t10.0.0.5\t" + masked + "\t" + kStamp + "\t\n");
}

// Records the order of the set-up steps.
struct StepRecorder : RouteHandlers {
    void WarmUpServer() override { steps.push_back("catalogue"); }
    std::vector<std::string> steps;
};

// The set-up runs the first hook, then the warm-up, then the second hook. It also moves the three
// logs of the run before and deletes leftover conversion folders under the temporary folder.
TEST_F(TextLogsTest, FirstConnectionSetUpRunsOnce)
{
    LoggingOn();
    auto recorder = std::make_shared<StepRecorder>();
    InstallRouteHandlers(recorder);
    InstallServerSetUpHooks({[&] { recorder->steps.push_back("database"); },
                             [&] { recorder->steps.push_back("sampler"); }});
    for (const char* name : {"ErrorLog.txt", "TranslationLog.txt", "BrowsingLog.txt"}) {
        // Each file holds its own name, so a log moved under the name of another would be noticed.
        registry_.WriteFile((Folder() / name).string(), std::string("before ") + name);
    }
    // The folder has a subfolder with a file in it, so deleting it must work through all levels.
    fs::create_directories(Folder() / "tmp" / "TranslationConversions" / "job");
    registry_.WriteFile((Folder() / "tmp" / "TranslationConversions" / "job" / "a.doc").string(), "x");

    // The path has no handler of its own; arriving as a connection is enough to start the set-up.
    Exchange("GET /Nothing HTTP/1.0\r\n\r\n");
    EXPECT_EQ(recorder->steps, (std::vector<std::string>{"database", "catalogue", "sampler"}));
    for (const char* name : {"ErrorLog", "TranslationLog", "BrowsingLog"}) {
        // Stops the test before the next line would read the first element of an empty list.
        ASSERT_EQ(LogsNamed(name).size(), 1u) << name;
        EXPECT_EQ(File("Logs/" + LogsNamed(name)[0]), std::string("before ") + name + ".txt");
        EXPECT_FALSE(fs::exists(Folder() / (std::string(name) + ".txt")));
    }
    EXPECT_FALSE(fs::exists(Folder() / "tmp" / "TranslationConversions"));

    // The second connection moves nothing and runs no step again.
    registry_.WriteFile((Folder() / "ErrorLog.txt").string(), "this run\r\n");
    Exchange("GET /Nothing HTTP/1.0\r\n\r\n");
    EXPECT_EQ(recorder->steps.size(), 3u);
    EXPECT_EQ(LogsNamed("ErrorLog").size(), 1u);
    // A log written after the set-up belongs to the current run and must stay where it is.
    EXPECT_EQ(File("ErrorLog.txt"), "this run\r\n");
}

// With logging off the error log still moves, but the request log stays and the second hook does
// not run. The input dump follows its own setting and is written all the same.
TEST_F(TextLogsTest, WithLoggingOffOnlyTheErrorLogMovesAndNothingIsLogged)
{
    SetDword("AlwaysWriteInputToFile", 1);
    auto recorder = std::make_shared<StepRecorder>();
    InstallRouteHandlers(recorder);
    // An empty database hook is simply skipped, and the warm-up still runs.
    InstallServerSetUpHooks({nullptr, [&] { recorder->steps.push_back("sampler"); }});
    registry_.WriteFile((Folder() / "ErrorLog.txt").string(), "old");
    registry_.WriteFile((Folder() / "TranslationLog.txt").string(), "old");

    Exchange("POST /Translation HTTP/1.0\r\n\r\n<t:TicketValue>c:Jane]SECRET</t:TicketValue>");
    // An unknown command would give an error-log line if logging were on; the check below that no
    // new error log exists relies on this.
    Exchange("POST /Unknown HTTP/1.0\r\n\r\n<t:TicketValue>c:Jane]SECRET</t:TicketValue>");
    EXPECT_EQ(recorder->steps, (std::vector<std::string>{"catalogue"}));
    EXPECT_EQ(LogsNamed("ErrorLog").size(), 1u);
    EXPECT_TRUE(LogsNamed("TranslationLog").empty());
    EXPECT_EQ(File("TranslationLog.txt"), "old");
    EXPECT_FALSE(fs::exists(Folder() / "ErrorLog.txt"));
    EXPECT_TRUE(fs::exists(Folder() / "Logs" / "Last Input File.xml"));
    EXPECT_FALSE(fs::exists(Folder() / "LastResponse.xml"));
}

// A throwing step reaches the caller of the set-up once. Later callers get past it without an
// exception, and the steps behind the failed one are not made up for.
TEST_F(TextLogsTest, ASetUpStepThatThrowsIsNotRetried)
{
    auto recorder = std::make_shared<StepRecorder>();
    InstallRouteHandlers(recorder);
    int attempts = 0;
    InstallServerSetUpHooks({[&] {
                                 ++attempts;
                                 throw std::runtime_error("no database");
                             },
                             nullptr});
    EXPECT_THROW(HTTPConnectionThread::InitServerOnce(), std::runtime_error);
    // The lock was released and the set-up counts as done: the request goes on, nothing runs again.
    EXPECT_EQ(Exchange("GET /Nothing HTTP/1.0\r\n\r\n"), "HTTP/1.0 404\r\n\r\n\r\n");
    // A direct call, which would throw again if the hook were run a second time.
    HTTPConnectionThread::InitServerOnce();
    EXPECT_EQ(attempts, 1);
    // The database hook comes before the warm-up, so its exception kept the warm-up from being
    // reached.
    EXPECT_TRUE(recorder->steps.empty());
}

}  // namespace
}  // namespace server
