// Client tickets: the check with every kind against a fixed date, the ticket dates, issuing, the preflight
// with its log line, dump and refusals, and the localised refusal texts.
#include "foundation/RegistryPrefs.h"
#include "foundation/UiLanguage.h"
#include "platform/Clock.h"
#include "platform/CodePages.h"
#include "server/AddressLists.h"
#include "server/ClientTickets.h"
#include "server/InvalidTicketText.h"
#include "server/RequestPreflight.h"
#include "server/RouteHandlers.h"
#include "server/ServerSettings.h"
#include "server/SoapAccountCheck.h"
#include "server/TicketMasking.h"
#include "server/TicketDates.h"
#include "tests/support/TemporaryRegistry.h"

#include "Exchange.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace server {
namespace {

using namespace std::chrono;
using foundation::HKEY_LOCAL_MACHINE;
using foundation::kServerKeyPath;
using foundation::Registry;
using foundation::SubKey;

// Follows client tickets from issuing to the answer a refused client gets. A dated ticket is a
// name, a closing bracket and a scrambled date. CheckServiceTicket judges a ticket and fills in
// the ClientInfo, while PreflightClient takes the ticket out of a request body and throws
// InvalidTicketException on a refusal. The fixture gives the tests a temporary registry and a
// clock fixed on this day. Settings are cached, so a test that changes the registry must reset
// them before the next read.
constexpr year_month_day kToday{year{2024}, month{6}, day{15}};

// Binary mode keeps CR LF and byte order marks as they are. A file that cannot be opened reads as
// empty, so a missing log shows up as a failed comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteList(const char* subKey, const char* name, const std::vector<const char*>& items)
{
    SubKey key(Registry(HKEY_LOCAL_MACHINE, kServerKeyPath), subKey);
    key.SetDword(name, 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        key.SetString(name + std::to_string(i), std::string(items[i]));
    }
}

// A fresh registry with the three lists, "now" fixed at noon UTC on kToday, and the settings re-read.
class ClientTicketsTest : public ::testing::Test {
protected:
    ClientTicketsTest()
    {
        // Drops what an earlier test left cached. The members are already built at this point, so
        // the next read comes from the fresh registry.
        Reset();
        ::setenv("TZ", "UTC0", 1);
        // With the zone set to UTC above, noon here is also noon in the log lines, whatever zone
        // the machine is in.
        platform::SetWallClockForTesting(
            [] { return duration_cast<seconds>((sys_days{kToday} + hours{12}).time_since_epoch()).count(); });
        WriteList("Blocked", "Blocked", {"10.9.9.9"});
        WriteList("Deadbeats", "DeadBeats", {"badguy"});
        WriteList("WebSiteIPs", "WebSiteIP", {"203.0.113.7"});
    }
    // The clock, the zone, the account check and the caches belong to the whole process and would
    // carry over into later tests. This body runs before the members go, so the temporary registry
    // still exists here.
    ~ClientTicketsTest() override
    {
        platform::SetWallClockForTesting({});
        ::unsetenv("TZ");
        SetSoapAccountCheck(nullptr);
        Reset();
    }

    // Settings and address lists are cached apart from each other, so both have to be dropped.
    static void Reset()
    {
        ResetServerSettingsForTesting();
        ResetAddressListsForTesting();
    }

    // Issues a ticket dated the given number of days from kToday, with the keys of the current
    // settings. A ticket made before a change of keys no longer fits afterwards.
    static std::u16string Dated(std::u16string_view name, days offset)
    {
        return IssueTicket(name, year_month_day{sys_days{kToday} + offset}, CurrentTicketDateKey());
    }

    // Sets the switches of the server key and has the settings read again.
    void SetFlags(bool authenticationRequired, bool logLastRequest, bool soapService)
    {
        key_.SetBool("AuthenticationRequired", authenticationRequired);
        key_.SetBool("LogLastRequest", logLastRequest);
        key_.SetBool("SOAPService", soapService);
        ResetServerSettingsForTesting();
    }

    // Declared ahead of key_ because members are built in this order and the key has to open
    // inside the temporary registry.
    testing_support::TemporaryRegistry registry_;
    Registry key_{HKEY_LOCAL_MACHINE, kServerKeyPath};
};

TEST_F(ClientTicketsTest, CheckByKindAddressListsAndDate)
{
    const std::u16string today = Dated(u"c:Acme", days{0});
    std::u16string forged = today;
    // Changes just the last character, the check character. The choice between two letters makes
    // sure that the result differs even if the character was already an x.
    forged.back() = forged.back() == u'x' ? u'y' : u'x';
    const TicketDateKey key = CurrentTicketDateKey();
    // Scrambles date texts directly, so that a ticket can carry a day such as 2024-02-30, which
    // IssueTicket refuses, and reach the date test behind the scrambling.
    const auto withDate = [&key](std::u16string_view name, std::string_view date) {
        const std::string part = ScrambleTicketDate(date, key);
        return std::u16string(name) + u"]" + std::u16string(part.begin(), part.end());
    };
    struct Case {
        const char* what;
        std::u16string ticket;
        std::string address;
        bool accepted;
        std::string kind;
        std::u16string name;  // empty: the whole ticket
        // The value of a record that carries no account number.
        int account = -1;
    };
    // The kind shows how far a check got: a general refusal leaves "?", while a ticket refused
    // later already has its kind. The name loses its date part even if the date is then refused,
    // as with "the day before". An account ticket takes its number from the last four characters,
    // so "s:acme0042" gives 42 and " 123" gives 123. With today at June 15, a ticket of June 14
    // still passes and one of June 13 does not.
    const Case cases[] = {
        // The general refusals come first, whatever the kind.
        {"two characters", u"A:", "10.0.0.1", false, "?", u""},
        {"blocked address", u"A:x@y.z", "10.9.9.9", false, "?", u""},
        {"no address", u"A:x@y.z", "", false, "?", u""},
        {"deadbeat", u"A:badguy@y.z", "10.0.0.1", false, "?", u""},
        {"deadbeat in a dated ticket", Dated(u"c:badguy", days{0}), "10.0.0.1", false, "?", u""},
        // The e-mail form of "A:" and "C:".
        {"e-mail form", u"A:x@y.z", "10.0.0.1", true, "IE Addin", u""},
        {"application e-mail", u"C:me@host.org", "10.0.0.1", true, "Application", u""},
        {"second dot, even last", u"A:x@y.z.", "10.0.0.1", true, "IE Addin", u""},
        {"dot before the at", u"A:x.y@z", "10.0.0.1", false, "IE Addin", u""},
        {"blank", u"A:x @y.z", "10.0.0.1", false, "IE Addin", u""},
        {"second at", u"A:x@y@z.a", "10.0.0.1", false, "IE Addin", u""},
        {"dot last", u"A:x@y.", "10.0.0.1", false, "IE Addin", u""},
        {"dot right after the at", u"A:x@.y", "10.0.0.1", false, "IE Addin", u""},
        {"nothing before the at", u"A:@y.z", "10.0.0.1", false, "IE Addin", u""},
        // "s:" account tickets: the last four characters are the account.
        {"account", u"s:acme0042", "10.0.0.1", true, "SOAP", u"", 42},
        {"account with blanks", u"s:acme 123", "10.0.0.1", true, "SOAP", u"", 123},
        {"account without digits", u"s:acmeabcd", "10.0.0.1", true, "SOAP", u"", 0},
        {"negative account", u"s:acme-001", "10.0.0.1", false, "SOAP", u""},
        {"four characters are no account ticket", u"s:12", "10.0.0.1", false, "?", u""},
        // "W:" by address, else by date.
        {"web site, private range", u"W:site", "192.168.1.20", true, "WebSite", u""},
        {"web site, listed address", u"W:site", "203.0.113.7", true, "WebSite", u""},
        {"web site elsewhere, no date", u"W:site", "10.0.0.1", false, "WebSite", u""},
        {"web site outside the range", u"W:site", "192.169.1.20", false, "WebSite", u""},
        {"web site, not an address", u"W:site", "192.168.1", false, "WebSite", u""},
        {"web site elsewhere, dated", Dated(u"W:site", days{0}), "10.0.0.1", true, "WebSite", u"W:site"},
        // Every dated kind, and a prefix of none.
        {"add-in", Dated(u"a:Acme", days{30}), "10.0.0.1", true, "IE Addin", u"a:Acme"},
        {"application", today, "10.0.0.1", true, "Application", u"c:Acme"},
        {"soap dated", Dated(u"S:Acme", days{0}), "10.0.0.1", true, "SOAP", u"S:Acme"},
        {"test", Dated(u"T:Acme", days{0}), "10.0.0.1", true, "Test", u"T:Acme"},
        {"kivno", Dated(u"X:Acme", days{0}), "10.0.0.1", true, "Kivno", u"X:Acme"},
        {"tamblore", Dated(u"P:Acme", days{0}), "10.0.0.1", true, "Tamblore", u"P:Acme"},
        {"no kind", Dated(u"zz", days{0}), "10.0.0.1", true, "?", u"zz"},
        // The date: valid through the day after it.
        {"yesterday", Dated(u"c:Acme", days{-1}), "10.0.0.1", true, "Application", u"c:Acme"},
        {"the day before", Dated(u"c:Acme", days{-2}), "10.0.0.1", false, "Application", u"c:Acme"},
        {"blanks and slashes", withDate(u"c:Acme", "2024/ 6/14"), "10.0.0.1", true, "Application", u"c:Acme"},
        {"a date of one digit", withDate(u"c:Acme", "9"), "10.0.0.1", false, "Application", u"c:Acme"},
        {"no such day", withDate(u"c:Acme", "2024-02-30"), "10.0.0.1", false, "Application", u"c:Acme"},
        {"two-digit year", withDate(u"c:Acme", "99-12-31"), "10.0.0.1", false, "Application", u"c:Acme"},
        {"forged check character", forged, "10.0.0.1", false, "Application", u"c:Acme"},
        {"date part in clear", u"c:Acme]2099-01-01", "10.0.0.1", false, "Application", u"c:Acme"},
        {"last bracket separates", Dated(u"c:a]b", days{0}), "10.0.0.1", true, "Application", u"c:a]b"},
        {"final bracket is no separator", u"c:Acme]", "10.0.0.1", false, "Application", u""},
        {"date part of one character", u"c:Acme]]", "10.0.0.1", false, "Application", u"c:Acme"},
    };
    for (const Case& c : cases) {
        ClientInfo client;
        client.clientAddress = c.address;
        client.ticket = c.ticket;
        // The name starts as the whole ticket, and the check replaces it when it splits off a date
        // part. A general refusal therefore still shows the whole ticket, date part included.
        client.clientName = c.ticket;
        EXPECT_EQ(CheckServiceTicket(client), c.accepted) << c.what;
        EXPECT_EQ(client.clientKind, c.kind) << c.what;
        EXPECT_EQ(client.clientName, c.name.empty() ? c.ticket : c.name) << c.what;
        EXPECT_EQ(client.accountNumber, c.account) << c.what;
    }
}

TEST_F(ClientTicketsTest, AccountTicketsAskTheAccountTest)
{
    class RefuseSeven : public SoapAccountCheck {
    public:
        bool CheckSoapAccount(const ClientInfo& client, std::string& message) const override
        {
            // The message is filled in for accepted accounts too, so the return value alone must
            // decide, not whether a message is present.
            message = "frozen";
            return client.accountNumber != 7;
        }
    };
    SetSoapAccountCheck(std::make_shared<RefuseSeven>());
    ClientInfo client;
    client.clientAddress = "10.0.0.1";
    client.ticket = u"s:acme0007";
    EXPECT_FALSE(CheckServiceTicket(client));
    // The record is used again on purpose: the second check must end with account 8, whatever the
    // first one left in it.
    client.ticket = u"s:acme0008";
    EXPECT_TRUE(CheckServiceTicket(client));
    EXPECT_EQ(client.accountNumber, 8);
}

TEST_F(ClientTicketsTest, TicketDatesDependOnTheKeys)
{
    const TicketDateKey key{1, 2};
    const std::string part = ScrambleTicketDate("2024-06-15", key);
    // Ten characters of date and one check character. Letters and digits alone mean that the part
    // cannot hold the bracket that separates it from the name.
    ASSERT_EQ(part.size(), 11u);
    for (char c : part) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << part;
    }
    EXPECT_EQ(UnscrambleTicketDate(part, key), "2024-06-15");
    EXPECT_NE(ScrambleTicketDate("2024-06-15", TicketDateKey{3, 2}), part);
    // Another check key finds the check character wrong (one chance in 62 that it matches by accident:
    // this pair of keys is known not to).
    EXPECT_THROW(UnscrambleTicketDate(part, TicketDateKey{1, 5}), foundation::StringException);
    // One character is too short to hold both a date and a check character.
    EXPECT_THROW(UnscrambleTicketDate("x", key), foundation::StringException);
    // A date text with characters of the wrong sort is the caller's mistake and raises
    // invalid_argument, whereas a bad part of a received ticket raises StringException.
    EXPECT_THROW(ScrambleTicketDate("2024.06.15", key), std::invalid_argument);

    // The keys come from the settings.
    key_.SetDword("TicketDateKey", 1);
    key_.SetDword("TicketCheckKey", 2);
    ResetServerSettingsForTesting();
    EXPECT_EQ(CurrentTicketDateKey().scramble, 1u);
    // Equal parts show that the check key arrived from the settings as well, which the comparison
    // of the scramble key alone would not.
    EXPECT_EQ(ScrambleTicketDate("2024-06-15", CurrentTicketDateKey()), part);
}

TEST_F(ClientTicketsTest, IssuingRefusesWhatNoDatedTicketCanHold)
{
    const TicketDateKey key = CurrentTicketDateKey();
    // The first three are of kinds that are judged without a date, and "c" is too short for a
    // name. The others hold markup characters or a line end.
    for (std::u16string_view name : {u"s:acme", u"A:x@y.z", u"C:x@y.z", u"c", u"c:a<b", u"c:a&b", u"c:a\nb"}) {
        EXPECT_THROW(IssueTicket(name, kToday, key), std::invalid_argument) << ::testing::PrintToString(std::u16string(name));
    }
    // year_month_day holds impossible dates without complaint, so IssueTicket has to test them
    // itself: a year below four digits here, February 30 next.
    EXPECT_THROW(IssueTicket(u"c:x", year_month_day{year{999}, month{1}, day{1}}, key), std::invalid_argument);
    EXPECT_THROW(IssueTicket(u"c:x", year_month_day{year{2024}, month{2}, day{30}}, key), std::invalid_argument);
}

TEST_F(ClientTicketsTest, IssueToolMakesTicketsTheServerAccepts)
{
    // The tool runs as a process of its own, so the comparison with IssueTicket below needs it to
    // take this key from the registry just as the server code does.
    key_.SetDword("TicketDateKey", 12345);
    ResetServerSettingsForTesting();
    const std::string output = registry_.Folder() + "/ticket.txt";
    // The single quotes keep the blank inside the name and hold the output path together as one
    // word for the shell.
    const std::string command = std::string(WENDLEMARK_ISSUE_TICKET_TOOL) + " 'c:Acme Corp' 2024-06-15 >'" + output + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string printed = ReadFile(output);
    ASSERT_FALSE(printed.empty());
    ASSERT_EQ(printed.back(), '\n');
    // Takes off the tool's line end, which would otherwise stand where the check expects the last
    // character of the ticket.
    printed.pop_back();
    ClientInfo client;
    client.clientAddress = "10.0.0.1";
    client.ticket = platform::MultiByteToWide(platform::CP_UTF8, printed);
    EXPECT_TRUE(CheckServiceTicket(client)) << printed;
    EXPECT_EQ(client.clientName, u"c:Acme Corp");
    EXPECT_EQ(client.ticket, IssueTicket(u"c:Acme Corp", kToday, CurrentTicketDateKey()));

    // A refusal has to show in the exit status, because a calling script sees nothing else of it:
    // here for an undated kind, a month 13, a missing date and an unusable one.
    for (const char* arguments : {"s:acme 2024-06-15", "c:Acme 2024-13-01", "c:Acme", "c:Acme +x"}) {
        const std::string refused = std::string(WENDLEMARK_ISSUE_TICKET_TOOL) + " " + arguments + " >/dev/null 2>&1";
        EXPECT_NE(std::system(refused.c_str()), 0) << arguments;
    }
}

TEST_F(ClientTicketsTest, GetTicketValuePrefersThePrefixedElement)
{
    EXPECT_EQ(GetTicketValue(u"<x><t:TicketValue>one</t:TicketValue><TicketValue>two</TicketValue></x>"), u"one");
    // An empty prefixed element does not win: the search goes on to the plain one. With neither
    // present the result is empty and not an error.
    EXPECT_EQ(GetTicketValue(u"<x><t:TicketValue></t:TicketValue><TicketValue>two</TicketValue></x>"), u"two");
    EXPECT_EQ(GetTicketValue(u"<x/>"), u"");
}

// The ticket goes in unescaped, so it must not hold markup characters.
std::u16string Body(std::u16string_view ticket)
{
    return u"<t:Translate><t:TicketValue>" + std::u16string(ticket) + u"</t:TicketValue><t:sourceText>hi</t:sourceText></t:Translate>";
}

TEST_F(ClientTicketsTest, PreflightLogsARefusalAndDumpsABlockedRequest)
{
    SetFlags(true, true, false);
    // Refusable twice over, by its age and by the address used below, so the log shows which test
    // came first.
    const std::u16string ticket = Dated(u"c:Acme", days{-5});
    try {
        PreflightClient(Body(ticket), [] { return std::string("10.9.9.9"); });
        FAIL() << "refused ticket accepted";
    } catch (const InvalidTicketException& refused) {
        EXPECT_EQ(refused.GetMessage(), "Invalid ticket value - contact HGX via email at support@example.com");
    }
    // Blocked addresses are refused before the dated test: the logged name is the masked ticket.
    const std::string log = ReadFile(registry_.Folder() + "/ErrorLog.txt");
    const std::string masked = platform::WideToMultiByte(platform::CP_UTF8, MaskTicket(ticket));
    EXPECT_EQ(log, "REJECTED\t10.9.9.9\t" + masked + "\t at 06/15/2024\t12:00:00\r\n");
    // Seven characters cover "c:Acme" and the bracket. What follows is the scrambled date, which
    // must not appear in the log, or the line would give away a usable part of a ticket.
    EXPECT_EQ(log.find(std::string(ticket.begin() + 7, ticket.end())), std::string::npos);

    const std::string dump = ReadFile(registry_.Folder() + "/Logs/Blocked Request.xml");
    // Guards the substr call below, which throws on a dump shorter than the two bytes of the mark.
    ASSERT_GE(dump.size(), 2u);
    EXPECT_EQ(dump.substr(0, 2), "\xFF\xFE");
    // FF FE marks UTF-16 with the low byte first, which is code page 1200. The mark is cut off
    // before decoding.
    const std::u16string body = platform::MultiByteToWide(1200, dump.substr(2));
    EXPECT_NE(body.find(u"<t:sourceText>hi</t:sourceText>"), std::u16string::npos);
    // The dump keeps the request as it came except for the ticket, which is masked here just as in
    // the log.
    EXPECT_NE(body.find(MaskTicket(ticket)), std::u16string::npos);
    EXPECT_EQ(body.find(ticket), std::u16string::npos);
}

TEST_F(ClientTicketsTest, PreflightLogsTheNameOfAnExpiredDatedTicket)
{
    SetFlags(true, true, false);
    // June 10 is valid through June 11, so by June 15 the date alone refuses it. The name was
    // split off before that, which is why the log shows "c:Acme" readable and not masked.
    EXPECT_THROW(PreflightClient(Body(Dated(u"c:Acme", days{-5})), [] { return std::string("10.0.0.1"); }),
                 InvalidTicketException);
    EXPECT_EQ(ReadFile(registry_.Folder() + "/ErrorLog.txt"), "REJECTED\t10.0.0.1\tc:Acme\t at 06/15/2024\t12:00:00\r\n");
    // Not a blocked address: no dump.
    EXPECT_FALSE(std::filesystem::exists(registry_.Folder() + "/Logs/Blocked Request.xml"));
}

TEST_F(ClientTicketsTest, PreflightFillsTheRecordOfAnAcceptedClient)
{
    SetFlags(true, false, false);
    bool asked = false;
    // The address comes through a callback, so the caller pays for finding it only if the
    // preflight wants it. The flag records whether it did.
    const ClientInfo client = PreflightClient(Body(u"A:x@y.z"), [&asked] {
        asked = true;
        return std::string("10.0.0.1");
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(client.clientAddress, "10.0.0.1");
    EXPECT_EQ(client.ticket, u"A:x@y.z");
    EXPECT_EQ(client.clientKind, "IE Addin");
    EXPECT_FALSE(std::filesystem::exists(registry_.Folder() + "/ErrorLog.txt"));

    // Without authentication nothing is checked and, logging being off, the address is not asked for.
    SetFlags(false, false, false);
    asked = false;
    const ClientInfo unchecked = PreflightClient(Body(u"zz"), [&asked] {
        asked = true;
        return std::string("10.0.0.1");
    });
    EXPECT_FALSE(asked);
    // The check refuses "zz", so getting a record back shows that none took place. The ticket and
    // the name are filled in all the same.
    EXPECT_EQ(unchecked.ticket, u"zz");
    EXPECT_EQ(unchecked.clientName, u"zz");
    EXPECT_EQ(unchecked.accountNumber, -1);
}

TEST_F(ClientTicketsTest, SoapServiceRefusesEveryTicket)
{
    // An address of the private range, from which "W:site" passes the ordinary check. The refusal
    // at the end can therefore come only from the SOAP switch.
    const auto peer = [] { return std::string("192.168.1.20"); };
    SetFlags(false, false, true);
    EXPECT_THROW(PreflightClient(Body(u"anything"), peer), InvalidTicketException);
    // An empty ticket is let through while authentication is off: the switch turns away requests
    // that bring a ticket.
    EXPECT_NO_THROW(PreflightClient(Body(u""), peer));
    SetFlags(true, false, true);
    EXPECT_THROW(PreflightClient(Body(u"W:site"), peer), InvalidTicketException);
}

TEST(InvalidTicketText, EveryLanguageNamesTheSupportAddress)
{
    struct Case {
        int language;
        std::u16string text;
    };
    // The number 99 is no known language and falls back to English. The address does not stand
    // last in each text, so it has to be inserted into the sentence and not appended.
    const Case cases[] = {
        {foundation::kUiEnglish, u"Invalid ticket value - contact HGX via email at help@x.test"},
        {99, u"Invalid ticket value - contact HGX via email at help@x.test"},
        {foundation::kUiDutch, u"Incorrect ticket waarde - neem contact op met HGX via email help@x.test"},
        {foundation::kUiFrench, u"Valeur de ticket non valide. Contactez HGX par courrier électronique à help@x.test"},
        {foundation::kUiGerman, u"Ungültiger Ticketwert - wenden Sie sich unter help@x.test per Email an HGX."},
        {foundation::kUiItalian,
         u"Valore di ticket non valido - contattare HGX via posta elettronica all'indirizzo help@x.test"},
        {foundation::kUiPortuguese, u"Valor de ticket inválido - entre em contato com a HGX via email no help@x.test"},
        {foundation::kUiSpanish,
         u"Valor de comprobante no válido. Póngase en contacto con HGX enviando un mensaje a help@x.test."},
        {foundation::kUiChinese, u"无效的票面价值 - 联系HGX通过邮件help@x.test"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InvalidTicketText(c.language, u"help@x.test"), c.text) << c.language;
    }
}

// Runs the preflight inside "Translation" as the translation handler will.
class PreflightHandlers : public RouteHandlers {
public:
    std::optional<std::u16string> HandleTranslation(HTTPConnectionThread& connection, const std::u16string& body,
                                                    bool /*raw*/) override
    {
        // A refusal leaves the handler by an exception, so the "ok" below goes out only after an
        // accepted ticket.
        connection.PreflightRequest(body, false, u"");
        connection.SendUtf8Reply(u"ok", false);
        return u"";
    }
};

TEST_F(ClientTicketsTest, RefusalIsAnsweredInTheBytesOfItsLanguage)
{
    SetFlags(true, false, false);
    key_.SetString("SupportAddress", "help@x.test");
    ResetServerSettingsForTesting();
    InstallRouteHandlers(std::make_shared<PreflightHandlers>());
    const std::string body = "<t:TicketValue>zz</t:TicketValue>";
    const std::string request =
        "POST /Translation HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // The language and the handlers belong to the whole process. Both are put back as soon as the
    // answers are in, ahead of the comparisons.
    const int previous = foundation::ProcessUiLanguage();
    foundation::SetProcessUiLanguage(foundation::kUiChinese);
    const std::string chinese = testing::Exchange(request);
    foundation::SetProcessUiLanguage(foundation::kUiGerman);
    const std::string german = testing::Exchange(request);
    foundation::SetProcessUiLanguage(previous);
    InstallRouteHandlers(std::make_shared<RouteHandlers>());
    // The refusal goes out in the code page of its language and not in UTF-8: 936 for Chinese, and
    // a single byte FC for the German umlaut.
    EXPECT_EQ(chinese, "HTTP/1.0 400\r\n\r\n\r\n" + platform::WideToMultiByte(936, u"无效的票面价值 - 联系HGX通过邮件help@x.test"));
    EXPECT_EQ(german, "HTTP/1.0 400\r\n\r\n\r\nUng\xFCltiger Ticketwert - wenden Sie sich unter help@x.test per Email an HGX.");
}

TEST_F(ClientTicketsTest, ScramblerSettingsAreCheckedForRange)
{
    const text::ScramblerKey defaults = GetScramblerKey();
    EXPECT_EQ(defaults.checksumModulus, 65521);
    EXPECT_EQ(defaults.repetitions, 3);
    EXPECT_EQ(defaults.finalShift, 0x5A17);
    EXPECT_EQ(GetSupportAddress(), "support@example.com");
    // Values outside the range are replaced by the default and not moved to the nearest limit: 17
    // repeats give 3, and a modulus of 0 gives 65521.
    key_.SetDword("ScrambleModulus", 0);
    key_.SetDword("ScrambleRepeats", 17);
    key_.SetDword("ScrambleShift", 0x10000);
    ResetServerSettingsForTesting();
    const text::ScramblerKey outOfRange = GetScramblerKey();
    EXPECT_EQ(outOfRange.checksumModulus, 65521);
    EXPECT_EQ(outOfRange.repetitions, 3);
    EXPECT_EQ(outOfRange.finalShift, 0x5A17);
    // The largest 16-bit number is still accepted, and it differs from the default, so a silent
    // fallback would show.
    key_.SetDword("ScrambleModulus", 65535);
    key_.SetDword("ScrambleRepeats", 1);
    key_.SetDword("ScrambleShift", 7);
    ResetServerSettingsForTesting();
    const text::ScramblerKey set = GetScramblerKey();
    EXPECT_EQ(set.checksumModulus, 65535);
    EXPECT_EQ(set.repetitions, 1);
    EXPECT_EQ(set.finalShift, 7);
}

}  // namespace
}  // namespace server
