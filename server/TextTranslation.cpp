// Plain-text translation: items, server commands, the outside services or the engines, the problem dump.
#include "server/TextTranslation.h"

#include "server/Dumps.h"
#include "server/EngineTranslation.h"
#include "server/OutsideServices.h"
#include "server/SentenceScanning.h"
#include "server/ServerCommands.h"
#include "server/ServerSettings.h"
#include "server/SocketWriter.h"
#include "text/ElementReading.h"

namespace server {

namespace {

// Turns a prepared request into sentence items and picks who translates them. TranslateText takes
// the items from the batch elements or from a scan of the whole text, unless the text was a server
// command. It then tries the remote service, Google and finally the engines with their cache, in
// that order.
constexpr int kOpeningTagLength = 3;  // "<S>"
constexpr int kClosingTagLength = 4;  // "</S>"

}  // namespace

void ScanBatchElements(RequestContext& request)
{
    const std::u16string& source = request.sourceText;
    std::ptrdiff_t position = 0;
    for (;;) {
        std::u16string element = text::GetElementText(source, u"S", position);
        if (position < 0) {
            return;
        }
        // An empty element yields no item, but position has moved on, so the loop still advances.
        if (element.empty()) {
            continue;
        }
        std::vector<text::SentenceItem> found;
        ScanSentencesWithEngine(request, element, found, false);
        if (found.empty()) {
            continue;
        }
        // An element with a single sentence gets both additions on the same item, 3 in front and 4
        // behind.
        found.front().leadingLength += kOpeningTagLength;
        found.back().trailingLength += kClosingTagLength;
        for (text::SentenceItem item : found) {
            // The scan counted from the start of the element, while the request's items count from
            // the start of the whole source text.
            item.start += static_cast<int>(position);
            request.sentenceItems.push_back(item);
        }
    }
}

std::u16string TranslateText(RequestContext& request, platform::Socket* socket, const std::u16string& requestDocument,
                             const std::string& peerAddress)
{
    // A batch request is never tried as a server command.
    if (request.GetBoolOption(u"Batch", false)) {
        ScanBatchElements(request);
    } else if (HandleServerCommand(socket, {request.serverCommand, request.sourceText, request.ticket, peerAddress})) {
        return {};
    } else {
        ScanSentencesWithEngine(request, request.sourceText, request.sentenceItems, false);
    }

    std::shared_ptr<OutsideTranslationServices> services = CurrentOutsideServices();
    // Tested before Google, so a request that sets this option goes to the remote service when
    // both support the pair.
    if (request.GetOptionOrDefault(u"QZTranslate", u"0") != u"0" &&
        services->IsRemoteServicePair(request.sourceLang, request.targetLang)) {
        return services->TranslateWithRemoteService(request, socket);
    }
    if (HasGoogleTranslateKey() && services->IsGoogleLanguagePair(request.sourceLang, request.targetLang)) {
        return services->TranslateWithGoogle(request, socket);
    }

    std::u16string out;
    if (!TranslateWithCache(request, socket, platform::INVALID_SOCKET, true, request.sourceText, out)) {
        WriteBadEngineDump(requestDocument);
    }
    // Every path above has sent and closed the answer or handed the socket on; this only makes sure.
    CloseClientSocket(socket);
    return {};
}

}  // namespace server
