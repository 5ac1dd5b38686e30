// The default engine work: what the server answers while no engine-translation part is installed.
#include "server/TranslationBackEnd.h"

#include "server/ClientInfo.h"
#include "server/EnginePool.h"
#include "server/HTTPConnectionThread.h"
#include "server/ServerCommands.h"
#include "server/ServerSettings.h"
#include "server/SocketWriter.h"
#include "server/TranslationTexts.h"
#include "foundation/Exceptions.h"
#include "foundation/CodePageConversion.h"
#include "foundation/LanguageNames.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"
#include "text/BlankText.h"
#include "text/LanguageIdentification.h"
#include "text/SentenceRecord.h"
#include "text/SentenceSplitter.h"
#include "text/TranslationRequest.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

#include <mutex>
#include <vector>

namespace server {
namespace {

// Holds the replaceable engine work and the answers given when nothing else is installed. Request
// handling fetches the current object through CurrentTranslationBackEnd and calls its virtual
// members; SetTranslationBackEnd swaps the object under this lock. The defaults answer server
// commands, split sentences with the built-in splitter and look language pairs up in the engine
// catalogue. Installed must be called only with the lock held.
std::mutex backEndLock;

std::shared_ptr<TranslationBackEnd>& Installed()
{
    // The pointer is allocated and not deleted, so threads still running while the process ends do
    // not meet a destroyed static.
    static auto* backEnd = new std::shared_ptr<TranslationBackEnd>(std::make_shared<TranslationBackEnd>());
    return *backEnd;
}

std::string Utf8(std::u16string_view text) { return foundation::ConvertToNarrow(text, foundation::kCodePageUtf8); }

std::string NarrowCode(std::u16string_view code)
{
    return platform::WideToMultiByte(platform::SystemCodePage(), code);
}

// Quote markers of e-mail replies (">" and blanks at a sentence's start) pass through untranslated.
void MoveEmailPrefixesIntoLeadingParts(std::u16string_view text, std::vector<text::SentenceItem>& items)
{
    for (text::SentenceItem& item : items) {
        int n = 0;
        // The first test stays within the sentence, the second within the text, before the
        // character is read.
        while (n < item.length && static_cast<std::size_t>(item.start + n) < text.size() &&
               (text[item.start + n] == u'>' || text[item.start + n] == u' ')) {
            ++n;
        }
        // The characters move from the sentence to its leading part, so the two lengths keep their
        // sum. For "> > Hello" at 0 with length 9, n is 4: start becomes 4, length 5, and the
        // leading part grows by 4.
        item.leadingLength += n;
        item.start += n;
        item.length -= n;
    }
}

}  // namespace

std::u16string TranslationBackEnd::TranslateText(HTTPConnectionThread& connection, platform::Socket* socket,
                                                 const std::u16string& /*requestText*/)
{
    // Server commands are answered before any engine is looked for.
    if (HandleServerCommand(socket, {connection.serverCommand, connection.sourceText, connection.ticket,
                                     connection.GetPeerAddress()})) {
        // The empty text tells the caller that there is nothing left to send.
        return {};
    }
    throw foundation::StringException(
        platform::WideToMultiByte(platform::SystemCodePage(), UnknownLanguagePairText(foundation::CurrentUiLanguage())));
}

void TranslationBackEnd::ScanSentencesRequest(HTTPConnectionThread& connection, platform::Socket* socket,
                                              const std::u16string& /*requestText*/, const ClientInfo& /*client*/)
{
    // The writer takes the socket's value before the caller's variable is set to -1. From then on
    // the caller no longer holds the socket, even if a later step throws.
    WriteSocketWrapper writer(*socket, true);
    *socket = -1;
    writer.Write("HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n\r\n");
    writer.Write(Utf8(text::BeginSOAPEnvelope() + u"<ScanSentenceResponse xml:space=\"preserve\">\r\n<return>"));
    // In this answer the appendix is written inside the return element, ahead of the sentence
    // positions.
    std::u16string appendix = u"\n<Appendix>\n";
    std::u16string serverName = platform::MultiByteToWide(platform::SystemCodePage(), ServerName());
    if (!serverName.empty()) {
        appendix += u"<Server>" + text::EscapeXML(serverName) + u"</Server>";
    }
    appendix += text::MakeElement(u"SourceLanguage", text::EscapeXML(connection.sourceLang));
    appendix += u"</Appendix>\n";
    writer.Write(Utf8(appendix));

    const std::u16string& source = connection.sourceText;
    std::string code = NarrowCode(connection.sourceLang);
    // Both Chinese variants are split by the same "zh" rules. Only this local code changes; the
    // appendix already names the language as requested.
    if (code == "zh_s" || code == "zh_t") {
        code = "zh";
    }
    std::vector<text::SentenceItem> items;
    if (text::IsBlankText(code, source)) {
        // A blank text skips the splitter and is reported as one item that carries the whole
        // length.
        items.push_back({0, 0, 0, static_cast<int>(source.size()), true});
    } else {
        text::SplitSentences(code, source, &items);
    }
    if (connection.GetBoolOption(u"HandleInputEMailPrefixes", false)) {
        // Must come after the splitting and before the positions are written, as it changes the
        // items' starts and lengths.
        MoveEmailPrefixesIntoLeadingParts(source, items);
    }
    const std::u16string sentences = text::WriteItemPositions(items, source.size());
    writer.Write(Utf8(sentences));
    writer.Write(Utf8(u"</return>\r\n</ScanSentenceResponse>\r\n" + text::EndSOAPEnvelope()));
}

bool TranslationBackEnd::HasEngineForPair(const text::TranslationRequest& request)
{
    // The entry is only a place for the lookup's result; the answer is whether a match was found.
    EngineEntry entry;
    return FindEngineForPair(request.sourceLang, request.targetLang, entry, request.engineMode);
}

bool TranslationBackEnd::IdentifiedLanguageOverrides(const text::LanguageIdentification& result,
                                                     std::u16string_view requestedLanguage)
{
    std::string requested = NarrowCode(requestedLanguage);
    // The same language was identified, so there is nothing to replace.
    if (result.code == requested) {
        return false;
    }
    // A confidence class of 0 or 1 settles the matter without the candidates, and so does a
    // request that named no language.
    if (result.confidence <= 1 || requested.empty()) {
        return true;
    }
    for (const text::LanguageCandidate& candidate : result.candidates) {
        if (candidate.code == requested) {
            // With the requested language among the candidates, its own class decides: 2 or lower
            // still lets the identified language win, 3 or higher keeps the requested one.
            return text::ClassifyConfidence(candidate.ratio, result.processedLength) <= 2;
        }
    }
    // The requested language is not even a candidate, so the identified one replaces it.
    return true;
}

void TranslationBackEnd::PrepareEngineCall(HTTPConnectionThread& connection, text::TranslationRequest& target,
                                           std::u16string_view sourceCode, std::u16string_view targetCode)
{
    if (!connection.masterOptions.empty()) {
        // The master options hold one element per language pair, and only the element of this pair
        // is loaded.
        std::u16string pairOptions = text::TranslationRequest::GetElement(
            connection.masterOptions, foundation::MakeLanguagePairKey(sourceCode, targetCode));
        if (!pairOptions.empty()) {
            target.LoadOptions(pairOptions);
        }
    }
    // Set after LoadOptions, so the pair given by the caller stands whatever the options
    // contained.
    target.sourceLang = sourceCode;
    target.targetLang = targetCode;
}

std::shared_ptr<TranslationBackEnd> CurrentTranslationBackEnd()
{
    std::lock_guard lock(backEndLock);
    // The copy is made under the lock. A request that holds it keeps its back end alive and
    // unchanged when another one is installed meanwhile.
    return Installed();
}

void SetTranslationBackEnd(std::shared_ptr<TranslationBackEnd> backEnd)
{
    std::lock_guard lock(backEndLock);
    Installed() = backEnd ? std::move(backEnd) : std::make_shared<TranslationBackEnd>();
}

}  // namespace server
