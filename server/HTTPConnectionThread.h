// One accepted connection: its own thread reads one HTTP/1.0 request, routes it, answers and deletes itself.
#pragma once

#include "server/ClientInfo.h"
#include "server/RequestContext.h"
#include "platform/Sockets.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {
class OsThread;
}

namespace server {

using platform::Socket;

class HTTPConnectionThread : public RequestContext {
public:
    // Takes the socket and starts the thread; the object deletes itself when the thread ends. Throws the
    // errno (an int) when the thread cannot be created; the socket is then still the caller's.
    explicit HTTPConnectionThread(Socket socket);
    ~HTTPConnectionThread();
    HTTPConnectionThread(const HTTPConnectionThread&) = delete;
    HTTPConnectionThread& operator=(const HTTPConnectionThread&) = delete;

    // The connection's socket field: answers take a pointer to it and set it to -1 when they close it.
    Socket* SocketField() { return &socket_; }

    // The peer's dotted IPv4 address, or "error :" and the WinSock error number.
    std::string GetPeerAddress() const;
    // Whether the peer may ask for the pages that control the process: loopback or "AdminAddresses".
    bool IsAdministrativePeer() const;

    void SetSourceText(std::u16string text);

    // Reading (steps of ProcessRequest, public for the handlers that need the pieces).
    void SplitPostQuery();
    std::u16string GetRequestBody(int codePage, const std::string& body, bool detect);

    // Routing: reads the request, dispatches it and turns every failure into an error answer. Never throws.
    void ProcessRequest();
    bool DispatchGetPage(const std::string& path, const std::u16string& body);
    bool DispatchPostCommand(const std::string& path, const std::u16string& body);

    // Fills the request record from the body and the argument text.
    void ParseRequestArgs(const std::u16string& body);
    void ParseBrowseRequest(const std::u16string& body);

    void HandleGetInstalledLanguagePairs(bool withTwoHopPairs);
    // "VersionInfo.htm" and "ServiceDescription_Translator.xml": answers with a length, of type xml.
    void HandleVersionInfo();
    void HandleServiceDescription();

    // Dictionary services and engine features: each handler sends its builder's text as an XML answer.
    void HandleGetAlternateWords(const std::u16string& body);
    void HandleSetAlternateWord(const std::u16string& body);
    void HandleGetDictionaryMetaData(const std::u16string& body);
    void HandleGetFieldUINames(const std::u16string& body);
    void HandleGetDictionaryInfo(const std::u16string& body);
    void HandleCreateDictionary(const std::u16string& body);
    void HandleDeleteDictionary(const std::u16string& body);
    void HandleUpdateEntry(const std::u16string& body);
    void HandlePrivateCommand(const std::u16string& body);
    void HandleGetEngineName(const std::u16string& body);
    void HandleGetEngineFeatures(const std::u16string& body);
    // Streams the browse answer on *socket and sets *socket to -1. The browse, alternative-word and user
    // choice builders refuse an unknown pair and an engine that will not start (StringException); the
    // other dictionary builders answer empty or "Error" instead.
    void BuildBrowseReply(Socket* socket, const std::u16string& body);
    std::u16string BuildGetAlternateWordsReply(const std::u16string& body);
    std::u16string BuildSetAlternateWordReply(const std::u16string& body);
    std::u16string BuildGetDictionaryMetaDataReply(const std::u16string& body);
    std::u16string BuildGetFieldUINamesReply(const std::u16string& body);
    std::u16string BuildGetDictionaryInfoReply(const std::u16string& body);
    std::u16string BuildCreateDictionaryReply(const std::u16string& body);
    std::u16string BuildDeleteDictionaryReply(const std::u16string& body);
    std::u16string BuildUpdateEntryReply(const std::u16string& body);
    std::u16string BuildPrivateCommandReply(const std::u16string& body);
    // The display name of the request's pair in its UI language; the pair's features text.
    std::u16string GetEngineName(const std::u16string& body);
    std::u16string BuildGetEngineFeaturesReply(const std::u16string& body);

    // The ticket gates of "Translation" and "ScanSentences": the client record, or InvalidTicketException
    // when the client is refused.
    bool CheckServiceTicket(ClientInfo& client) const;
    ClientInfo PreflightRequest(const std::u16string& body, bool raw, const std::u16string& pageRequest);

    // Translation request handling. HandleTranslation answers "Translation" (and the web-page route's internal
    // request, with its page request text); in raw mode it returns the answer text instead of sending it.
    // Failures outside the exception family become the localised unexpected-failure StringException.
    std::u16string HandleTranslation(const std::u16string& body, bool raw, const std::u16string& pageRequest);
    void HandleScanSentences(const std::u16string& requestText);
    void HandleBrowse(const std::u16string& body);
    // Takes the source text out of the request and checks the request: the ready answer (a "W" or "I"
    // element, or the no-translation marker) when it is answered without translation, else empty.
    std::u16string PrepareToTranslate(Socket* socket, const std::u16string& body, ClientInfo& client,
                                      const std::u16string& pageRequest, const std::u16string& queryText);
    std::u16string ValidateTranslateRequest(Socket* socket, const std::u16string& body, ClientInfo& client,
                                            const std::u16string& pageRequest, const std::u16string& queryText);
    // Translates the checked request by its document kind; the raw answer or empty. problem, when given,
    // gets the "W" element of a request that could not be translated after all (and was answered so).
    std::u16string TranslateRequest(Socket* socket, const std::u16string& body, bool raw,
                                    const std::u16string& pageRequest, std::u16string* problem = nullptr);
    // Converting other document formats: no conversion applies to any format.
    bool ConvertDocumentFormat();
    // The account check of this request with the connection's server-command flag.
    bool CheckAccountAllowance(std::int32_t length, bool early, std::u16string& message);

    // One answer with a length on the connection's socket.
    void SendReply(std::string_view body, bool xml);
    void SendUtf8Reply(std::u16string_view text, bool xml);

    // The set-up of the first connection of the process; later calls wait until it is done, then return.
    static void InitServerOnce();
    // Loads the engine catalogue and the language identifier and empties the document-conversion folder.
    static void WarmUpServer();

    // Counts the routed request in the per-command statistics (handled: a handler took it).
    void RecordCommandStats(bool handled);

    // The status pages: the page of the type (0 status, 1 reboot if bad, 2 reboot, 3 refresh), sent as an
    // HTML answer; the process ends afterwards when the report says so. The body is not used.
    void SendStatusPage(const std::u16string& body, int type, bool details);
    // The page's body text and the watchdog (engine reset, connection scan, reboot decision).
    std::string BuildStatusReport(const std::u16string& body, int type, bool& reboot, bool details);
    // "ResetCaches": empties the caches that depend on the database and reconnects.
    void HandleResetCaches();
    // "Quit.htm": resets the engine caches and ends the process with exit code 1, without an answer.
    void HandleQuit();
    // "MinimizeMemoryUsage.htm": logs the request, resets the engine caches, answers an empty page.
    void HandleMinimizeMemoryUsageRequest();

    // While request logging is on, the status text becomes the start line of the request.
    void LogRequestStart(const ClientInfo& client, std::string_view preparedText);

    // The end of every translation request: the statistics, then a record in the database or, when it
    // cannot be written there, a line in the request log. translated is false when the prepared text
    // answered the request instead of a translation.
    void LogRequest(const ClientInfo& client, bool translated, const std::u16string& preparedText);
    // True when the connection was up, so that the record counts as written (also when the call failed).
    bool LogRequestToDB(std::uint32_t elapsedMilliseconds, const ClientInfo& client);
    // The database's id of a client name, fetched once per process; 0 while the database is down (not
    // cached) or when the procedure failed (cached).
    static std::int32_t AddCustomer(const std::u16string& clientName);

    // Read by the status page while the connection's own thread writes them.
    std::string GetStatusText() const;
    void SetStatusText(std::string text);
    std::u16string GetRequestText() const;
    void SetRequestText(std::u16string text);
    std::int32_t GetBodyLength() const;
    std::string GetErrorLogFileName() const;
    void SetLogFileNames(std::string requestLog, std::string errorLog);
    std::string GetRequestLogFileName() const;

    std::uint32_t GetThreadStartTick() const { return threadStartTick_.load(std::memory_order_relaxed); }
    std::uint32_t GetRequestReadTick() const { return requestReadTick_; }
    const std::string& GetPath() const { return path_; }
    const std::string& GetMethod() const { return method_; }
    const std::u16string& GetQueryText() const { return queryText_; }

private:
    static void ThreadProc(HTTPConnectionThread* connection);
    int ThreadMain();
    void ReadRequest(std::u16string& body);
    void WriteInputFile(const std::u16string& body) const;
    void LogUnknownCommand(const std::u16string& body);

    std::unique_ptr<platform::OsThread> thread_;
    Socket socket_;
    // Read by the status page from other threads.
    std::atomic<std::uint32_t> threadStartTick_{0};
    std::uint32_t requestReadTick_ = 0;
    std::string path_;
    std::string method_;
    std::u16string queryText_;

    // Guards the fields that the status page reads.
    mutable std::mutex fieldsLock_;
    std::int32_t bodyLength_ = 0;
    std::string requestLogFileName_;
    std::string errorLogFileName_;
    std::string statusText_;
    std::u16string requestText_;
};

}  // namespace server
