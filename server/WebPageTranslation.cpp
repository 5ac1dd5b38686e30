// Web-page translation: the page named in a GET query is fetched, translated as an HTML document through
// the ordinary translation request and answered as a page.
#include "server/HTTPConnectionThread.h"

#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"
#include "server/Answers.h"
#include "server/RequestBody.h"
#include "server/RoutingTexts.h"
#include "server/ServerSettings.h"
#include "server/WebPageFetchPolicy.h"
#include "server/WebPageQuery.h"
#include "text/URLEncoding.h"
#include "webaccess/InternetSession.h"
#include "webaccess/TranslateRequest.h"

#include <atomic>
#include <memory>

namespace server {
namespace {

constexpr int kAuthenticatedFetchMilliseconds = 30000;
constexpr int kFetchMilliseconds = 120000;

constexpr std::u16string_view kNotAWebAddressText = u"The page address must begin with http:// or https://.";
constexpr std::u16string_view kRefusedPeerText = u"Pages are not fetched from this address.";

// The page's bytes, or nothing; refused gets whether the rule turned away a server that the fetch reached for.
std::string FetchPage(const std::string& address, int timeoutMilliseconds, bool& refused)
{
    auto turnedAway = std::make_shared<std::atomic<bool>>(false);
    webaccess::InternetSession session;
    // Runs on the fetch's worker, which may outlive this call when the time limit passes.
    session.SetPeerFilter([turnedAway](const std::string& peer, int port) {
        if (IsAllowedWebPagePeer(peer, port)) {
            return true;
        }
        turnedAway->store(true);
        return false;
    });
    std::string page = session.GetURL(address, false, timeoutMilliseconds);
    refused = page.empty() && turnedAway->load();
    return page;
}

}  // namespace

void HTTPConnectionThread::HandleTranslateWebPage(const std::u16string& path)
{
    const WebPageQuery query = ReadWebPageQuery(path);
    const int timeout = IsAuthenticationRequired() ? kAuthenticatedFetchMilliseconds : kFetchMilliseconds;
    const std::string address = text::URLDecode(platform::WideToMultiByte(platform::SystemCodePage(), query.address));

    // The address comes from the client: nothing but a web page on another server is fetched for it.
    std::string bytes;
    if (!address.empty()) {
        const int language = foundation::CurrentUiLanguage();
        if (!IsWebPageAddress(address)) {
            SendErrorReply(&socket_, ErrorAnswerBytes(kNotAWebAddressText, language), "400");
            return;
        }
        bool refused = false;
        bytes = FetchPage(address, timeout, refused);
        if (refused) {
            SendErrorReply(&socket_, ErrorAnswerBytes(kRefusedPeerText, language), "400");
            return;
        }
    }

    int codePage = -1;
    try {
        codePage = DetectTextCodePage(bytes, charsetName, platform::WideToMultiByte(platform::CP_UTF8, query.sourceLanguage));
    } catch (const foundation::SilentException&) {
        codePage = -1;
    }
    if (codePage == -1) {
        codePage = platform::CP_UTF8;
    }
    const std::u16string page = ConvertToWide(codePage, bytes);

    const std::u16string request = webaccess::BuildRemoteTranslateRequest(query.sourceLanguage, query.targetLanguage,
                                                                          query.ticket, page, query.options);
    const std::u16string translated = HandleTranslation(request, true, query.pageRequest);
    SendOkReply(&socket_, platform::WideToMultiByte(platform::CP_UTF8, translated), false);
}

}  // namespace server
