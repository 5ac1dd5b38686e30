// Routing through real connection threads: answers for each kind of request, languages, handlers and dumps.
#include "server/AddressLists.h"
#include "server/RouteHandlers.h"
#include "server/ServerSettings.h"
#include "server/TicketMasking.h"

#include "Exchange.h"
#include "foundation/RegistryPrefs.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace server {
namespace {

using testing::Exchange;

// Sends whole requests through Exchange and compares the bytes that come back, so status line,
// headers and body are all pinned exactly. Without installed handlers the tests see the server's
// own answers: refusals, error texts and the pair list. RecordingHandlers and ParsingHandlers are
// then installed to capture what the routing passes on, namely the route, the decoded body, the
// flag and the parsed request fields. The installed handlers, the interface language and the
// cached settings outlive a single test, so each test or fixture that changes them has to put them
// back. The last fixture reads the log and dump files written to a temporary folder.
const std::string k404 = "HTTP/1.0 404\r\n\r\n\r\n";
// The envelope body is empty, with no pair in it. The 175 counts its bytes including both line
// feeds, so text and number have to change together.
const std::string kPairs =
    "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: 175\r\n\r\n"
    "<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP:Body ></SOAP:Body>\n</SOAP:Envelope>\n";

TEST(RequestRouting, AnswersWithoutHandlers)
{
    struct Case {
        std::string request;
        std::string answer;
    };
    // The two refused lengths come without any body, so the declared number alone decides.
    // 100000000 is above 67108864, which is 64 * 1024 * 1024, while 4294967296 is 2 to the power
    // of 32 and gets the other text.
    const Case cases[] = {
        // Pages: exact paths with case; other methods are not routed.
        {"GET /Unknown HTTP/1.0\r\n\r\n", k404},
        {"GET /status.htm HTTP/1.0\r\n\r\n", k404},
        {"HEAD /Status.htm HTTP/1.0\r\n\r\n", k404},
        {"PUT /Translation HTTP/1.0\r\n\r\n", k404},
        // Pages that control the process, from a peer that is neither loopback nor listed.
        {"GET /Quit.htm HTTP/1.0\r\n\r\n", k404},
        // Nothing to route: the bare slash, an empty first line, a request line without a blank.
        {"GET / HTTP/1.0\r\n\r\n", "HTTP/1.0 500\r\n\r\n\r\nunknown error processing HTTP request"},
        {"\r\nGET /Status.htm HTTP/1.0\r\n\r\n", "HTTP/1.0 500\r\n\r\n\r\nunknown error processing HTTP request"},
        {"GARBAGE\r\n\r\n", "HTTP/1.0 500\r\n\r\n\r\nunknown error processing HTTP request"},
        // Commands: unknown, wrong case, or without a handler yet.
        {"POST /Nope HTTP/1.0\r\n\r\n", "HTTP/1.0 400\r\n\r\n\r\nINVALID HTTP METHOD"},
        {"POST /translation HTTP/1.0\r\n\r\n", "HTTP/1.0 400\r\n\r\n\r\nINVALID HTTP METHOD"},
        {"POST /Browse HTTP/1.0\r\nContent-Length: 3\r\n\r\n<a>", "HTTP/1.0 400\r\n\r\n\r\nINVALID HTTP METHOD"},
        // The pair list, with its query cut off the path.
        {"POST /GetInstalledLanguagePairs HTTP/1.0\r\nContent-Length: 0\r\n\r\n", kPairs},
        {"POST /GetInstalledLanguagePairs/?NoComposite=1 HTTP/1.0\r\n\r\n", kPairs},
        {"POST /GetInstalledLanguagePairs_NCP HTTP/1.0\r\n\r\n", kPairs},
        // Lengths past the limits are refused with a short text.
        {"POST /Translation HTTP/1.0\r\nContent-Length: 100000000\r\n\r\n",
         "HTTP/1.0 400\r\n\r\n\r\nBad request: the body is larger than 67108864 bytes"},
        {"POST /Translation HTTP/1.0\r\nContent-Length: 4294967296\r\n\r\n",
         "HTTP/1.0 400\r\n\r\n\r\nBad request: the Content-Length does not fit a 32-bit number"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Exchange(c.request), c.answer) << c.request;
    }
}

TEST(RequestRouting, OversizedHeaderBlockIsRefused)
{
    // The 70000 filler characters form a single line, so one overlong line runs into the 65536
    // byte limit just as many short ones do.
    std::string request = "GET /X HTTP/1.0\r\nX-Filler: " + std::string(70000, 'f') + "\r\n\r\n";
    EXPECT_EQ(Exchange(request), "HTTP/1.0 400\r\n\r\n\r\nBad request: the header block is larger than 65536 bytes");
}

TEST(RequestRouting, SilentClientGetsSocketErrorAnswer)
{
    // 10060 is WSAETIMEDOUT, raised after 100 ms without a byte. The client still gets an answer
    // with the number in it instead of a connection that just closes.
    EXPECT_EQ(Exchange("", {.receiveTimeoutMilliseconds = 100, .clientKeepsSending = true}),
              "HTTP/1.0 400\r\n\r\n\r\nSocket error, error = 10060.");
}

TEST(RequestRouting, ErrorAnswersCarryTheBytesOfTheirLanguage)
{
    struct Case {
        int language;
        std::string request;
        std::string answer;
    };
    // The texts go out in the language's own code page, not in UTF-8: the accented E in the
    // Portuguese answer is the single byte C9 of windows-1252, where UTF-8 would need two.
    const Case cases[] = {
        {foundation::kUiPortuguese, "POST /Nope HTTP/1.0\r\n\r\n", "HTTP/1.0 400\r\n\r\n\r\nM\xC9TODO HTTP INV\xC1LIDO"},
        {foundation::kUiPortuguese, "GET / HTTP/1.0\r\n\r\n",
         "HTTP/1.0 500\r\n\r\n\r\nerro desconhecido ao processar solicita\xE7\xE3o HTTP"},
        {foundation::kUiFrench, "GET / HTTP/1.0\r\n\r\n",
         "HTTP/1.0 500\r\n\r\n\r\nErreur inconnue lors du traitement de la requ\xEAte HTTP"},
        {foundation::kUiChinese, "POST /Nope HTTP/1.0\r\n\r\n",
         "HTTP/1.0 400\r\n\r\n\r\n\xCE\xDE\xD0\xA7\xB5\xC4HTTP\xB7\xBD\xB7\xA8"},
        {foundation::kUiChinese, "GET / HTTP/1.0\r\n\r\n",
         "HTTP/1.0 500\r\n\r\n\r\n\xB5\xB1\xB4\xA6\xC0\xED" "HTTP\xC7\xEB\xC7\xF3\xB3\xF6\xCF\xD6\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3"},
    };
    // The language belongs to the whole process, so it is saved here and restored after the loop.
    // The loop uses EXPECT_EQ because a failing ASSERT_EQ would return early and leave the last
    // language set for later tests.
    int previous = foundation::ProcessUiLanguage();
    for (const Case& c : cases) {
        foundation::SetProcessUiLanguage(c.language);
        EXPECT_EQ(Exchange(c.request), c.answer) << c.language << " " << c.request;
    }
    foundation::SetProcessUiLanguage(previous);
}

// Records what reaches the handlers.
class RecordingHandlers : public RouteHandlers {
public:
    // Runs on a connection thread, hence the lock around the lists. The false passed to
    // SendUtf8Reply makes the answer text/html, while the true in HandleTranslation makes it
    // text/xml. Returning true reports the request as handled.
    bool Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument, bool flag) override
    {
        std::lock_guard lock(mutex);
        calls.push_back({route, argument, flag});
        connection.SendUtf8Reply(u"ok", false);
        return true;
    }
    // Shows both ways to answer. In raw mode the returned text is sent as bare UTF-8 without a
    // status line, so U+00E8 arrives as C3 A8. Otherwise the handler sends the complete reply
    // itself and returns an empty text, which adds nothing to it.
    std::optional<std::u16string> HandleTranslation(HTTPConnectionThread& connection, const std::u16string& body,
                                                    bool raw) override
    {
        std::lock_guard lock(mutex);
        calls.push_back({Route::PrivateCommand, body, raw});
        if (raw) {
            return u"tr\u00E8s";
        }
        connection.SendUtf8Reply(u"translated", true);
        return u"";
    }
    void RecordCommandStats(HTTPConnectionThread&, bool handled) override
    {
        std::lock_guard lock(mutex);
        stats.push_back(handled);
    }

    struct Call {
        Route route;
        std::u16string argument;
        bool flag;
        bool operator==(const Call&) const = default;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    std::vector<bool> stats;
};

class WithHandlers : public ::testing::Test {
protected:
    void SetUp() override { InstallRouteHandlers(handlers); }
    // Handlers are installed for the whole process. Without the plain RouteHandlers put back here,
    // tests that expect a refusal for commands without a handler would get "ok" instead.
    void TearDown() override { InstallRouteHandlers(std::make_shared<RouteHandlers>()); }
    std::shared_ptr<RecordingHandlers> handlers = std::make_shared<RecordingHandlers>();
};

TEST_F(WithHandlers, RoutesReachTheirHandlers)
{
    const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Length: 2\r\n\r\nok";
    EXPECT_EQ(Exchange("GET /Status.htm HTTP/1.0\r\n\r\n"), ok);
    EXPECT_EQ(Exchange("GET /?url=x&trg=de HTTP/1.0\r\n\r\n"), ok);
    EXPECT_EQ(Exchange("POST /GetGoogleLanguages?SuppressOverlaps=1 HTTP/1.0\r\nContent-Length: 3\r\n\r\n<b>"), ok);
    EXPECT_EQ(Exchange("POST /GetAlternateWord HTTP/1.0\r\n\r\n<c>"), ok);
    EXPECT_EQ(Exchange("GET /Quit.htm HTTP/1.0\r\n\r\n"), k404);
    // Pages hand over their path with the query, commands their body. "SuppressOverlaps=1" arrives
    // as the flag, and "<c>" arrives although its request declares no length. The refused
    // "Quit.htm" reaches no handler and so is missing from this list.
    EXPECT_EQ(handlers->calls, (std::vector<RecordingHandlers::Call>{
                                   {Route::StatusPage, u"Status.htm", false},
                                   {Route::TranslateWebPage, u"?url=x&trg=de", false},
                                   {Route::GetGoogleLanguages, u"<b>", true},
                                   {Route::GetAlternateWords, u"<c>", false},
                               }));
    // One entry for each of the five requests: the refused page is counted too, as not handled.
    EXPECT_EQ(handlers->stats, (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(WithHandlers, RawTranslationIsSentWithoutHeaders)
{
    EXPECT_EQ(Exchange("POST /Translation?usingProxy=1 HTTP/1.0\r\n\r\n<r/>"), "tr\xC3\xA8s");
    EXPECT_EQ(Exchange("POST /Translation/ HTTP/1.0\r\n\r\n<r/>"),
              "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: 10\r\n\r\ntranslated");
}

TEST_F(WithHandlers, BodyDecoding)
{
    struct Case {
        std::string request;
        std::u16string body;
    };
    // The first case has two more line ends behind the blank line, and they are dropped from the
    // body. The last one gives its length, 32 bytes of headers and 5 of body, because a plain
    // literal would end at the NUL.
    const Case cases[] = {
        // No charset and no detection: UTF-8.
        {"POST /ScanSentences HTTP/1.0\r\n\r\n\r\n\r\n<a>\xC3\xA9</a>", u"<a>\u00E9</a>"},
        // A declared charset decides for the whole body, and the detect flag has no effect.
        {"POST /ScanSentences?detectCodePage=1 HTTP/1.0\r\nContent-Type: text/xml; charset=windows-1252\r\n\r\n"
         "<t:sourceText>\xE9</t:sourceText>",
         u"<t:sourceText>\u00E9</t:sourceText>"},
        // Detection of the source text alone; the rest is UTF-8.
        {"POST /ScanSentences?detectCodePage=1 HTTP/1.0\r\n\r\n<x>\xC3\xA9</x><t:sourceText>plain</t:sourceText>",
         u"<x>\u00E9</x><t:sourceText>plain</t:sourceText>"},
        // Neither the element nor the marker: the empty source text counts as 1252, so does the whole body.
        {"POST /ScanSentences?detectCodePage=1 HTTP/1.0\r\n\r\n<x>\xC3\xA9</x>", u"<x>\u00C3\u00A9</x>"},
        // A body ends at a NUL.
        {std::string("POST /ScanSentences HTTP/1.0\r\n\r\nab\0cd", 37), u"ab"},
    };
    for (const Case& c : cases) {
        handlers->calls.clear();
        Exchange(c.request);
        // An ASSERT, since the next line reads the first element and would run past an empty list
        // if the request had not reached the handler.
        ASSERT_EQ(handlers->calls.size(), 1u) << c.request;
        EXPECT_EQ(handlers->calls[0].argument, c.body) << c.request;
    }
}

// Parses the "Browse" body the way the dictionary handlers do, with the query as argument text.
class ParsingHandlers : public RouteHandlers {
public:
    bool Handle(Route, HTTPConnectionThread& connection, const std::u16string& body, bool) override
    {
        // The query has to be in argumentText before the parse, which takes languages and options
        // from it. The parse uses it up: the last field seen is empty in each case, even in those
        // with a query.
        connection.argumentText = connection.GetQueryText();
        connection.ParseBrowseRequest(body);
        std::lock_guard lock(mutex);
        // Holds the latest request only, as each call replaces it. The "-" default shows an option
        // that was not set, which an empty string could not tell from an option set to nothing.
        seen = {connection.sourceLang, connection.targetLang, connection.uiLanguageCode, connection.GetSourceText(),
                connection.GetOptionOrDefault(u"DetectSourceLanguage", u"-"), connection.GetOptionOrDefault(u"A", u"-"),
                connection.noTickle ? u"no tickle" : u"tickle", connection.argumentText};
        connection.SendUtf8Reply(u"ok", false);
        return true;
    }
    std::mutex mutex;
    std::vector<std::u16string> seen;
};

TEST(RequestRouting, RequestArgumentsFillTheRequestRecord)
{
    auto handlers = std::make_shared<ParsingHandlers>();
    InstallRouteHandlers(handlers);
    const std::string body =
        "<t:sourceLang>en</t:sourceLang><t:targetLang>de</t:targetLang><t:uiLang>fr</t:uiLang>"
        "<t:SearchParams>a &amp; b</t:SearchParams>"
        "<t:Options><t:Option Name=\"TickleSocket\">1</t:Option></t:Options>";
    struct Case {
        std::string query;
        std::vector<std::u16string> seen;
    };
    // The option in the proxy case is escaped twice. The first decoding turns %253C into %3C and
    // exposes an option named "op="; decoding its value turns %3C into "<" and gives an option "A"
    // with the value 7.
    const Case cases[] = {
        {"", {u"en", u"de", u"fr", u"a & b", u"-", u"-", u"tickle", u""}},
        // The query's languages and detection switch win over the body's.
        {"?src=ja&trg=it&ui=es&DetectSourceLanguage=1",
         {u"ja", u"it", u"es", u"a & b", u"1", u"-", u"tickle", u""}},
        // A document of its own in "op=" is read but, without a proxy, the body still fills the record.
        {"?op=<t:sourceLang>nl</t:sourceLang>", {u"en", u"de", u"fr", u"a & b", u"-", u"-", u"tickle", u""}},
        // Behind a proxy only the option list of that document is taken; the body is not read.
        {"?usingProxy=1&op=<t:Options>%3Ct%3AOption%20Name%3D%22op%3D%22%3E%253Ct%253AOption%2520Name%253D%2522A"
         "%2522%253E7%253C%252Ft%253AOption%253E%3C%2Ft%3AOption%3E</t:Options>",
         {u"", u"", u"en", u"a & b", u"-", u"7", u"no tickle", u""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Exchange("POST /Browse" + c.query + " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n" + body),
                  "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Length: 2\r\n\r\nok")
            << c.query;
        // The connection thread writes seen under this same mutex, so the test takes it as well
        // before reading.
        std::lock_guard lock(handlers->mutex);
        EXPECT_EQ(handlers->seen, c.seen) << c.query;
    }
    // No fixture cleans up after this test, so the plain handlers are put back by hand. The checks
    // in the loop are EXPECTs so that a failure still gets here.
    InstallRouteHandlers(std::make_shared<RouteHandlers>());
}

// A temporary program folder and registry; settings written to the server key are read afresh.
class WithProgramFolder : public ::testing::Test {
protected:
    // The members are built before this body runs, so the temporary registry already exists when
    // the cached settings are dropped.
    WithProgramFolder() { ResetSettings(); }
    ~WithProgramFolder() override
    {
        ::unsetenv("WENDLEMARK_HOME");
        ::unsetenv("WENDLEMARK_REGISTRY");
        // Comes after the variables are removed, so nothing read from this folder stays cached for
        // the next test.
        ResetSettings();
    }
    static void ResetSettings()
    {
        ResetServerSettingsForTesting();
        ResetAddressListsForTesting();
    }
    void SetDword(const char* name, std::uint32_t value)
    {
        foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath).SetDword(name, value);
        ResetSettings();
    }
    // Opened in binary mode so that CR LF and UTF-16 bytes come back unchanged. A file that cannot
    // be opened reads as an empty string.
    std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    testing_support::TemporaryRegistry registry;
    // Initialised from registry, so it has to stay declared after it.
    std::filesystem::path folder{registry.Folder()};
};

// Writes the byte order mark FF FE and then each unit with its low byte first: U+00E9 becomes E9
// 00. Surrogates need no special care, being two units in a row.
std::string Utf16(std::u16string_view text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST_F(WithProgramFolder, UnknownCommandLineMasksTheTicket)
{
    SetDword("AlwaysLogRequests", 1);
    Exchange("POST /Nope HTTP/1.0\r\n\r\n<t:TicketValue>c:Jane]SECRET42</t:TicketValue>");
    std::string log = ReadFile(folder / "ErrorLog.txt");
    // rfind with position 0 can match only at the start, so this checks how the line begins
    // without searching the rest.
    EXPECT_EQ(log.rfind("UNKNOWN COMMAND\terror :", 0), 0u) << log;
    // The part of the ticket up to the bracket stays readable and the rest is replaced by a text
    // that starts with "#".
    EXPECT_NE(log.find("\tc:Jane]#"), std::string::npos) << log;
    EXPECT_EQ(log.find("SECRET42"), std::string::npos) << log;
    EXPECT_NE(log.find("\tNope\t"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 3), "\t\r\n");
}

TEST_F(WithProgramFolder, InputFileDumpMasksTheTicket)
{
    SetDword("AlwaysWriteInputToFile", 1);
    Exchange("POST /Translation HTTP/1.0\r\n\r\n<TicketValue>a:Bob]XYZ</TicketValue>");
    std::string dump = ReadFile(folder / "Logs" / "Last Input File.xml");
    // The expected text is built with MaskTicket itself, which alone would also pass if nothing
    // were masked. The check of its result below closes that gap.
    std::u16string expected = u"<TicketValue>" + MaskTicket(u"a:Bob]XYZ") + u"</TicketValue>";
    EXPECT_EQ(dump, Utf16(expected));
    EXPECT_EQ(MaskTicket(u"a:Bob]XYZ").rfind(u"a:Bob]#", 0), 0u);

    // With 2 each request gets a file of its own under "InputFiles". The request sent under the
    // value 1 is not among them, so two posts have to give exactly two files.
    SetDword("AlwaysWriteInputToFile", 2);
    Exchange("POST /Translation HTTP/1.0\r\n\r\n<a/>");
    Exchange("POST /Translation HTTP/1.0\r\n\r\n<b/>");
    int numbered = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "Logs" / "InputFiles")) {
        EXPECT_EQ(entry.path().filename().string().rfind("File", 0), 0u);
        ++numbered;
    }
    EXPECT_EQ(numbered, 2);
}

}  // namespace
}  // namespace server
