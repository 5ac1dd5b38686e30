// The engine work that translation requests are handed to once checked: plain-text translation, the
// "ScanSentences" answer, and the engine questions that the request check asks; replaceable as a whole.
#pragma once

#include "platform/Sockets.h"

#include <memory>
#include <string>
#include <string_view>

namespace text {
class TranslationRequest;
struct LanguageIdentification;
}  // namespace text

namespace server {

class HTTPConnectionThread;
struct ClientInfo;

// Every member has a default that answers as the server does when no engine is installed for the work.
// The engine-translation part derives from this class and installs its object with SetTranslationBackEnd.
class TranslationBackEnd {
public:
    virtual ~TranslationBackEnd() = default;

    // Translates the connection's prepared request (its source text as translated, languages, options and
    // server-command flag) and answers the client on *socket. Sets *socket to -1 once it sent the answer or
    // handed the socket on, and returns the text to send instead, or an empty text. requestText is the
    // decoded request body (kept for the problem-request dump). Default: answers a server command; any other
    // request throws the localised "Translation request for unknown language pair" StringException.
    virtual std::u16string TranslateText(HTTPConnectionThread& connection, platform::Socket* socket,
                                         const std::u16string& requestText);

    // Answers "ScanSentences" for the connection's prepared request and sets *socket to -1. Default: the
    // sentence items of the server's own splitter, as when no scanning engine serves the language.
    virtual void ScanSentencesRequest(HTTPConnectionThread& connection, platform::Socket* socket,
                                      const std::u16string& requestText, const ClientInfo& client);

    // Whether an engine (or a two-hop pair of engines) serves the request's language pair in its engine
    // mode. Default: the engine catalogue.
    virtual bool HasEngineForPair(const text::TranslationRequest& request);

    // Whether the identified language should replace the requested source language. Default: the server's
    // rule over the identification's code, confidence and candidates.
    virtual bool IdentifiedLanguageOverrides(const text::LanguageIdentification& result,
                                             std::u16string_view requestedLanguage);

    // Rebuilds target's engine call for the pair (master options of the pair, languages, engine options),
    // working on the connection's request. Default: the master options of the pair, then the two codes.
    virtual void PrepareEngineCall(HTTPConnectionThread& connection, text::TranslationRequest& target,
                                   std::u16string_view sourceCode, std::u16string_view targetCode);
};

// The back end in force (never null); SetTranslationBackEnd(nullptr) restores the default.
std::shared_ptr<TranslationBackEnd> CurrentTranslationBackEnd();
void SetTranslationBackEnd(std::shared_ptr<TranslationBackEnd> backEnd);

}  // namespace server
