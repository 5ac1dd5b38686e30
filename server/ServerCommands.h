// The server commands: translation requests whose source text starts with the command marker.
#pragma once

#include "server/SocketWriter.h"

#include <string>
#include <string_view>

namespace server {

// What a command answer needs of its request and connection.
struct ServerCommandRequest {
    bool isServerCommand = false;  // the request's source text started with the command marker
    std::u16string command;        // the source text as translated (the marker removed)
    std::u16string ticket;
    std::string peerAddress;  // dotted IPv4 address of the client
};

// Loopback peers and the "AdminAddresses" may change the server for everyone.

// The return text of the command, after carrying out its effect. Texts that echo the request or the
// settings are escaped; the version page is XML and stays as it is. "RemoteDisable" and "RemoteEnable"
// from any other peer are answered as unknown commands and change nothing.
std::u16string RunServerCommand(const ServerCommandRequest& request);

// Answers a server command on the socket in the translate-answer form and closes it (*socket becomes -1 at
// once, even when a send throws WindowsSocketException). False, sending nothing, when the request is no
// server command.
bool HandleServerCommand(Socket* socket, const ServerCommandRequest& request);

}  // namespace server
