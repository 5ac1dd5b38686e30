// Building the answer formats and writing them through an owning socket writer.
#include "server/Answers.h"

#include "foundation/Exceptions.h"
#include "platform/SocketErrors.h"
#include "server/ServerSettings.h"
#include "server/TextLogs.h"

namespace server {
namespace {

// Hands the socket to an owning writer at once: from then on the caller no longer owns it, even when a
// write throws; the writer's destruction flushes what is left and closes.
void SendThroughOwningWriter(Socket* socket, std::string_view header, std::string_view body)
{
    WriteSocketWrapper writer(*socket, true);
    *socket = platform::INVALID_SOCKET;
    writer.Write(header);
    writer.Write(body);
}

}  // namespace

void SendErrorReply(Socket* socket, std::string_view message, std::string_view statusCode)
{
    if (*socket == platform::INVALID_SOCKET) {
        return;
    }
    std::string header = "HTTP/1.0 ";
    header += statusCode;
    header += "\r\n\r\n\r\n";
    SendThroughOwningWriter(socket, header, message);
}

void SendOkReply(Socket* socket, std::string_view body, bool xml)
{
    std::string header = "HTTP/1.0 200 OK\r\nContent-Type: text/";
    header += xml ? "xml" : "html";
    header += "; charset=\"utf-8\"\r\nContent-Length: ";
    header += std::to_string(body.size());
    header += "\r\n\r\n";
    SendThroughOwningWriter(socket, header, body);
}

std::u16string WrapInHtmlPage(std::u16string_view body, std::u16string_view head)
{
    std::u16string page = u"<HTML>\r\n<HEAD>";
    page += head;
    page += u"</HEAD>\n<BODY>\r\n";
    page += body;
    page += u"</BODY>\n</HTML>\n";
    return page;
}

ResponseSink::ResponseSink(Socket socket)
{
    if (socket != platform::INVALID_SOCKET) {
        writer_ = std::make_unique<WriteSocketWrapper>(socket, true);
    }
}

ResponseSink::~ResponseSink()
{
    if (writer_) {
        writer_->Close();
    }
}

void ResponseSink::Write(std::string_view bytes)
{
    if (closed_) {
        throw foundation::WindowsSocketException(platform::WSAENOTCONN);
    }
    if (writer_) {
        writer_->Write(bytes);
        if (!ShouldLogLastOutput()) {
            return;
        }
    }
    keptText_ += bytes;
}

void ResponseSink::CloseWriter()
{
    closed_ = true;
    if (writer_) {
        writer_->Close();
        writer_.reset();
    }
}

void ResponseSink::SaveLastResponse() const { server::SaveLastResponse(keptText_); }

}  // namespace server
