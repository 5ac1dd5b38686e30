// The HTTP client session: connection handling, whole-body reads, GetURL, Get, Post and the send with retries.
#include "webaccess/InternetSession.h"

#include "foundation/CharsetTable.h"
#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "foundation/FileUtilities.h"
#include "platform/InternetErrors.h"
#include "platform/TickCount.h"
#include "webaccess/HGXOptions.h"
#include "webaccess/HttpWorkers.h"
#include "webaccess/ProxyCredentialsDialog.h"
#include "webaccess/ResponseChunks.h"
#include "webaccess/ServerAddress.h"
#include "webaccess/StatusReport.h"
#include "webaccess/WebAccessTexts.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace webaccess {
namespace {

// Fetches addresses and exchanges requests with one server. Calls for a server path first pass
// EnsureConnected, which keeps or replaces the single connection, then open a request, hand its
// send to a time-limited worker and read the answer in pieces on the calling thread. Get collects
// the whole body before decoding it, while Post decodes as pieces arrive. No connection gives
// empty text, but a failed open, send or read of a request throws. SendHttpRequest uses no session
// state and does one send with its retries.
constexpr std::uint32_t kDataSendTimeoutMilliseconds = 5000;
constexpr std::uint32_t kComplaintIntervalMilliseconds = 30000;
constexpr std::size_t kReadPieceBytes = 10000;
constexpr std::size_t kInitialAnswerBytes = 5000;
constexpr std::uint32_t kDecodeIntervalMilliseconds = 100;
constexpr int kSendTries = 3;
constexpr const char* kXmlContentHeader = "Content-Type: text/xml; charset=utf-8\r\n";

// Process-wide; a lost update between threads only moves the next complaint.
std::atomic<std::uint32_t> lastComplaint{0};
std::atomic<bool> complaintClockStarted{false};

// At least doubles the capacity when it grows, so many small pieces cost few copies. With 4000
// bytes in a capacity of 5000, a piece of 10000 reserves 14000, as twice 5000 is too little; 3000
// more then reserve 28000.
void AppendGrowing(std::string& bytes, const char* piece, std::size_t count)
{
    if (bytes.size() + count > bytes.capacity()) {
        bytes.reserve(std::max(bytes.capacity() * 2, bytes.size() + count));
    }
    bytes.append(piece, count);
}

}  // namespace

InternetSession::InternetSession() { Open(); }

InternetSession::InternetSession(const std::string& address)
{
    Connect(address);
    hasHost_ = true;
}

InternetSession::~InternetSession()
{
    connect_.reset();
    internet_.reset();
}

bool InternetSession::Open()
{
    // The settings below go only to a new handle; an open session keeps those it was created with.
    if (internet_) {
        return true;
    }
    DialIfOffline();
    internet_ = std::make_unique<platform::HttpSession>(kSessionAgent);
    internet_->SetDataSendTimeout(kDataSendTimeoutMilliseconds);
    if (IsLocalInstallation()) {
        internet_->SetDirect();
    }
    return true;
}

void InternetSession::DialIfOffline()
{
    // This system is never offline in the dial-up sense: there is no connection to dial, so nothing to ask.
}

bool InternetSession::EnsureConnected()
{
    // Without a host of its own the session asks for the configured host on each call, so a
    // changed option makes Connect replace the connection.
    return Connect(hasHost_ ? host_ : GetTranslationHostURL());
}

bool InternetSession::Connect(const std::string& address)
{
    ServerAddress server = SplitServerAddress(address);
    if (Open()) {
        std::string userName = GetHostUserName();
        std::string password = GetHostUserPassword();
        if (connect_ && (server.host != host_ || userName != userName_ || password != password_)) {
            connect_.reset();
        }
        if (!connect_) {
            int error = 0;
            connect_ = internet_->Connect({server.host, server.port, userName, password}, &error);
            // Stored only on success, so these describe the last connection made, and the next
            // call compares against them.
            if (connect_) {
                host_ = server.host;
                userName_ = userName;
                password_ = password;
            }
        }
    }
    std::uint32_t now = platform::GetTickCount();
    // The first call in the process starts the clock, so failures in the first 30 seconds stay
    // silent.
    if (!complaintClockStarted.exchange(true)) {
        lastComplaint = now;
    }
    if (connect_) {
        return true;
    }
    // Unsigned subtraction stays right when the tick count wraps: from 4294967000 to 40000 is
    // 40296 ms, which is over 30000 and reports.
    if (now - lastComplaint.load() > kComplaintIntervalMilliseconds) {
        ReportStatus(1, NoResponseFromServerText(server.host));
        lastComplaint = now;
    }
    return false;
}

std::string InternetSession::ReadAll(platform::HttpRequest& handle)
{
    std::string bytes;
    bytes.reserve(kInitialAnswerBytes);
    std::vector<char> buffer(kReadPieceBytes + 1);
    for (;;) {
        std::size_t count = 0;
        int error = handle.Read(buffer.data(), kReadPieceBytes, &count);
        if (error != 0) {
            throw foundation::HttpErrorException("InternetReadFile", host_, error);
        }
        // Zero bytes without an error mark the end of the body. Bytes gathered before an error are
        // lost with the exception.
        if (count == 0) {
            return bytes;
        }
        AppendGrowing(bytes, buffer.data(), count);
    }
}

std::string InternetSession::GetURL(const std::string& address, bool reload, int timeoutMilliseconds)
{
    if (address.starts_with("file:///")) {
        // The path is absolute: what follows "file://".
        try {
            return foundation::ConvertToNarrow(
                foundation::ReadTextFile(std::string_view(address).substr(7), foundation::kCodePageUtf8, false),
                foundation::kCodePageUtf8);
        } catch (...) {
            return {};
        }
    }
    // A limited fetch runs on the worker's own session, so CancelAll on this one does not stop it.
    if (timeoutMilliseconds != -1) {
        return FetchURLWithTimeout(address, reload, static_cast<std::uint32_t>(timeoutMilliseconds));
    }
    if (!Open()) {
        return {};
    }
    int error = 0;
    InternetHandle handle = internet_->OpenUrl(address, reload, &error);
    if (!handle) {
        return {};
    }
    return ReadAll(*handle);
}

std::u16string InternetSession::Get(const std::string& path, int timeoutMilliseconds, bool secure)
{
    if (!EnsureConnected()) {
        return {};
    }
    platform::HttpRequestForm form;
    form.method = "GET";
    form.path = path;
    form.http10 = true;
    form.secure = secure;
    int error = 0;
    InternetHandle request = connect_->OpenRequest(form, &error);
    if (!request) {
        throw foundation::HttpErrorException("HttpOpenRequest", host_, error);
    }
    // The worker uses the request by reference. This call returns or throws only after the worker
    // has ended, so the handle outlives its use.
    SendRequestWithTimeout({}, host_, *request, timeoutMilliseconds);
    std::string bytes = ReadAll(*request);
    int codePage = foundation::CodePageFromCharsetDeclaration(bytes, nullptr, foundation::kCodePageUtf8);
    return foundation::ConvertToWide(bytes, codePage);
}

std::u16string InternetSession::Post(const std::string& path, std::u16string_view body, int timeoutMilliseconds)
{
    if (!EnsureConnected()) {
        return {};
    }
    platform::HttpRequestForm form;
    form.method = "POST";
    form.path = path;
    form.noCache = true;
    int error = 0;
    InternetHandle request = connect_->OpenRequest(form, &error);
    if (!request) {
        throw foundation::HttpErrorException("HttpOpenRequest", host_, error);
    }
    std::string utf8 = foundation::ConvertToNarrow(body, foundation::kCodePageUtf8);
    SendRequestWithTimeout(utf8, host_, *request, timeoutMilliseconds);

    std::string pending;
    std::u16string text;
    pending.reserve(utf8.size() * 4);
    text.reserve(utf8.size() * 4);
    std::vector<char> buffer(kReadPieceBytes + 1);
    std::uint32_t lastDecode = platform::GetTickCount();
    for (;;) {
        std::size_t count = 0;
        error = request->Read(buffer.data(), kReadPieceBytes, &count);
        if (error != 0) {
            throw foundation::HttpErrorException("InternetReadFile", host_, error);
        }
        if (count == 0) {
            break;
        }
        AppendGrowing(pending, buffer.data(), count);
        std::uint32_t now = platform::GetTickCount();
        // Tested only after a read returns, so a stalled answer triggers no delivery; quick small
        // pieces gather in pending and are decoded together.
        if (now - lastDecode > kDecodeIntervalMilliseconds) {
            DeliverResponseChunk(pending, text);
            lastDecode = now;
        }
    }
    DeliverFinalResponseChunk(pending, text);
    return text;
}

std::u16string InternetSession::GetStatusPage() { return Get("Status.htm", -1, false); }

void InternetSession::CancelAll()
{
    if (internet_) {
        internet_->CancelAll();
    }
}

void SendHttpRequest(const std::string& body, const std::string& address, platform::HttpRequest& request)
{
    int error = 0;
    // With a 407 each time, the first failure re-applies the login found on the request, the
    // second asks the user and the third gives up. Without a readable login the dialog comes after
    // the first failure already.
    for (int attempt = 1;; ++attempt) {
        error = request.Send(kXmlContentHeader, body);
        if (error == 0) {
            return;
        }
        // Tested before the dialog, so the user is not asked for a login that no further try would
        // use.
        if (attempt == kSendTries) {
            break;
        }
        int status = 0;
        // Only a proxy's demand for a login leads to another try; any other status, or none, ends
        // the loop with the error of the send.
        if (!request.QueryStatusCode(&status) || status != 407) {
            break;
        }
        std::string userName;
        std::string password;
        bool readable = request.QueryProxyCredentials(&userName, &password);
        if (!readable || attempt != 1) {
            if (ShowProxyCredentialsDialog(request, platform::ERROR_INTERNET_INCORRECT_PASSWORD) !=
                platform::ERROR_INTERNET_FORCE_RETRY) {
                break;
            }
            // The login as the dialog left it on the request.
            if (!request.QueryProxyCredentials(&userName, &password)) {
                break;
            }
        }
        request.SetProxyCredentials(userName, password);
    }
    throw foundation::HttpErrorException("HttpSendRequest", address, error);
}

}  // namespace webaccess
