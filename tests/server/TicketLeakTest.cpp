// A client's ticket never reaches a log line, status text or dump in clear. Writers of later parts add a row.
#include "server/Dumps.h"
#include "server/HTTPConnectionThread.h"
#include "server/InvalidTicketText.h"
#include "server/LogLines.h"
#include "server/RequestPreflight.h"
#include "server/RouteHandlers.h"
#include "server/ServerSetUp.h"
#include "server/AddressLists.h"
#include "server/ServerSettings.h"
#include "server/StatusPages.h"
#include "server/TextLogs.h"
#include "server/BrowseReply.h"
#include "server/SocketWriter.h"
#include "server/TranslationRouteHandlers.h"

#include "Exchange.h"
#include "LoopbackPair.h"
#include "server/PageHandlers.h"
#include "foundation/RegistryPrefs.h"
#include "platform/EventLog.h"
#include "platform/ProcessExit.h"
#include "platform/TickCount.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

namespace server {
namespace {

namespace fs = std::filesystem;
using testing::Exchange;
using testing_support::TemporaryRegistry;

// The secret part of the ticket, and the ticket as a request carries it.
const std::u16string kSecret = u"S3CR3T-TOKEN";
// Built from the constant above it, and the body below is built from this one. The three must stay
// in this order, since constants of one file are initialised from top to bottom.
const std::u16string kTicket = u"c:Leaky]" + kSecret;
const std::u16string kBody = u"<t:TicketValue>" + kTicket + u"</t:TicketValue><t:sourceLang>en</t:sourceLang>";

// Cuts each UTF-16 unit down to one char, which keeps the text right only for ASCII, as in the
// constants here.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// The name is the part before "]", which may appear in clear; only the text behind it is secret.
ClientInfo LeakyClient()
{
    ClientInfo client;
    client.clientAddress = "192.0.2.1";
    client.ticket = kTicket;
    client.clientName = u"c:Leaky";
    return client;
}

// Every logging switch on, so that every writer writes.
class TicketLeakTest : public ::testing::Test {
protected:
    // Any writer left switched off would pass the test by writing nothing. TMPDIR points into the
    // folder that is searched, so temporary files are covered too. The reset follows the registry
    // writes, so that the new values are the ones read.
    TicketLeakTest()
    {
        foundation::Registry key(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);
        key.SetDword("AlwaysLogRequests", 1);
        key.SetDword("LogLastRequest", 1);
        key.SetDword("LogLastOutput", 1);
        key.SetDword("AlwaysWriteInputToFile", 2);
        ::setenv("TMPDIR", registry_.Folder().c_str(), 1);
        ResetServerSettingsForTesting();
        ResetServerSetUpForTesting();
    }
    ~TicketLeakTest() override
    {
        ::unsetenv("TMPDIR");
        InstallRouteHandlers(std::make_shared<RouteHandlers>());
        ResetServerSettingsForTesting();
        ResetServerSetUpForTesting();
    }

    // Whether the secret is in any file below the program folder, as narrow or as UTF-16LE text.
    std::vector<std::string> FilesHoldingTheSecret() const
    {
        const std::string narrow = Narrow(kSecret);
        // The first two bytes are the byte order mark. They stand only at the start of a file, so
        // leaving them on would make the secret impossible to find further in.
        const std::string wide = testing_support::Utf16LeFile(kSecret).substr(2);
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(registry_.Folder())) {
            // Files directly in a folder named "registry" are left out, along with anything that
            // is not a regular file.
            if (!entry.is_regular_file() || entry.path().parent_path().filename() == "registry") {
                continue;
            }
            std::string bytes = TemporaryRegistry::ReadFile(entry.path().string());
            if (bytes.find(narrow) != std::string::npos || bytes.find(wide) != std::string::npos) {
                // Collects paths and does not stop at the first, so a failure lists each file that
                // holds the secret.
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    TemporaryRegistry registry_;
};

// The translation handlers, with a web-page request's page request text that carries the ticket under "tkt=".
struct PageRequestHandlers : TranslationRouteHandlers {
    // The ticket arrives in two ways, in the body and in the page request text, so masking the XML
    // element alone would not be enough.
    std::optional<std::u16string> HandleTranslation(HTTPConnectionThread& connection, const std::u16string& body,
                                                    bool) override
    {
        return connection.HandleTranslation(body, true, u"?src=en&trg=sq&tkt=" + kTicket + u"&url=x");
    }
};

// A browse answer, so that the browse line is written.
struct BrowseAnswer : BrowseReplyBuilder {
    // The reply has to go out before the socket is closed, or the client would receive nothing.
    void BuildBrowseReply(HTTPConnectionThread& connection, platform::Socket* socket, const std::u16string&) override
    {
        connection.SendUtf8Reply(u"ok", false);
        CloseClientSocket(socket);
    }
};

// Each row writes what its part writes for a request with the ticket and answers the texts it produced
// that do not go to a file (status texts).
struct Writer {
    const char* name;
    // An empty result means that the writer wrote only to files, which the search of the folder
    // covers.
    std::function<std::vector<std::string>()> write;
};

// Takes "Browse" and does what a handler does with the client record: a start line as status text.
struct StatusHandlers : RouteHandlers {
    // Answers whatever route it is given, and keeps a copy of the status text because the
    // connection does not outlive its request.
    bool Handle(Route, HTTPConnectionThread& connection, const std::u16string&, bool) override
    {
        connection.LogRequestStart(LeakyClient(), "");
        status = connection.GetStatusText();
        connection.SendUtf8Reply(u"ok", false);
        return true;
    }
    std::string status;
};

// A "Browse" connection that keeps the ticket's start line and the request until the test lets it answer.
struct HeldBrowse : RouteHandlers {
    // Only "Browse" is held. Other routes go to the base class, so a second connection can be
    // answered while this one waits.
    bool Handle(Route route, HTTPConnectionThread& connection, const std::u16string& body, bool flag) override
    {
        if (route != Route::Browse) {
            return RouteHandlers::Handle(route, connection, body, flag);
        }
        // The start line and the request text must be stored before "entered" is set, because the
        // test goes on as soon as it sees that flag.
        connection.LogRequestStart(LeakyClient(), "");
        connection.SetRequestText(body);
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        // The wait gives up the mutex, which lets the test set "released". Testing the flag also
        // covers early wake-ups and a release that came before the wait.
        changed.wait(lock, [this] { return released; });
        connection.SendUtf8Reply(u"ok", false);
        return true;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

// Atomic, because connection threads read the tick while the test thread moves it on.
std::atomic<std::uint32_t> leakTick{1000};
std::uint32_t LeakTick() { return leakTick.load(); }

// The status page's reboot block and dump of a dead connection that carried the ticket.
std::vector<std::string> RebootWithADeadConnection()
{
    auto handlers = std::make_shared<HeldBrowse>();
    InstallRouteHandlers(handlers);
    InstallStatusPages();
    platform::SetTickCountForTesting(&LeakTick);
    // The status page goes as far as ending the process, so the exit is replaced by a function
    // that does nothing; otherwise the test run would end here.
    platform::SetExitProcessForTesting([](int) {});
    platform::SetEventSinkForTesting([](std::string_view, std::string_view) {});
    std::string page;
    {
        testing::SocketPair held;
        new HTTPConnectionThread(held.ServerEnd());
        // The connection works with this socket from now on, so the pair's own copy is cleared to
        // keep two owners from closing it.
        held.ServerEnd() = platform::INVALID_SOCKET;
        held.ClientSends("POST /Browse HTTP/1.0\r\n\r\n" + Narrow(kBody));
        {
            std::unique_lock lock(handlers->mutex);
            // Waits until the request is really held. If the tick moved on before that, the
            // connection might start at the later time and not look old.
            handlers->changed.wait(lock, [&] { return handlers->entered; });
        }
        // The tick goes from 1000 to 401000, so the held connection looks 400000 ticks old. The
        // one that asks for the status page starts after the jump and does not.
        leakTick += 400000;
        testing::LoopbackPair asking;
        new HTTPConnectionThread(asking.ServerEnd());
        asking.ServerEnd() = platform::INVALID_SOCKET;
        asking.ClientSends("GET /StatusAndRebootIfBad.htm HTTP/1.0\r\n\r\n");
        asking.ClientDoneSending();
        // Reads until the connection closes, so the page is complete before the held request is
        // let go.
        page = asking.ClientReceivesAll();
        {
            std::lock_guard lock(handlers->mutex);
            // Set under the mutex, so the change cannot fall between the handler's test of the
            // flag and its wait.
            handlers->released = true;
        }
        handlers->changed.notify_all();
        held.ClientDoneSending();
        // Lets the held connection send its answer before the socket pair goes out of scope.
        held.ClientReceivesAll();
    }
    // The connections use the replaced clock, sink and exit function, so all of them must have
    // ended before those are put back.
    testing::AllConnectionsEnded();
    // Shows that the reboot path was taken; on an ordinary status page the search for the secret
    // would prove nothing.
    EXPECT_NE(page.find("Service Failure being invoked!"), std::string::npos) << page;
    EXPECT_EQ(page.find(Narrow(kSecret)), std::string::npos) << page;
    platform::SetEventSinkForTesting({});
    platform::SetExitProcessForTesting({});
    platform::SetTickCountForTesting(nullptr);
    // Takes out the page handlers for these four routes, so that they do not stay installed for
    // later tests.
    for (Route route : {Route::StatusPage, Route::ResetCaches, Route::MinimizeMemoryUsage, Route::Quit}) {
        InstallPageHandler(route, {});
    }
    InstallRouteHandlers(std::make_shared<RouteHandlers>());
    ResetWatchdogForTesting();
    // The page was checked above, and the caller searches the files, so there is no text to hand
    // back.
    return {};
}

// Ends "Browse" as the translation handler ends a request: once translated, once answered by a prepared text.
struct RequestLogHandlers : RouteHandlers {
    // One request ends twice here, so a single exchange exercises both the request log and the
    // refusal line.
    bool Handle(Route, HTTPConnectionThread& connection, const std::u16string&, bool) override
    {
        connection.sourceLang = u"en";
        connection.targetLang = u"de";
        connection.documentFormat = "text";
        connection.LogRequest(LeakyClient(), true, u"");
        connection.LogRequest(LeakyClient(), false, u"<W>refused</W>");
        connection.SendUtf8Reply(u"ok", false);
        return true;
    }
};

// Runs the writers one after another in the same folder. Texts that a writer returns must show the
// masked ticket and not the secret, and after each writer all files written so far are searched.
TEST_F(TicketLeakTest, NoWriterShowsTheTicketInClear)
{
    const ClientInfo client = LeakyClient();
    const RequestSummary request{u"en", u"de", 3, 3, "text", 1};
    const std::string body = Narrow(kBody);
    // The rows capture the locals above by reference and are run in this order, so a row also sees
    // the files and registry values left by those before it.
    const Writer writers[] = {
        {"error-log lines",
         [&] {
             for (const std::string& line :
                  {FormatRequestRefusalLine(request, client, "refused"), FormatTicketRefusalLine(client),
                   FormatBrowseRefusalLine(client), FormatUnknownCommandLine("192.0.2.1", kTicket, "X")}) {
                 AppendToErrorLog(line);
             }
             return std::vector<std::string>{};
         }},
        {"request and browse logs",
         [&] {
             AppendToLogFile(kTranslationLogName, FormatRequestLine(request, client));
             AppendToLogFile(kBrowsingLogName, FormatBrowseLine(u"en", u"de", client, 1));
             // These two lines serve as status texts and reach no file, so they are returned for
             // the check in the loop.
             return std::vector<std::string>{FormatStartLine(request, client, ""),
                                             FormatBrowseStartLine(u"en", u"de", client, u"word")};
         }},
        {"request dumps",
         [&] {
             WriteInputFileDump(kBody, 1);
             // The two values select different ways to store the input, and both must mask the
             // ticket.
             WriteInputFileDump(kBody, 2);
             WriteBlockedRequestDump(kBody);
             WriteRebootLogDump(kBody);
             WriteBadEngineDump(kBody);
             return std::vector<std::string>{};
         }},
        {"unknown command over a connection",
         [&] {
             Exchange("POST /NoSuchCommand HTTP/1.0\r\n\r\n" + body);
             return std::vector<std::string>{};
         }},
        {"translation over a connection (input dump, last request)",
         [&] {
             Exchange("POST /Translation HTTP/1.0\r\n\r\n" + body);
             return std::vector<std::string>{};
         }},
        {"start line as status text",
         [&] {
             auto handlers = std::make_shared<StatusHandlers>();
             InstallRouteHandlers(handlers);
             Exchange("POST /Browse HTTP/1.0\r\n\r\n" + body);
             // Puts the plain handlers back, so that the next row does not run with this row's
             // handler.
             InstallRouteHandlers(std::make_shared<RouteHandlers>());
             return std::vector<std::string>{handlers->status};
         }},
        {"translation handling: start line, page request line, browse lines",
         [&] {
             // The shared body has no target language and no text to translate, so both are added
             // here.
             const std::string translate =
                 body + "<t:targetLang>sq</t:targetLang><t:sourceText>Hi</t:sourceText>";
             InstallRouteHandlers(std::make_shared<PageRequestHandlers>());
             Exchange("POST /Translation HTTP/1.0\r\n\r\n" + translate);
             // The browse request needs the ordinary translation handlers; the class used above is
             // there for its page request text.
             InstallRouteHandlers(std::make_shared<TranslationRouteHandlers>());
             SetBrowseReplyBuilder(std::make_shared<BrowseAnswer>());
             Exchange("POST /Browse HTTP/1.0\r\n\r\n" + body);
             SetBrowseReplyBuilder(nullptr);
             InstallRouteHandlers(std::make_shared<RouteHandlers>());
             // Shows that the page request line was written, without which the row could pass with
             // nothing logged.
             EXPECT_NE(TemporaryRegistry::ReadFile(registry_.Folder() + "/ErrorLog.txt").find("URL = ?src=en"),
                       std::string::npos);
             // The browse line that an earlier row appended is not in this file any more: the
             // first connection's set-up moved that log to "Logs". A match therefore comes from a
             // connection.
             EXPECT_NE(TemporaryRegistry::ReadFile(registry_.Folder() + "/BrowsingLog.txt").find("c:Leaky]#"),
                       std::string::npos);
             return std::vector<std::string>{};
         }},
        {"end of a request (request log and refusal line)",
         [&] {
             InstallRouteHandlers(std::make_shared<RequestLogHandlers>());
             Exchange("POST /Browse HTTP/1.0\r\n\r\n" + body);
             InstallRouteHandlers(std::make_shared<RouteHandlers>());
             return std::vector<std::string>{};
         }},
        {"ticket refusal of a blocked address (line and dump)",
         [&] {
             foundation::Registry key(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);
             // Not taken back at the end of the row, so the row after it runs with this value too.
             key.SetDword("AuthenticationRequired", 1);
             foundation::SubKey blocked(key, "Blocked");
             blocked.SetDword("Blocked", 1);
             blocked.SetString("Blocked0", "192.0.2.1");
             ResetServerSettingsForTesting();
             // The address lists are kept apart from the settings and need their own reset before
             // the new entry counts.
             ResetAddressListsForTesting();
             // The refusal comes as an exception, and the line and the dump must be written before
             // it leaves the function.
             EXPECT_THROW(PreflightClient(kBody, [] { return std::string("192.0.2.1"); }), InvalidTicketException);
             EXPECT_TRUE(fs::exists(fs::path(registry_.Folder()) / "Logs" / "Blocked Request.xml"));
             ResetAddressListsForTesting();
             return std::vector<std::string>{};
         }},
        {"reboot block and dump of a dead connection", RebootWithADeadConnection},
    };
    for (const Writer& writer : writers) {
        for (const std::string& text : writer.write()) {
            // An empty text would pass the search for the secret, so it is refused first.
            EXPECT_FALSE(text.empty()) << writer.name;
            EXPECT_EQ(text.find(Narrow(kSecret)), std::string::npos) << writer.name << ": " << text;
            EXPECT_NE(text.find("c:Leaky]#"), std::string::npos) << writer.name << ": " << text;
        }
        // Compared with an empty list and not just tested for emptiness, so a failure prints the
        // paths. Searching after each writer puts the first failure next to the row that caused
        // it.
        EXPECT_EQ(FilesHoldingTheSecret(), std::vector<std::string>{}) << writer.name;
    }
    // The writers did write, with the client still recognisable.
    EXPECT_NE(TemporaryRegistry::ReadFile(registry_.Folder() + "/ErrorLog.txt").find("c:Leaky]#"), std::string::npos);
    EXPECT_TRUE(fs::exists(fs::path(registry_.Folder()) / "Logs" / "Last Input File.xml"));
    // The reboot row returns no text, so its block is looked for here in the error log.
    EXPECT_NE(TemporaryRegistry::ReadFile(registry_.Folder() + "/ErrorLog.txt").find("REBOOTING at"), std::string::npos);
}

}  // namespace
}  // namespace server
