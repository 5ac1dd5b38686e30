// The answer formats of the HTTP interface: error answers, answers with a length, and the streaming sink.
#pragma once

#include "server/SocketWriter.h"

#include <memory>
#include <string>
#include <string_view>

namespace server {

// "HTTP/1.0 <status>" and three CR LF, then the message bytes; closes the socket and sets *socket to -1.
// Does nothing when *socket is -1 (an earlier answer already closed it).
void SendErrorReply(Socket* socket, std::string_view message, std::string_view statusCode);

// A 200 answer with Content-Type text/xml or text/html, charset "utf-8", and the Content-Length of the body
// (UTF-8 bytes); closes the socket and sets *socket to -1.
void SendOkReply(Socket* socket, std::string_view body, bool xml);

// The header of a streamed answer: no Content-Length, the close of the connection ends the answer.
inline constexpr std::string_view kStreamedAnswerHeader =
    "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n\r\n";

// "<HTML>\r\n<HEAD>head</HEAD>\n<BODY>\r\nbody</BODY>\n</HTML>\n"; neither text is escaped.
std::u16string WrapInHtmlPage(std::u16string_view body, std::u16string_view head);

// The answer channel of a streaming callback: text goes to an owning socket writer (when made with a
// socket) and is kept for the last-response file while that is asked for (always, without a socket).
class ResponseSink {
public:
    explicit ResponseSink(Socket socket);
    ~ResponseSink();
    ResponseSink(const ResponseSink&) = delete;
    ResponseSink& operator=(const ResponseSink&) = delete;

    // Throws WindowsSocketException (WSAENOTCONN) once CloseWriter has run.
    void Write(std::string_view bytes);
    void SaveLastResponse() const;
    // Flushes what is buffered and closes the socket at once; later writes fail, so nothing reaches a
    // descriptor that the system may since have handed to another connection.
    void CloseWriter();

    const std::string& KeptText() const { return keptText_; }
    // Null when the sink was made without a socket.
    WriteSocketWrapper* Writer() const { return writer_.get(); }

private:
    std::string keptText_;
    std::unique_ptr<WriteSocketWrapper> writer_;
    bool closed_ = false;
};

}  // namespace server
