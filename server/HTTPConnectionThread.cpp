// The connection's life (thread, list, self-deletion), the reading and decoding of its one request.
#include "server/HTTPConnectionThread.h"

#include "server/Answers.h"
#include "foundation/CharsetTable.h"
#include "server/ConnectionList.h"
#include "server/AddressLists.h"
#include "server/HTTPHeaders.h"
#include "server/QueryValues.h"
#include "server/RequestBody.h"
#include "foundation/Exceptions.h"
#include "platform/CodePages.h"
#include "platform/OsThread.h"
#include "platform/SocketErrors.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <cerrno>

namespace server {

// Serves one client connection on a thread of its own, from reading the request to deleting the
// object. The constructor creates the thread suspended, lists the connection and only then resumes
// it; ThreadProc runs the request, closes a socket still held and deletes the connection. The
// object must therefore come from new, and its creator must not touch it once the thread runs.
// ReadRequest turns headers and body bytes into wide text, while fieldsLock_ guards the fields
// that have locked accessors.
HTTPConnectionThread::HTTPConnectionThread(Socket socket) : socket_(socket)
{
    thread_ = platform::OsThread::CreateSuspended([this] { ThreadProc(this); });
    if (!thread_) {
        throw int{EAGAIN};
    }
    // Listed before the thread runs, so the thread can never remove it before it was added.
    ConnectionList::Add(this);
    thread_->Resume();
}

HTTPConnectionThread::~HTTPConnectionThread() { ConnectionList::Remove(this); }

void HTTPConnectionThread::ThreadProc(HTTPConnectionThread* connection)
{
    connection->ThreadMain();
    // The field holds INVALID_SOCKET once the socket was closed or handed over, so it is closed
    // here only if still owned.
    if (connection->socket_ != platform::INVALID_SOCKET) {
        CloseClientSocket(&connection->socket_);
    }
    delete connection;
}

// Stops every exception of the request here, so that ThreadProc always reaches its closing and
// deleting steps. The result, -1 after a failure, is not used there.
int HTTPConnectionThread::ThreadMain()
{
    threadStartTick_ = platform::GetTickCount();
    try {
        InitServerOnce();
    } catch (...) {
        // The set-up is not retried; the request goes on without it.
    }
    try {
        ProcessRequest();
    } catch (...) {
        return -1;
    }
    return 0;
}

// On failure the result is an error text with the socket error code, not an address, and the
// administrative check receives that text as well.
std::string HTTPConnectionThread::GetPeerAddress() const
{
    std::string address;
    if (platform::GetPeerAddress(socket_, address) != 0) {
        return "error :" + std::to_string(platform::GetLastSocketError());
    }
    return address;
}

bool HTTPConnectionThread::IsAdministrativePeer() const
{
    return IsAdministrativeAddress(GetPeerAddress());
}

// The length counts UTF-16 units, so a character outside the basic plane counts as two. It is
// taken from the member because the parameter has been moved from.
void HTTPConnectionThread::SetSourceText(std::u16string text)
{
    sourceText = std::move(text);
    lengthToTranslate = static_cast<std::int32_t>(sourceText.size());
}

void HTTPConnectionThread::ReadRequest(std::u16string& body)
{
    HTTPHeaders headers(socket_);
    headers.Read();
    path_ = headers.GetPath();
    method_ = headers.GetMethod();
    if (path_.empty() || method_.empty()) {
        return;
    }
    std::string bytes = headers.GetBodyStart();
    std::int32_t contentLength = headers.GetContentLength();
    // Checked before the rest of the body is read, so an oversized request is refused early. A
    // length of exactly 67108864 still passes.
    if (contentLength > static_cast<std::int64_t>(kMaxBodyBytes)) {
        throw foundation::StringException("Bad request: the body is larger than 67108864 bytes");
    }
    // Reading the headers may already have taken in the start of the body: with a length of 1000
    // and 300 bytes at hand, 700 remain to be read.
    BodyReader rest(socket_, contentLength - static_cast<std::int32_t>(bytes.size()));
    bytes += rest.Read();
    requestReadTick_ = platform::GetTickCount();
    uiLanguageCode = u"en";
    // Must come before the detectCodePage lookup, which searches the query text filled here.
    SplitPostQuery();
    bool detect = GetQueryValue(u"detectCodePage=", queryText_, u"") == u"1";
    int codePage = foundation::CodePageFromCharsetDeclaration(headers.GetContentType(), &charsetName, -1);
    body = GetRequestBody(codePage, bytes, detect);
    // Locked because GetBodyLength reads the field under the same lock. The length is that of the
    // decoded text, not of the bytes received.
    std::lock_guard lock(fieldsLock_);
    bodyLength_ = static_cast<std::int32_t>(body.size());
}

// Only a post request is split: "/a?b=1" leaves "/a" in path_ and "b=1" in queryText_. For other
// methods the query stays in the path.
void HTTPConnectionThread::SplitPostQuery()
{
    if (method_ != "post") {
        return;
    }
    std::size_t mark = path_.find('?');
    if (mark == std::string::npos) {
        return;
    }
    queryText_ = platform::MultiByteToWide(platform::SystemCodePage(), path_.substr(mark + 1));
    path_.erase(mark);
}

// A declared code page decodes the whole body, and without one the body is read as UTF-8. Only
// when detection is asked for as well is the source text decoded separately, with the parts around
// it as UTF-8.
std::u16string HTTPConnectionThread::GetRequestBody(int codePage, const std::string& body, bool detect)
{
    std::u16string result;
    if (codePage == -1 && detect) {
        int position;
        std::string source = SplitAroundSourceText(body, position);
        std::string prefix;
        std::string suffix;
        if (position >= 0) {
            prefix = body.substr(0, static_cast<std::size_t>(position));
            // With position 10 and a source of 5 bytes, the prefix is bytes 0 to 9 and the suffix
            // starts at 15. The clamp keeps substr from throwing when the sum passes the end.
            suffix = body.substr(std::min(body.size(), static_cast<std::size_t>(position) + source.size()));
        }
        try {
            codePage = DetectTextCodePage(source, charsetName, "en");
        } catch (const foundation::SilentException&) {
            codePage = -1;
        }
        result = ConvertToWide(platform::CP_UTF8, prefix) + ConvertToWide(codePage, source) +
                 ConvertToWide(platform::CP_UTF8, suffix);
    } else if (codePage == -1) {
        codePage = platform::CP_UTF8;
    }
    if (result.empty()) {
        result = ConvertToWide(codePage, body);
    }
    return result;
}

void HTTPConnectionThread::SendReply(std::string_view body, bool xml) { SendOkReply(&socket_, body, xml); }

void HTTPConnectionThread::SendUtf8Reply(std::u16string_view text, bool xml)
{
    SendReply(platform::WideToMultiByte(platform::CP_UTF8, text), xml);
}

// Returns a copy made under the lock, so the caller's text cannot change when another thread sets
// a new one.
std::string HTTPConnectionThread::GetStatusText() const
{
    std::lock_guard lock(fieldsLock_);
    return statusText_;
}

void HTTPConnectionThread::SetStatusText(std::string text)
{
    std::lock_guard lock(fieldsLock_);
    statusText_ = std::move(text);
}

std::u16string HTTPConnectionThread::GetRequestText() const
{
    std::lock_guard lock(fieldsLock_);
    return requestText_;
}

void HTTPConnectionThread::SetRequestText(std::u16string text)
{
    std::lock_guard lock(fieldsLock_);
    requestText_ = std::move(text);
}

std::int32_t HTTPConnectionThread::GetBodyLength() const
{
    std::lock_guard lock(fieldsLock_);
    return bodyLength_;
}

std::string HTTPConnectionThread::GetErrorLogFileName() const
{
    std::lock_guard lock(fieldsLock_);
    return errorLogFileName_;
}

std::string HTTPConnectionThread::GetRequestLogFileName() const
{
    std::lock_guard lock(fieldsLock_);
    return requestLogFileName_;
}

void HTTPConnectionThread::SetLogFileNames(std::string requestLog, std::string errorLog)
{
    std::lock_guard lock(fieldsLock_);
    requestLogFileName_ = std::move(requestLog);
    errorLogFileName_ = std::move(errorLog);
}

}  // namespace server
