// Building and sending the sentence answer of an outside service.
#include "server/OutsideBatchTranslation.h"

#include "server/GoogleTranslation.h"
#include "server/RemoteTranslationService.h"
#include "server/ServerSettings.h"
#include "server/SocketWriter.h"
#include "server/TranslateAnswer.h"
#include "text/TextScrambler.h"
#include "text/TranslationPostProcessing.h"
#include "text/XMLBuilders.h"

#include <algorithm>
#include <string>

namespace server {

namespace {

// The whole answer is built in memory before anything is sent, so the client receives nothing
// until the last item is translated. BuildOutsideServiceAnswer cuts each item from the source
// text, calls the translator and adds the characters around the item. TranslateBatchWith then
// scrambles the result if asked, writes it and closes the socket, in that order. The two service
// drivers differ only in the function they pass in.
constexpr std::size_t kOutputReservePerItem = 500;
constexpr std::size_t kPieceReserve = 1000;

// The characters of [start, start + length) that lie inside the text.
std::u16string_view SourcePart(std::u16string_view source, int start, int length)
{
    // A range that starts outside the text gives an empty view, while one that only runs past the
    // end is cut: start 10 and length 5 in 12 characters give 2.
    if (length <= 0 || start < 0 || static_cast<std::size_t>(start) >= source.size()) {
        return {};
    }
    return source.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

std::u16string Decimal(int value)
{
    // Decimal digits and the minus sign are plain ASCII, so widening them one by one gives valid
    // UTF-16.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string BuildOutsideServiceAnswer(RequestContext& request, const SentenceTranslator& translate)
{
    const bool bareText = request.transVersion == 0 && request.documentFormat == "text";
    const bool notBatch = !request.GetBoolOption(u"Batch", false);
    const std::u16string_view source = request.sourceText;
    auto cleanedUp = [&](int start, int length) {
        return text::PostProcessTranslation(request, SourcePart(source, start, length), notBatch);
    };

    std::u16string output;
    // The reserve only saves regrowth and sets no limit: 10 items reserve 5000 characters, and a
    // longer answer still grows.
    output.reserve(kOutputReservePerItem * request.sentenceItems.size());
    for (const text::SentenceItem& item : request.sentenceItems) {
        // The translation enters the answer as the translator returns it; only the characters
        // around the item go through cleanedUp.
        const std::u16string translation = translate(SourcePart(source, item.start, item.length));
        std::u16string piece;
        piece.reserve(kPieceReserve);
        if (bareText) {
            if (item.leadingLength != 0) {
                // The leading characters end where the item starts, and the trailing ones begin
                // where it ends: start 20, length 10 and leadingLength 3 put them at 17 to 19 and
                // from 30 on.
                piece += cleanedUp(item.start - item.leadingLength, item.leadingLength);
            }
            piece += translation;
            if (item.trailingLength != 0) {
                piece += cleanedUp(item.start + item.length, item.trailingLength);
            }
        } else {
            std::u16string value;
            if (item.leadingLength != 0) {
                // The Orig elements carry character counts in the source, the Tran elements the
                // cleaned-up characters themselves. Both are left out when the count is 0.
                value += text::MakeElement(u"OrigStartWS", Decimal(item.leadingLength));
            }
            value += text::MakeElement(u"Start", Decimal(item.start));
            value += text::MakeElement(u"Length", Decimal(item.length));
            if (item.trailingLength != 0) {
                value += text::MakeElement(u"OrigEndWS", Decimal(item.trailingLength));
            }
            if (item.leadingLength != 0) {
                value += text::MakeElement(u"TranStartWS", cleanedUp(item.start - item.leadingLength, item.leadingLength));
            }
            if (item.trailingLength != 0) {
                value += text::MakeElement(u"TranEndWS", cleanedUp(item.start + item.length, item.trailingLength));
            }
            value += text::MakeElement(u"Translation", translation);
            piece = text::MakeElement(u"Sentence", value);
        }
        output += piece;
    }
    return output;
}

std::u16string TranslateBatchWith(RequestContext& request, platform::Socket* socket,
                                  const SentenceTranslator& translate)
{
    std::u16string output = BuildOutsideServiceAnswer(request, translate);
    // A client that asked for "Encrypt" unscrambles what it receives, as it does with the engines' answers.
    const bool encrypt = request.GetOptionOrDefault(u"Encrypt", u"0") != u"0";
    if (encrypt) {
        // Scrambling changes output in place, so it has to come after the last piece is added and
        // before the write.
        text::ScrambleText(output, GetScramblerKey());
    }
    WriteTranslateResponse(socket, output, u"", encrypt);
    // The variable is overwritten right after the close, because the system may give the same
    // socket number to a new connection.
    CloseClientSocket(socket);
    *socket = platform::INVALID_SOCKET;
    return {};
}

std::u16string TranslateBatchRemoteService(RequestContext& request, platform::Socket* socket)
{
    // The lambda may hold request by reference because it is only called before TranslateBatchWith
    // returns.
    return TranslateBatchWith(request, socket,
                              [&request](std::u16string_view sentence) { return RemoteServiceTranslate(request, sentence); });
}

std::u16string TranslateBatchGoogle(RequestContext& request, platform::Socket* socket)
{
    return TranslateBatchWith(request, socket,
                              [&request](std::u16string_view sentence) { return GoogleTranslate(request, sentence); });
}

}  // namespace server
