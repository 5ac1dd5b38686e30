// The HTTP transport over libcurl: one easy handle driven by its own multi handle per request, so that a
// send returns once the answer's headers are in, the body is read piece by piece, and another thread can
// cancel either step.
#include "platform/HttpTransport.h"

#include "platform/InternetErrors.h"
#include "platform/TickCount.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <set>

namespace platform {
namespace {

// Applied to the first address and to redirects alike.
constexpr const char* kProtocols = "http,https";
// Exclusive limit: a name or password of 999 bytes can be queried, one of 1000 cannot.
constexpr std::size_t kCredentialBufferBytes = 1000;
// The longest single wait in Drive; socket activity or Cancel ends it sooner.
constexpr int kPollMilliseconds = 1000;

// Every session passes through here in its constructor, so curl is set up before the first handle
// is made, and sessions created at the same time wait for that one setup.
void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Header names ignore case, so "Location:" matches "location:". The casts matter because tolower
// is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// Other 3xx codes, such as 304, are final answers even when they carry a Location header.
bool IsFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Codes not listed become ERROR_INTERNET_INTERNAL_ERROR. A peer refused by the filter arrives here
// as CURLE_COULDNT_CONNECT. FailureNumber looks at its own flags first, because a stalled upload
// also ends with CURLE_ABORTED_BY_CALLBACK and would read as cancelled.
int ErrorFromCurl(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return 0;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_PARTIAL_FILE: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return ERROR_INTERNET_INVALID_CA;
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_OUT_OF_MEMORY: return 8;  // ERROR_NOT_ENOUGH_MEMORY
    default: return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// A host that cannot be put between "//" and ":" of an address as it stands.
bool IsUsableHost(std::string_view host)
{
    if (host.empty()) {
        return false;
    }
    return std::none_of(host.begin(), host.end(), [](char c) {
        // Compared as unsigned, or bytes from 0x80 up would be negative where char is signed and
        // be refused as control characters. An "@" must be refused because "a@b" would make b the
        // host and a the user name.
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\';
    });
}

// Whether curl accepts the address, and what it calls its scheme.
int CheckAddress(const std::string& url, std::string* scheme)
{
    CURLU* parsed = curl_url();
    if (parsed == nullptr) {
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
    int error = 0;
    char* part = nullptr;
    // No default scheme is allowed, so "example.com/x" fails here as an invalid address. So does a
    // scheme curl does not know; one it knows but that is neither http nor https fails at the
    // scheme test below.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK) {
        error = ERROR_INTERNET_INVALID_URL;
    } else if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) != CURLUE_OK) {
        error = ERROR_INTERNET_INVALID_URL;
    } else {
        *scheme = part;
        if (*scheme != "http" && *scheme != "https") {
            error = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
        }
    }
    // Reached on every path once the handle exists; part may still be null, which curl_free
    // accepts.
    curl_free(part);
    curl_url_cleanup(parsed);
    return error;
}

}  // namespace

// What a session's requests copy at their opening, and the set of its open requests for CancelAll.
struct HttpSession::Shared {
    // Set in the session's constructor before any request can exist, so it is read without the
    // mutex.
    std::string agent;
    std::atomic<bool> direct{false};
    std::atomic<std::uint32_t> dataSendTimeout{0};

    // Guards the filter, the cancelled flag and the set of open requests.
    std::mutex mutex;
    HttpPeerFilter peerFilter;
    // Stays set once CancelAll has run: requests opened later start out cancelled.
    bool cancelled = false;
    // Plain pointers without ownership. Each request adds itself and takes itself out under the
    // mutex before it is torn down.
    std::set<HttpRequest::Impl*> open;
};

struct HttpRequest::Impl {
    // Keeps the shared state alive for requests that outlast their session.
    std::shared_ptr<HttpSession::Shared> session;
    std::string url;
    HttpRequestForm form;
    std::string agent;
    bool direct = false;
    std::uint32_t dataSendTimeout = 0;
    HttpServer login;
    HttpPeerFilter peerFilter;
    std::string proxyUserName;
    std::string proxyPassword;

    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    // Curl does not copy this list, so it must live as long as the transfer.
    curl_slist* headerList = nullptr;
    // Whether the easy handle is now attached to the multi handle; it must be detached before a
    // reset or cleanup.
    bool added = false;
    bool sent = false;
    std::atomic<bool> cancelled{false};

    // The transfer in progress.
    std::string body;
    // Body bytes that arrived but were not all handed out; readOffset marks how far Read has come.
    std::string received;
    std::size_t readOffset = 0;
    bool headersDone = false;
    bool finished = false;
    // Meaningful once finished is set.
    CURLcode result = CURLE_OK;
    // Status of the header block being received, which may be an interim answer or a redirect;
    // status below takes only the final one.
    int blockStatus = 0;
    bool blockHasLocation = false;
    int status = 0;
    bool sendTimedOut = false;
    curl_off_t lastUploaded = 0;
    std::uint64_t lastUploadChange = 0;

    Impl(std::shared_ptr<HttpSession::Shared> owner, std::string address, HttpRequestForm requestForm)
        : session(std::move(owner)), url(std::move(address)), form(std::move(requestForm))
    {
        // Settings are copied here, so later changes to the session reach new requests only.
        agent = session->agent;
        direct = session->direct.load();
        dataSendTimeout = session->dataSendTimeout.load();
        // The handles are made before the request joins the open set, because from then on
        // CancelAll may use multi from another thread. A null handle is reported by Send.
        easy = curl_easy_init();
        multi = curl_multi_init();
        std::lock_guard<std::mutex> lock(session->mutex);
        peerFilter = session->peerFilter;
        // Tested under the same lock as the insertion, so a CancelAll running meanwhile either
        // finds this request in the set or has left the flag for it.
        if (session->cancelled) {
            cancelled = true;
        }
        session->open.insert(this);
    }

    // Leaves the set first; a CancelAll in progress holds the mutex, so the handles are not freed
    // under it. The easy handle is then detached before both are cleaned up, as curl requires.
    ~Impl()
    {
        {
            std::lock_guard<std::mutex> lock(session->mutex);
            session->open.erase(this);
        }
        if (added) {
            curl_multi_remove_handle(multi, easy);
        }
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }

    // Meant to be called from another thread while Send or Read is waiting. The flag is set before
    // the wake-up so that the loop in Drive sees it when poll returns.
    void Cancel()
    {
        cancelled = true;
        if (multi != nullptr) {
            curl_multi_wakeup(multi);
        }
    }

    // Opens the socket of a connection that the peer filter allows; a refused one fails the connect.
    static curl_socket_t OnOpenSocket(void* self, curlsocktype, curl_sockaddr* peer)
    {
        auto* impl = static_cast<Impl*>(self);
        char text[INET6_ADDRSTRLEN] = {};
        int port = 0;
        // The length is checked before the cast, so a short address is not read past its end.
        if (peer->family == AF_INET && peer->addrlen >= sizeof(sockaddr_in)) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&peer->addr);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (peer->family == AF_INET6 && peer->addrlen >= sizeof(sockaddr_in6)) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&peer->addr);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        } else {
            // Address families the filter cannot be asked about are refused.
            return CURL_SOCKET_BAD;
        }
        if (!impl->peerFilter(text, port)) {
            return CURL_SOCKET_BAD;
        }
        // SOCK_CLOEXEC keeps the connection out of programs the process starts.
        return ::socket(peer->family, peer->socktype | SOCK_CLOEXEC, peer->protocol);
    }

    // Curl calls this once per header line. With a redirect, "HTTP/1.1 302" and a Location line
    // end in a blank line that is passed over; the next block, "HTTP/1.1 200", sets status to 200
    // and ends the wait in Send. Returning anything but count would abort the transfer.
    static std::size_t OnHeader(char* bytes, std::size_t, std::size_t count, void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        std::string_view line(bytes, count);
        if (line.starts_with("HTTP/")) {
            std::size_t blank = line.find(' ');
            impl->blockStatus = 0;
            // Reads the digits after the first blank: "200" builds up as 2, 20, 200. A status line
            // without a blank leaves 0, which is not taken as an answer.
            for (std::size_t i = blank == std::string_view::npos ? line.size() : blank + 1;
                 i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
                impl->blockStatus = impl->blockStatus * 10 + (line[i] - '0');
            }
            // Cleared for each block, so the Location of an earlier redirect does not count for
            // the next answer.
            impl->blockHasLocation = false;
        } else if (StartsWithNoCase(line, "location:")) {
            impl->blockHasLocation = true;
        } else if (line == "\r\n" || line == "\n") {
            // The end of one header block: the answer's, unless curl goes on to an interim answer's
            // successor or follows a redirect.
            if (impl->blockStatus >= 200 && !(IsFollowedRedirect(impl->blockStatus) && impl->blockHasLocation)) {
                impl->status = impl->blockStatus;
                impl->headersDone = true;
            }
        }
        return count;
    }

    static std::size_t OnBody(char* bytes, std::size_t, std::size_t count, void* self)
    {
        auto* impl = static_cast<Impl*>(self);
        // Read drives curl only when this buffer is used up, so no more is added while unread
        // bytes remain.
        impl->received.append(bytes, count);
        // Body bytes mean that the headers are over, even if no final status was recognised.
        impl->headersDone = true;
        return count;
    }

    // A nonzero return makes curl abort the transfer; the flags tell FailureNumber why.
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
    {
        auto* impl = static_cast<Impl*>(self);
        if (impl->cancelled) {
            return 1;
        }
        // A stalled upload counts from its first byte, so that name lookup and connecting do not.
        if (impl->dataSendTimeout != 0 && uploaded > 0 && uploaded < uploadTotal) {
            std::uint64_t now = MonotonicMilliseconds();
            // Each advance restarts the clock. With a limit of 5000, an upload that last moved at
            // 1000 is still allowed at 6000 and stopped at 6001. Once everything is uploaded,
            // waiting for the answer is not counted.
            if (uploaded != impl->lastUploaded) {
                impl->lastUploaded = uploaded;
                impl->lastUploadChange = now;
            } else if (now - impl->lastUploadChange > impl->dataSendTimeout) {
                impl->sendTimedOut = true;
                return 1;
            }
        }
        return 0;
    }

    int FailureNumber() const
    {
        if (cancelled) {
            return ERROR_INTERNET_OPERATION_CANCELLED;
        }
        if (sendTimedOut) {
            return ERROR_INTERNET_TIMEOUT;
        }
        // A proxy that refused to open the tunnel: the server was not reached.
        long connectCode = 0;
        // If a proxy answers the CONNECT with 407, the caller gets ERROR_INTERNET_CANNOT_CONNECT
        // here and can still read 407 through QueryStatusCode.
        if (result != CURLE_OK && curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode) == CURLE_OK &&
            connectCode >= 300) {
            return ERROR_INTERNET_CANNOT_CONNECT;
        }
        return ErrorFromCurl(result);
    }

    // Runs the transfer until the condition holds or the transfer has ended.
    template <typename Condition>
    int Drive(Condition done)
    {
        // The condition is tested before any network work, so data already received is answered at
        // once. A return of 0 means that it holds or that the transfer ended; callers tell these
        // apart by their own state and result.
        for (;;) {
            if (cancelled) {
                return ERROR_INTERNET_OPERATION_CANCELLED;
            }
            if (done() || finished) {
                return 0;
            }
            int running = 0;
            // A failing multi handle would yield no final message, so the transfer is marked as
            // ended here; otherwise the loop would not stop.
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                finished = true;
                result = CURLE_OUT_OF_MEMORY;
                return 0;
            }
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    finished = true;
                    result = message->data.result;
                }
            }
            // Goes back to the checks at the top instead of polling, which could wait up to a
            // second with nothing left to come.
            if (done() || finished || cancelled) {
                continue;
            }
            // A wake-up sent between the check above and this call is not lost: it makes the poll
            // return at once.
            curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
    }

    // Splits the text at line ends: "A: 1\r\nB: 2" gives two entries. Blank lines are dropped, and
    // the last line needs no line end.
    void SetHeaders(std::string_view headers)
    {
        curl_slist_free_all(headerList);
        headerList = nullptr;
        while (!headers.empty()) {
            std::size_t end = headers.find('\n');
            std::string_view line = headers.substr(0, end);
            headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            if (!line.empty()) {
                // Curl copies the text of the entry, so the temporary string may go.
                headerList = curl_slist_append(headerList, std::string(line).c_str());
            }
        }
        if (form.noCache) {
            headerList = curl_slist_append(headerList, "Pragma: no-cache");
        }
        // No "Expect: 100-continue" round: bodies go with the request, as the servers expect.
        headerList = curl_slist_append(headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    }

    // Returns 0 once the final headers are in, whatever the HTTP status, and leaves the body to
    // Read. It may be called again on the same request, for example after SetProxyCredentials, and
    // then starts over.
    int Send(std::string_view headers, std::string_view requestBody)
    {
        if (easy == nullptr || multi == nullptr) {
            return ERROR_INTERNET_INTERNAL_ERROR;
        }
        if (cancelled) {
            return ERROR_INTERNET_OPERATION_CANCELLED;
        }
        // Detaching drops what is left of the previous transfer; the options must not be reset
        // while the handle is attached.
        if (added) {
            curl_multi_remove_handle(multi, easy);
            added = false;
        }
        // Curl reads the body from this copy, since the transfer may still run in Read after the
        // caller's buffer is gone.
        body.assign(requestBody);
        received.clear();
        readOffset = 0;
        headersDone = false;
        finished = false;
        result = CURLE_OK;
        blockStatus = 0;
        status = 0;
        sendTimedOut = false;
        lastUploaded = 0;
        lastUploadChange = 0;

        // Clears every option, so all of them are set again below, including those that depend on
        // the credentials.
        curl_easy_reset(easy);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kHttpMaxRedirects));
        // Keeps curl from using signals, which are unsuitable in a process with several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                         form.http10 ? static_cast<long>(CURL_HTTP_VERSION_1_0) : static_cast<long>(CURL_HTTP_VERSION_1_1));
        // Without this, a proxy's "200" to CONNECT would reach OnHeader and pass for the server's
        // answer.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // Curl calls OnProgress only with this set to 0; without it neither the upload limit nor a
        // cancel inside curl would work.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        // Otherwise curl may take a proxy from environment variables such as https_proxy.
        if (direct) {
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
        }
        // OnOpenSocket calls the filter without testing it, so it is installed only when there is
        // one.
        if (peerFilter) {
            curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Impl::OnOpenSocket);
            curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
        }
        if (!proxyUserName.empty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxyUserName.c_str());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxyPassword.c_str());
        }
        if (!login.userName.empty()) {
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(easy, CURLOPT_USERNAME, login.userName.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, login.password.c_str());
        }
        // The comparison is exact; any other method goes out as a GET, without the body.
        if (form.method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
            // The explicit size lets the body hold zero bytes, where curl would otherwise stop
            // counting.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        SetHeaders(headers);

        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            return ERROR_INTERNET_INTERNAL_ERROR;
        }
        added = true;
        sent = true;
        int error = Drive([this] { return headersDone; });
        if (error != 0) {
            return error;
        }
        // A failure after the headers is not reported here: Read first hands out what arrived and
        // then returns the error.
        if (!headersDone && result != CURLE_OK) {
            return FailureNumber();
        }
        return 0;
    }

    // Success with zero bytes read marks the end of the body, so callers should pass a size above
    // 0 to tell the two apart.
    int Read(char* buffer, std::size_t size, std::size_t* bytesRead)
    {
        *bytesRead = 0;
        if (!sent) {
            return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
        }
        int error = Drive([this] { return readOffset < received.size(); });
        if (error != 0) {
            return error;
        }
        // With 10 bytes waiting and a buffer of 4, three calls give 4, 4 and 2; the last one
        // empties the store so that the next call drives curl again.
        if (readOffset < received.size()) {
            std::size_t count = std::min(size, received.size() - readOffset);
            std::memcpy(buffer, received.data() + readOffset, count);
            readOffset += count;
            if (readOffset == received.size()) {
                received.clear();
                readOffset = 0;
            }
            *bytesRead = count;
            return 0;
        }
        return result == CURLE_OK ? 0 : FailureNumber();
    }

    // Takes the final status first, then that of the last header block, such as the 302 at which
    // too many redirects ended, and last a proxy's answer to CONNECT. False means that no answer
    // has come.
    bool QueryStatusCode(int* answer) const
    {
        if (status > 0) {
            *answer = status;
            return true;
        }
        if (blockStatus > 0) {
            *answer = blockStatus;
            return true;
        }
        long connectCode = 0;
        if (easy != nullptr && curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode) == CURLE_OK &&
            connectCode > 0) {
            *answer = static_cast<int>(connectCode);
            return true;
        }
        return false;
    }
};

HttpSession::HttpSession(std::string agent) : shared_(std::make_shared<Shared>())
{
    InitialiseCurlOnce();
    shared_->agent = std::move(agent);
}

// Does not cancel open requests; they hold the shared state themselves.
HttpSession::~HttpSession() = default;

void HttpSession::SetDirect() { shared_->direct = true; }

void HttpSession::SetDataSendTimeout(std::uint32_t milliseconds) { shared_->dataSendTimeout = milliseconds; }

// Requests already open keep the filter they copied.
void HttpSession::SetPeerFilter(HttpPeerFilter filter)
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->peerFilter = std::move(filter);
}

// Only checks the values; nothing is sent yet. Port 0 is allowed and stands for the default port
// of the scheme.
std::unique_ptr<HttpConnection> HttpSession::Connect(const HttpServer& server, int* error)
{
    if (!IsUsableHost(server.host) || server.port < 0 || server.port > 65535) {
        *error = ERROR_INTERNET_INVALID_URL;
        return nullptr;
    }
    *error = 0;
    return std::make_unique<HttpConnection>(shared_, server);
}

// Sends at once and returns when the headers are in. An answer such as 404 still yields a request
// with error 0; null means that the address was refused or no answer came.
std::unique_ptr<HttpRequest> HttpSession::OpenUrl(const std::string& url, bool reload, int* error)
{
    std::string scheme;
    *error = CheckAddress(url, &scheme);
    if (*error != 0) {
        return nullptr;
    }
    HttpRequestForm form;
    form.method = "GET";
    form.noCache = reload;
    auto request = std::make_unique<HttpRequest>(std::make_unique<HttpRequest::Impl>(shared_, url, form));
    *error = request->Send({}, {});
    if (*error != 0) {
        return nullptr;
    }
    return request;
}

void HttpSession::CancelAll()
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->cancelled = true;
    // The mutex stays held through the loop, so a request being destroyed waits and the pointers
    // stay valid.
    for (HttpRequest::Impl* request : shared_->open) {
        request->Cancel();
    }
}

HttpConnection::HttpConnection(std::shared_ptr<HttpSession::Shared> session, HttpServer server)
    : session_(std::move(session)), server_(std::move(server))
{
}

std::unique_ptr<HttpRequest> HttpConnection::OpenRequest(const HttpRequestForm& form, int* error) const
{
    std::string url = form.secure ? "https://" : "http://";
    url += server_.host;
    if (server_.port != 0) {
        url += ":" + std::to_string(server_.port);
    }
    if (!form.path.starts_with("/")) {
        url += "/";
    }
    url += form.path;
    std::string scheme;
    *error = CheckAddress(url, &scheme);
    if (*error != 0) {
        return nullptr;
    }
    auto impl = std::make_unique<HttpRequest::Impl>(session_, url, form);
    // Send uses the user name and password from here; the host and port are already in the
    // address.
    impl->login = server_;
    return std::make_unique<HttpRequest>(std::move(impl));
}

HttpRequest::HttpRequest(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying the pointer needs the full definition of Impl.
HttpRequest::~HttpRequest() = default;

int HttpRequest::Send(std::string_view headers, std::string_view body) { return impl_->Send(headers, body); }

bool HttpRequest::QueryStatusCode(int* status) const { return impl_->QueryStatusCode(status); }

// Returns what SetProxyCredentials stored; on false both outputs are left untouched.
bool HttpRequest::QueryProxyCredentials(std::string* userName, std::string* password) const
{
    if (impl_->proxyUserName.size() >= kCredentialBufferBytes || impl_->proxyPassword.size() >= kCredentialBufferBytes) {
        return false;
    }
    *userName = impl_->proxyUserName;
    *password = impl_->proxyPassword;
    return true;
}

// Takes effect with the next Send, which hands the values to curl; a transfer already running is
// not changed.
void HttpRequest::SetProxyCredentials(std::string userName, std::string password)
{
    impl_->proxyUserName = std::move(userName);
    impl_->proxyPassword = std::move(password);
}

int HttpRequest::Read(char* buffer, std::size_t size, std::size_t* bytesRead)
{
    return impl_->Read(buffer, size, bytesRead);
}

// Final for this request: a later Send or Read returns ERROR_INTERNET_OPERATION_CANCELLED. The
// caller must keep the request alive during the call.
void HttpRequest::Cancel() { impl_->Cancel(); }

}  // namespace platform
