// Routing a request by method and exact path, the request arguments, and turning failures into answers.
#include "server/Answers.h"
#include "server/HTTPConnectionThread.h"
#include "server/EngineOptions.h"
#include "server/InvalidTicketText.h"
#include "server/QueryValues.h"
#include "server/RouteHandlers.h"
#include "server/RoutingTexts.h"
#include "server/ServerSettings.h"
#include "server/Dumps.h"
#include "server/LogLines.h"
#include "server/TextLogs.h"
#include "text/URLEncoding.h"
#include "foundation/Exceptions.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"

#include <array>
#include <utility>

namespace server {
namespace {

// Reads one request from a connection, picks a handler by method and exact path, and turns every
// failure into an error answer. The two dispatch methods report success by returning true, which
// means that the reply has been dealt with. An unmatched GET page comes back as false and ends in
// a 404, while an unmatched POST command is logged and thrown as a rejection that ends in a 400.
// The work itself goes to the current route handlers. ParseRequestArgs and ParseBrowseRequest fill
// the connection's request fields, with the URL arguments taking precedence over the body.
std::u16string Widen(const std::string& text) { return platform::MultiByteToWide(platform::SystemCodePage(), text); }

// An answer to a client that is gone cannot be delivered; the connection ends quietly.
void SendErrorReplyQuietly(Socket* socket, std::string_view message, std::string_view status)
{
    try {
        SendErrorReply(socket, message, status);
    } catch (...) {
    }
}

// The pages that control the process; only administrative peers may ask for them.
bool IsAdministrativePage(const std::string& path)
{
    return path == "Quit.htm" || path == "Reboot.htm" || path == "StatusAndRebootIfBad.htm" || path == "ResetCaches" ||
           path == "MinimizeMemoryUsage.htm";
}

// Names are compared exactly and with case. Commands that need a flag, a stored body or a
// different call are matched in DispatchPostCommand before this table is searched, so a name added
// here must not be one of those.
constexpr std::pair<std::string_view, Route> kPostRoutes[] = {
    {"GetGoogleLanguagePairs", Route::GetGoogleLanguagePairs},
    {"GetAlternateWords", Route::GetAlternateWords},
    {"GetAlternateWord", Route::GetAlternateWords},
    {"SetAlternateWord", Route::SetAlternateWord},
    {"GetEngineFeatures", Route::GetEngineFeatures},
    {"GetEngineName", Route::GetEngineName},
    {"GetDictionaryMetaData", Route::GetDictionaryMetaData},
    {"GetFieldUINames", Route::GetFieldUINames},
    {"GetDictionaryInfo", Route::GetDictionaryInfo},
    {"Browse", Route::Browse},
    {"CreateDictionary", Route::CreateDictionary},
    {"DeleteDictionary", Route::DeleteDictionary},
    {"UpdateEntry", Route::UpdateEntry},
    {"PrivateCommand", Route::PrivateCommand},
};

std::u16string GetTicketValue(const std::u16string& body)
{
    // The prefixed element is preferred; the bare name is looked up only when the first gives an
    // empty text.
    std::u16string ticket = GetElementTextW(body, u"t:TicketValue");
    return ticket.empty() ? GetElementTextW(body, u"TicketValue") : ticket;
}

}  // namespace

void HTTPConnectionThread::ProcessRequest()
{
    try {
        std::u16string body;
        ReadRequest(body);
        // This early answer returns before the statistics call, so such a request is not counted.
        if (path_.empty() || method_.empty()) {
            int language = foundation::CurrentUiLanguage();
            SendErrorReply(&socket_, ErrorAnswerBytes(FailureText(language), language), "500");
            return;
        }
        // Methods are compared in lower case. One other than get or post leaves this false and is
        // answered with 404.
        bool handled = false;
        if (method_ == "get") {
            handled = DispatchGetPage(path_, body);
        } else if (method_ == "post") {
            handled = DispatchPostCommand(path_, body);
        }
        // Reached only when dispatch returns normally. A thrown rejection skips it, which is why
        // the first catch block does its own counting.
        CurrentRouteHandlers()->RecordCommandStats(*this, handled);
        if (!handled) {
            SendErrorReply(&socket_, "", "404");
        }
    } catch (const RejectedCommandException& rejected) {
        // The rejection leaves the dispatch by throwing; it still counts, as a command nothing handled.
        CurrentRouteHandlers()->RecordCommandStats(*this, false);
        // Text() goes straight from UTF-16 to the code page of the answer. The exception's own
        // message has already been through the system code page, which may lack some of its
        // characters.
        SendErrorReplyQuietly(&socket_, ErrorAnswerBytes(rejected.Text(), rejected.Language()), "400");
    } catch (const InvalidTicketException& refused) {
        SendErrorReplyQuietly(&socket_, ErrorAnswerBytes(refused.Text(), refused.Language()), "400");
    } catch (const foundation::QuorvantaException& failure) {
        // The message is produced in the request's language on this thread only.
        int language = foundation::LanguageCodeToUiLanguage(uiLanguageCode);
        // Declared outside the block so that the language override ends before the reply is sent.
        std::string message;
        {
            foundation::ScopedUiLanguageOverride inRequestLanguage(language);
            message = failure.GetMessage();
        }
        SendErrorReplyQuietly(&socket_, ErrorAnswerBytesFromSystem(message, language), "400");
    } catch (...) {
        // ParseRequestArgs updates uiLanguageCode, so a failure before that point uses the value
        // the connection already had.
        int language = foundation::LanguageCodeToUiLanguage(uiLanguageCode);
        SendErrorReplyQuietly(&socket_, ErrorAnswerBytes(FailureText(language), language), "500");
    }
}

// Returns false both for an unknown page and for a handler that declines, and the caller answers
// either with 404. Handlers receive the widened path as their argument, and the flag is false for
// every page.
bool HTTPConnectionThread::DispatchGetPage(const std::string& path, const std::u16string& /*body*/)
{
    // Checked before any handler can run. A refused peer gets the same 404 as for an unknown page.
    if (IsAdministrativePage(path) && !IsAdministrativePeer()) {
        return false;
    }
    auto handlers = CurrentRouteHandlers();
    std::u16string widePath = Widen(path);
    // Four pages share one route, so the path passed on is what tells them apart.
    if (path == "Status.htm" || path == "StatusAndRebootIfBad.htm" || path == "Reboot.htm" ||
        path == "StatusAndRefresh.htm") {
        return handlers->Handle(Route::StatusPage, *this, widePath, false);
    }
    if (path == "ServiceDescription_Translator.xml") {
        return handlers->Handle(Route::ServiceDescription, *this, widePath, false);
    }
    if (path == "VersionInfo.htm") {
        return handlers->Handle(Route::VersionInfo, *this, widePath, false);
    }
    if (path == "ResetCaches") {
        return handlers->Handle(Route::ResetCaches, *this, widePath, false);
    }
    if (path == "MinimizeMemoryUsage.htm") {
        return handlers->Handle(Route::MinimizeMemoryUsage, *this, widePath, false);
    }
    if (path == "Quit.htm") {
        return handlers->Handle(Route::Quit, *this, widePath, false);
    }
    // A path that starts with the query itself names no page; the whole of it, question mark
    // included, goes to the handler.
    if (!path.empty() && path[0] == '?') {
        return handlers->Handle(Route::TranslateWebPage, *this, widePath, false);
    }
    return false;
}

// Returns true or throws, never false, so a POST cannot reach the 404 in ProcessRequest.
bool HTTPConnectionThread::DispatchPostCommand(const std::string& path, const std::u16string& body)
{
    auto handlers = CurrentRouteHandlers();
    bool handled = false;
    if (path == "GetInstalledLanguagePairs" || path == "GetInstalledLanguagePairs/") {
        // Two-hop pairs are included unless the query says NoComposite=1; a missing argument or
        // another value keeps them.
        HandleGetInstalledLanguagePairs(GetQueryValue(u"NoComposite=", queryText_, u"") != u"1");
        return true;
    }
    if (path == "GetInstalledLanguagePairs_NCP") {
        HandleGetInstalledLanguagePairs(false);
        return true;
    }
    if (path == "GetGoogleLanguages") {
        handled = handlers->Handle(Route::GetGoogleLanguages, *this, body,
                                   GetQueryValue(u"SuppressOverlaps=", queryText_, u"") == u"1");
    } else if (path == "ScanSentences") {
        SetRequestText(body);
        handled = handlers->Handle(Route::ScanSentences, *this, GetRequestText(), false);
    } else if (path == "Translation" || path == "Translation/") {
        if (ShouldLogLastRequest()) {
            SetRequestText(body);
        }
        WriteInputFile(body);
        bool raw = GetQueryValue(u"usingProxy=", queryText_, u"") == u"1";
        // No value means not handled and leads to the rejection below. An empty text still counts
        // as handled.
        std::optional<std::u16string> answer = handlers->HandleTranslation(*this, body, raw);
        handled = answer.has_value();
        // The raw answer is sent as bare UTF-8 without a header or length, so closing the socket
        // is what marks its end.
        if (handled && raw) {
            SendNarrowString(socket_, platform::WideToMultiByte(platform::CP_UTF8, *answer));
            CloseClientSocket(&socket_);
        }
    } else {
        for (const auto& [name, route] : kPostRoutes) {
            if (path == name) {
                // A handler that returns false ends the search too, and its command is rejected
                // like an unknown one.
                handled = handlers->Handle(route, *this, body, false);
                break;
            }
        }
    }
    if (!handled) {
        LogUnknownCommand(body);
        throw RejectedCommandException(foundation::CurrentUiLanguage());
    }
    return true;
}

void HTTPConnectionThread::WriteInputFile(const std::u16string& body) const
{
    WriteInputFileDump(body, GetAlwaysWriteInputToFile());
}

void HTTPConnectionThread::LogUnknownCommand(const std::u16string& body)
{
    if (!IsRequestLoggingEnabled()) {
        return;
    }
    AppendToErrorLog(FormatUnknownCommandLine(GetPeerAddress(), GetTicketValue(body), path_));
}

// The steps depend on their order: first the request document or option list, then the single
// arguments that override it, and last the settings derived from both.
void HTTPConnectionThread::ParseRequestArgs(const std::u16string& body)
{
    std::u16string operation = GetQueryValue(u"op=", argumentText, u"");
    bool optionsFromArguments = false;
    if (!argumentText.empty() && !operation.empty()) {
        // The arguments carry a request document of their own; a proxy takes only its option list.
        text::TranslationRequest scratch;
        scratch.ParseRequest(operation);
        // The proxy's options sit URL-encoded in the "op=" option inside the document that "op="
        // carried. Without usingProxy=1 the scratch request is dropped and the body is parsed
        // instead.
        if (GetQueryValue(u"usingProxy=", argumentText, u"") == u"1") {
            LoadOptions(text::URLDecodeW(scratch.GetOptionOrDefault(u"op=", u"")));
            optionsFromArguments = true;
        }
    }
    if (!optionsFromArguments) {
        ParseRequest(body);
    }
    if (!argumentText.empty()) {
        // Only a non-empty argument overrides: with "src=de" a body that names another source
        // language still gives de, while "src=" leaves the body's value.
        std::u16string value = GetQueryValue(u"src=", argumentText, u"");
        if (!value.empty()) {
            sourceLang = value;
        }
        value = GetQueryValue(u"trg=", argumentText, u"");
        if (!value.empty()) {
            targetLang = value;
        }
        value = GetQueryValue(u"ui=", argumentText, u"");
        if (!value.empty()) {
            uiLang = value;
        }
        value = GetQueryValue(u"DetectSourceLanguage=", argumentText, u"");
        if (!value.empty()) {
            SetOption(u"DetectSourceLanguage", value, false);
        }
        // Emptied once applied, so a second call would not apply the same overrides again.
        argumentText.clear();
    }
    // From here on, error answers built in ProcessRequest use the language of this request.
    if (!uiLang.empty()) {
        uiLanguageCode = uiLang;
    }
    // The option is stored inverted, so without TickleSocket noTickle is true. This line and the
    // engine options come last in order to see the overrides above.
    noTickle = !GetBoolOption(u"TickleSocket", false);
    BuildEngineOptions(*this, *this);
}

void HTTPConnectionThread::ParseBrowseRequest(const std::u16string& body)
{
    // The search parameters take the place of the source text; their XML escapes are undone first.
    SetSourceText(UnescapeXML(GetElementTextW(body, u"t:SearchParams")));
    ParseRequestArgs(body);
}

void HTTPConnectionThread::HandleGetInstalledLanguagePairs(bool withTwoHopPairs)
{
    SendUtf8Reply(CurrentRouteHandlers()->GetInstalledLanguagePairsXml(withTwoHopPairs), true);
}

}  // namespace server
