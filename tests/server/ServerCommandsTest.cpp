// The translate answer in one send, and each server command's exact answer from admin and other peers.
#include "AnswerBytes.h"
#include "SocketPair.h"
#include "foundation/RegistryPrefs.h"
#include "platform/CodePages.h"
#include "server/AddressLists.h"
#include "server/ServerCommands.h"
#include "server/ServerSettings.h"
#include "server/TranslateAnswer.h"
#include "server/VersionInfo.h"
#include "text/ScrambledTextEscaping.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using testing::CommandAnswer;
using testing::kAnswerHttpHead;
using testing::kAnswerOpening;
using testing::SocketPair;

// Returns the whole byte stream the client sees for one translate answer. The client's sending
// side ends first, and the server end is closed here because WriteTranslateResponse leaves it
// open, as DoesNotCloseTheSocket checks.
std::string SentByTranslateResponse(std::u16string_view text, std::u16string_view appendix, bool encrypted)
{
    SocketPair pair;
    pair.ClientDoneSending();
    WriteTranslateResponse(&pair.ServerEnd(), text, appendix, encrypted);
    CloseClientSocket(&pair.ServerEnd());
    return pair.ClientReceivesAll();
}

// Compares whole answers byte for byte, so a changed header, line break or closing tag fails here
// as surely as wrong escaping does.
TEST(WriteTranslateResponse, EscapesTheReturnTextAndKeepsTheAppendix)
{
    // The appendix goes between the return element and the line break with its markup intact,
    // while the text before it is escaped and its é becomes the two UTF-8 bytes C3 A9.
    const std::string tail = "</return><W>no pair</W>\r\n</TranslateResponse>\r\n</SOAP:Body>\r\n</SOAP:Envelope>\r\n";
    EXPECT_EQ(SentByTranslateResponse(u"a & b < c é", u"<W>no pair</W>", false),
              kAnswerHttpHead + kAnswerOpening + "a &amp; b &lt; c \xC3\xA9" + tail);
    // Scrambled text is not escaped as plain text but goes out in its writing form.
    const std::u16string scrambled(u"x<\0\xD800", 4);
    // The explicit length of 4 keeps the NUL and the lone surrogate in the input. Neither can go
    // out as an ordinary character, so they come out as &#x0000; and &#xD800;, while x stays and <
    // becomes &lt;. With an empty appendix the line break follows the return element directly.
    EXPECT_EQ(SentByTranslateResponse(scrambled, u"", true),
              kAnswerHttpHead + kAnswerOpening + "x&lt;&#x0000;&#xD800;" + "</return>\r\n</TranslateResponse>\r\n" +
                  "</SOAP:Body>\r\n</SOAP:Envelope>\r\n");
}

TEST(WriteTranslateResponse, DoesNotCloseTheSocket)
{
    SocketPair pair;
    WriteTranslateResponse(&pair.ServerEnd(), u"t", u"", false);
    EXPECT_NE(pair.ServerEnd(), platform::INVALID_SOCKET);
    // A still valid handle would not prove that anything was sent, so the client end must also
    // have data waiting.
    EXPECT_EQ(platform::WaitReadable(pair.ClientEnd(), 1000), 1);
}

// Settings and lists are remembered across the process, so both are dropped before and after each
// test. The constructor body runs once registry_ and key_ exist, and the destructor body before
// they go away, so both resets happen while the temporary registry is in place.
class ServerCommands : public ::testing::Test {
protected:
    ServerCommands() { Reset(); }
    ~ServerCommands() override { Reset(); }
    static void Reset()
    {
        ResetServerSettingsForTesting();
        ResetAddressListsForTesting();
    }

    // Sends one command over a fresh socket pair and returns the client's bytes. It also requires
    // that the handler accepts the request and leaves the socket variable invalid. These checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    static std::string Answer(const std::u16string& command, const std::string& peer,
                              const std::u16string& ticket = u"[Ann]T-1")
    {
        SocketPair pair;
        ServerCommandRequest request{true, command, ticket, peer};
        pair.ClientDoneSending();
        EXPECT_TRUE(HandleServerCommand(&pair.ServerEnd(), request));
        EXPECT_EQ(pair.ServerEnd(), platform::INVALID_SOCKET);
        return pair.ClientReceivesAll();
    }

    // Must stay declared before key_, so that the key is opened inside the temporary registry and
    // released before it.
    testing_support::TemporaryRegistry registry_;
    foundation::Registry key_{foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath};
};

TEST_F(ServerCommands, AnswersEachCommand)
{
    foundation::SubKey admins(key_, "AdminAddresses");
    admins.SetDword("AdminAddresses", 1);
    admins.SetString("AdminAddresses0", "10.0.0.7");
    ResetAddressListsForTesting();
    const std::string version = platform::WideToMultiByte(platform::CP_UTF8, BuildVersionInfoXml());
    struct Case {
        std::u16string command;
        std::string peer;
        std::string returnText;
    };
    const Case cases[] = {
        {u"Version", "127.0.0.1", version},  // XML, not escaped
        {u"Version", "192.0.2.1", version},
        {u"version", "127.0.0.1", "Unknown Command: version"},
        {u"Test", "192.0.2.1", "Unknown Command: Test"},
        {u"<b>&", "127.0.0.1", "Unknown Command: &lt;b&gt;&amp;"},
        {u"RemoteEnableStatus", "192.0.2.1", "Remote Enabled"},
        {u"Ticket", "192.0.2.1", "ticket = [Ann]T-1&amp;&lt;"},
        {u"Server", "192.0.2.1", "server = Unknown"},
        // Only loopback and the admin list may switch remote use; others are told the command is unknown.
        {u"RemoteDisable", "192.0.2.1", "Unknown Command: RemoteDisable"},
        {u"RemoteEnableStatus", "127.0.0.1", "Remote Enabled"},
        {u"RemoteDisable", "10.0.0.7", "Remote Disabled"},
        {u"RemoteEnableStatus", "192.0.2.1", "Remote Disabled"},
        {u"RemoteEnable", "192.0.2.1", "Unknown Command: RemoteEnable"},
        {u"RemoteEnableStatus", "127.0.0.1", "Remote Disabled"},
        {u"RemoteEnable", "127.0.0.1", "Remote Enabled"},
        {u"RemoteEnableStatus", "10.0.0.7", "Remote Enabled"},
    };
    for (const Case& c : cases) {
        // The ticket ends in & and < so that the Ticket row also proves escaping.
        EXPECT_EQ(Answer(c.command, c.peer, u"[Ann]T-1&<"), CommandAnswer(c.returnText))
            << std::string(c.command.begin(), c.command.end()) << " from " << c.peer;
    }
}

TEST_F(ServerCommands, RemoteSwitchPersists)
{
    Answer(u"RemoteDisable", "127.0.0.1");
    // RD holds the inverse of the switch, 1 for disabled. The fallback passed to ReadDword is the
    // opposite of the expected value here and below, so a missing value fails.
    EXPECT_EQ(key_.ReadDword("RD", 0), 1u);
    ResetServerSettingsForTesting();  // as after a restart
    EXPECT_EQ(Answer(u"RemoteEnableStatus", "127.0.0.1"), CommandAnswer("Remote Disabled"));
    Answer(u"RemoteEnable", "127.0.0.1");
    EXPECT_EQ(key_.ReadDword("RD", 1), 0u);
}

TEST_F(ServerCommands, ServerNameIsEscapedUtf8)
{
    key_.SetString("Server Name", std::string("Caf\xC3\xA9 <A&B>"));
    ResetServerSettingsForTesting();
    EXPECT_EQ(Answer(u"Server", "127.0.0.1"), CommandAnswer("server = Caf\xC3\xA9 &lt;A&amp;B&gt;"));
}

// Version would be answered if the first field were true, so the refusal comes from that flag
// alone. The handler must then return false, keep the socket and send nothing, leaving the
// connection usable for the caller.
TEST_F(ServerCommands, OtherRequestsAreLeftAlone)
{
    SocketPair pair;
    const platform::Socket before = pair.ServerEnd();
    EXPECT_FALSE(HandleServerCommand(&pair.ServerEnd(), ServerCommandRequest{false, u"Version", u"", "127.0.0.1"}));
    EXPECT_EQ(pair.ServerEnd(), before);
    EXPECT_EQ(platform::WaitReadable(pair.ClientEnd(), 50), 0);
}

}  // namespace
}  // namespace server
