// Carrying out and answering the server commands.
#include "server/ServerCommands.h"

#include "foundation/CodePageConversion.h"
#include "server/Answers.h"
#include "server/AddressLists.h"
#include "server/ServerSettings.h"
#include "server/TranslateAnswer.h"
#include "server/VersionInfo.h"
#include "text/XMLEscaping.h"

#include <algorithm>

namespace server {

std::u16string RunServerCommand(const ServerCommandRequest& request)
{
    const std::u16string& command = request.command;
    if (command == u"Version") {
        return BuildVersionInfoXml();
    }
    // Switching remote use lasts across restarts and affects every client, so only administrators may.
    const bool mayChangeServer = IsAdministrativeAddress(request.peerAddress);
    if (command == u"RemoteDisable" && mayChangeServer) {
        SetRemoteEnabled(false);
        return u"Remote Disabled";
    }
    if (command == u"RemoteEnable" && mayChangeServer) {
        SetRemoteEnabled(true);
        return u"Remote Enabled";
    }
    if (command == u"RemoteEnableStatus") {
        return GetRemoteStatusText();
    }
    if (command == u"Ticket") {
        return u"ticket = " + text::EscapeXML(request.ticket);
    }
    if (command == u"Server") {
        std::u16string name = foundation::AnsiToWide(ServerName());
        return u"server = " + (name.empty() ? std::u16string(u"Unknown") : text::EscapeXML(name));
    }
    return u"Unknown Command: " + text::EscapeXML(command);
}

bool HandleServerCommand(Socket* socket, const ServerCommandRequest& request)
{
    if (!request.isServerCommand) {
        return false;
    }
    // The writer owns the socket from here on: its destruction flushes and closes, also after a throw.
    WriteSocketWrapper writer(*socket, true);
    *socket = platform::INVALID_SOCKET;
    writer.Write(kStreamedAnswerHeader);
    writer.Write(TranslateAnswerHead());
    writer.Write(foundation::ConvertToNarrow(RunServerCommand(request), foundation::kCodePageUtf8));
    writer.Write(TranslateAnswerTail(u"\r\n</TranslateResponse>\r\n"));
    return true;
}

}  // namespace server
