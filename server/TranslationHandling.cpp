// The common front of "Translation", "ScanSentences" and "Browse": gates, source text, checks and ready
// answers, and the hand-over of checked requests by document kind.
#include "server/AccountAllowance.h"
#include "server/AccountTexts.h"
#include "server/BrowseReply.h"
#include "server/ByteOrderMark.h"
#include "server/ClientTickets.h"
#include "server/DocumentTranslation.h"
#include "server/Dumps.h"
#include "server/GoogleLanguages.h"
#include "server/HTTPConnectionThread.h"
#include "server/InvalidTicketText.h"
#include "server/LogLines.h"
#include "server/QueryValues.h"
#include "server/RequestLogging.h"
#include "server/ServerSettings.h"
#include "server/TextLogs.h"
#include "server/TicketMasking.h"
#include "server/TranslateAnswer.h"
#include "server/TranslationBackEnd.h"
#include "server/TranslationTexts.h"
#include "foundation/Exceptions.h"
#include "foundation/LanguageNames.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"
#include "platform/TickCount.h"
#include "text/HTMLPreparation.h"
#include "text/LanguageIdentifier.h"
#include "text/ScrambledTextEscaping.h"
#include "text/TextScrambler.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

#include <algorithm>
#include <cstdlib>

namespace server {
namespace {

// Takes a request from its body to an answer. The handlers first check the client, then
// PrepareToTranslate extracts the source text and ValidateTranslateRequest decodes it, settles its
// languages and checks that it may be translated. Both return an empty text to go on, or a ready
// answer that ends the request. TranslateRequest then picks the translator by document format.
// These steps share the connection's fields, such as sourceText, documentFormat and the two
// languages, so their order matters.
constexpr std::u16string_view kNoTranslationMarker = u"<meta>canmachinetranslate=no</meta>";
constexpr std::u16string_view kServerCommandMarker = u"***HGXCOMMAND***";
// Applied to text extracted from html, rtf and word-processor documents; plain text is identified
// from its full length.
constexpr std::size_t kDetectionSampleLength = 1000;

std::string Narrow(std::u16string_view text) { return platform::WideToMultiByte(platform::SystemCodePage(), text); }
std::u16string Widen(std::string_view text) { return platform::MultiByteToWide(platform::SystemCodePage(), text); }

bool IsWordProcessorFormat(std::string_view format) { return format == "doc" || format == "wpd" || format == "wps"; }

// A ready answer's element. The text may carry language codes and names that the client sent, so it is
// escaped: the answer stays well-formed whatever was asked.
std::u16string ReadyElement(std::u16string_view tag, std::u16string_view message)
{
    return text::MakeElement(tag, text::EscapeXML(message));
}

std::u16string Warning(std::u16string_view message) { return ReadyElement(u"W", message); }

void SetStatusWhileLogging(HTTPConnectionThread& connection, std::string text)
{
    // Only the storing is skipped when logging is off; the caller has already built the text.
    if (IsRequestLoggingEnabled()) {
        connection.SetStatusText(std::move(text));
    }
}

// Runs a handler's body: the family's exceptions pass on to the error answer; anything else becomes the
// unexpected-failure text of the current UI language.
template <class Body>
auto Guarded(Body&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const foundation::QuorvantaException&) {
        // A bare throw keeps the exception's own type for the handlers further up.
        throw;
    } catch (...) {
        // The original message is dropped, so a std::invalid_argument, for example, reaches the
        // client only as the general text.
        throw foundation::StringException(Narrow(UnexpectedFailureText(foundation::CurrentUiLanguage())));
    }
}

}  // namespace

// Returns text that the caller still has to send, or an empty text when the answer has already
// gone out. Raw mode gives back the bare document, without the SOAP wrapping.
std::u16string HTTPConnectionThread::HandleTranslation(const std::u16string& body, bool raw,
                                                       const std::u16string& pageRequest)
{
    return Guarded([&]() -> std::u16string {
        SetStatusWhileLogging(*this, "about to start work on request");
        ClientInfo client = PreflightRequest(body, raw, pageRequest);
        SetStatusWhileLogging(*this, "starting work on request, finished preflight, calling preparetotranslate");
        std::u16string ready = PrepareToTranslate(&socket_, body, client, pageRequest, GetQueryText());
        SetStatusWhileLogging(*this, "starting work on request, finished preparetotranslate");
        // Read only after PrepareToTranslate, which parses the request's arguments. From here on
        // the origin replaces the client kind in the log entries.
        std::u16string origin = GetOptionOrDefault(u"Origin", u"");
        if (!origin.empty()) {
            client.clientKind = Narrow(origin);
        }
        // A page that asks not to be translated goes back like any ready answer, but it is logged
        // neither as a start nor as a failure.
        const bool marker = ready == kNoTranslationMarker;
        if (!marker) {
            LogRequestStart(client, Narrow(ready));
        }
        std::shared_ptr<RequestLogger> logger = CurrentRequestLogger();
        // The request ends here without translation: the client gets its source text back, with
        // the ready answer as the appendix.
        if (!ready.empty()) {
            if (!marker) {
                logger->LogRequest(*this, client, false, ready);
            }
            if (documentFormat == "html") {
                std::u16string declaredCharset;
                // Done before both ways out, raw and wrapped. The charset it reports is not used
                // here.
                text::ForceUTF8Meta(extractedSourceText, declaredCharset);
            }
            if (raw) {
                // The raw caller receives only the document; the ready answer itself is dropped.
                return extractedSourceText;
            }
            // A client that sent scrambled text reads the answer's return text as scrambled too.
            bool encrypted = GetOptionOrDefault(u"Encrypt", u"0") != u"0";
            // Scrambling works on a copy, so the connection's extracted text stays readable.
            std::u16string returned = extractedSourceText;
            if (encrypted) {
                text::ScrambleText(returned, GetScramblerKey());
            }
            WriteTranslateResponse(&socket_, returned, ready, encrypted);
            CloseClientSocket(&socket_);
            return {};
        }
        std::u16string problem;
        std::u16string result = TranslateRequest(&socket_, body, raw, pageRequest, &problem);
        // TranslateRequest reports a refusal or failed translation through this text, because its
        // return value is empty after an ordinary sent answer too.
        if (problem.empty()) {
            logger->LogRequest(*this, client, true, {});
        } else {
            logger->LogRequest(*this, client, false, problem);
        }
        return result;
    });
}

void HTTPConnectionThread::HandleScanSentences(const std::u16string& requestText)
{
    Guarded([&] {
        ClientInfo client = PreflightRequest(requestText, false, {});
        // Set between the two calls because validation reads it: a scan needs no target language,
        // may have equal languages and skips the allowance and engine checks.
        client.scanRequest = true;
        std::u16string ready = PrepareToTranslate(&socket_, requestText, client, {}, {});
        if (!ready.empty()) {
            // Unlike a translation, a refused scan returns no source text, only the appendix.
            WriteTranslateResponse(&socket_, u"", ready, false);
            CloseClientSocket(&socket_);
            return;
        }
        CurrentTranslationBackEnd()->ScanSentencesRequest(*this, &socket_, requestText, client);
    });
}

void HTTPConnectionThread::HandleBrowse(const std::u16string& body)
{
    Guarded([&] {
        // Read once, so the opening and closing log steps agree even if the setting changes during
        // the request.
        const bool logging = IsRequestLoggingEnabled();
        ClientInfo client;
        if (logging) {
            client.clientAddress = GetPeerAddress();
            SetLogFileNames(std::string(kBrowsingLogName), std::string(kErrorLogName));
        }
        client.ticket = GetTicketValue(body);
        // The name starts as the whole ticket, which is why log lines need a masked form of it.
        client.clientName = client.ticket;
        // The ticket is checked only when authentication is required. A refusal is logged before
        // the exception leaves.
        if (IsAuthenticationRequired() && !CheckServiceTicket(client)) {
            AppendToErrorLog(FormatBrowseRefusalLine(client));
            throw InvalidTicketException();
        }
        if (IsSOAPService() && !client.ticket.empty()) {
            throw InvalidTicketException();
        }
        if (IsDictUsageRestricted() && client.clientKind == "Application") {
            throw foundation::StringException(Narrow(DictionaryRefusedText(foundation::CurrentUiLanguage())));
        }
        if (logging) {
            // Parsed here to fill the fields of the log lines; the reply builder receives the body
            // itself.
            ParseBrowseRequest(body);
            SetStatusText(FormatBrowseStartLine(sourceLang, targetLang, client, sourceText));
        }
        CurrentBrowseReplyBuilder()->BuildBrowseReply(*this, &socket_, body);
        if (logging) {
            std::uint32_t now = platform::GetTickCount();
            // From 0xFFFFFFF0 to 0x10 this gives 0x20, or 32 ticks; the reverse difference is
            // 0xFFFFFFE0, so the minimum below keeps 32.
            std::uint32_t elapsed = now - GetThreadStartTick();
            // The tick counter wraps; the smaller of the two differences is the time that passed.
            elapsed = std::min(elapsed, GetThreadStartTick() - now);
            std::string line = FormatBrowseLine(sourceLang, targetLang, client, static_cast<std::int32_t>(elapsed));
            SetStatusText(line);
            AppendToLogFile(kBrowsingLogName, line);
            // Clears the status once the work is done. A reply that throws leaves this block out
            // and writes no browsing line.
            SetStatusText({});
        }
    });
}

// Finds the source text and hands it on still escaped, because how many layers to remove depends
// on the document format that validation determines.
std::u16string HTTPConnectionThread::PrepareToTranslate(Socket* socket, const std::u16string& body, ClientInfo& client,
                                                        const std::u16string& pageRequest,
                                                        const std::u16string& queryText)
{
    argumentText = queryText;
    if (GetQueryValue(u"usingProxy=", argumentText, u"") == u"1") {
        // With usingProxy=1 the body is the document itself, not a SOAP envelope.
        extractedSourceText = body;
    } else {
        extractedSourceText = GetElementTextW(body, u"t:sourceText");
        if (extractedSourceText.empty()) {
            // The fallback for an unprefixed element matches this exact attribute text; other
            // spacing or quotes are not found.
            constexpr std::u16string_view opening = u"sourceText xml:space=\"preserve\">";
            std::size_t start = body.find(opening);
            if (start != std::u16string::npos) {
                start += opening.size();
                std::size_t end = body.find(u"</sourceText>", start);
                // Without the closing tag the source text stays empty.
                if (end != std::u16string::npos) {
                    extractedSourceText = body.substr(start, end - start);
                }
            }
        }
    }
    return ValidateTranslateRequest(socket, body, client, pageRequest, queryText);
}

// Works in a fixed order: arguments, unscrambling, format, unescaping, language, then the
// refusals. An empty result lets the request go on; "W" elements carry warnings and "I" the note
// about equal languages.
std::u16string HTTPConnectionThread::ValidateTranslateRequest(Socket* /*socket*/, const std::u16string& body,
                                                              ClientInfo& client,
                                                              const std::u16string& /*pageRequest*/,
                                                              const std::u16string& /*queryText*/)
{
    // The encoded-HTML keys are read from the arguments as they came, before parsing empties them.
    const std::u16string arguments = argumentText;
    ParseRequestArgs(body);
    const int language = foundation::CurrentUiLanguage();
    // Held for the whole check, so all questions go to the same back end even if another is
    // installed meanwhile.
    std::shared_ptr<TranslationBackEnd> backEnd = CurrentTranslationBackEnd();

    if (GetBoolOption(u"Encrypt", false)) {
        // Scrambled text travels in its XML writing form, so it is read back through that form whole.
        extractedSourceText = text::UnescapeScrambledText(extractedSourceText);
        // Unscrambling must precede the next two steps, which look at the real characters of the
        // document.
        text::UnscrambleText(extractedSourceText, GetScramblerKey());
    }
    // Removed before the format is determined, so that the document's own first character comes
    // first.
    StripByteOrderMark(extractedSourceText);
    GetDocumentFormat(extractedSourceText);
    // Copied to the connection because later steps, such as the server-command answer, read them
    // there rather than from the client record.
    accountId = client.accountNumber;
    ticket = client.ticket;

    std::u16string ready;
    std::u16string source;
    if (documentFormat != "html") {
        if (documentFormat == "unknown" || documentFormat.empty()) {
            ready = Warning(UnknownSourceLanguageText(language));
            source = extractedSourceText;
        } else if (documentFormat == "xml") {
            // One pass removes the envelope's escaping and leaves the document's own: "&amp;amp;"
            // becomes "&amp;", still valid inside XML.
            source = text::UnescapeXML(extractedSourceText);
        } else {
            // Other formats are unescaped twice: "&amp;amp;" becomes "&amp;" and then "&".
            source = text::UnescapeXML(text::UnescapeXML(extractedSourceText));
        }
    } else {
        // Recognises a page whose markup arrived escaped, by its body tag in all capitals or all
        // small letters, or by either argument.
        bool encodedHtml = extractedSourceText.find(u"&lt;BODY") != std::u16string::npos ||
                           extractedSourceText.find(u"&lt;body") != std::u16string::npos ||
                           GetQueryValue(u"OldTambloreHack=", arguments, u"") == u"1" ||
                           GetQueryValue(u"EncodedHTML=", arguments, u"") == u"1";
        // Searched in the whole request body, not just in the extracted source.
        if (body.find(kNoTranslationMarker) != std::u16string::npos) {
            ready = std::u16string(kNoTranslationMarker);
        }
        if (encodedHtml) {
            // Kept as an option so that later steps can tell that the page came encoded.
            SetOption(u"OldTambloreHack", u"1", true);
            source = text::UnescapeXML(extractedSourceText);
        } else {
            source = extractedSourceText;
        }
    }
    // Set even when a ready answer follows, so the connection holds the decoded text for whoever
    // reads it next.
    SetSourceText(source);
    if (!ready.empty()) {
        return ready;
    }

    // The marker counts only at the very start. It is cut off, and the flag carries its meaning to
    // the allowance check and the back end.
    if (sourceText.starts_with(kServerCommandMarker)) {
        serverCommand = true;
        SetSourceText(sourceText.substr(kServerCommandMarker.size()));
    }

    bool languageNotAllowed = false;
    if (GetBoolOption(u"DetectSourceLanguage", false)) {
        std::u16string sample;
        // Turned off when a needed conversion fails; ready then holds the warning and is returned
        // after the detection block.
        bool identify = true;
        if (documentFormat == "html" || documentFormat == "rtf") {
            // Identification runs on the extracted text, so markup does not count as language.
            sample = CurrentDocumentTranslator()->ExtractText(*this, documentFormat, sourceText)
                         .substr(0, kDetectionSampleLength);
        } else if (documentFormat == "pdf") {
            if (ConvertDocumentFormat()) {
                sample = sourceText;
            } else {
                ready = Warning(PdfConversionText(language));
                identify = false;
            }
        } else if (IsWordProcessorFormat(documentFormat)) {
            if (ConvertDocumentFormat()) {
                sample = CurrentDocumentTranslator()->ExtractText(*this, "rtf", sourceText)
                             .substr(0, kDetectionSampleLength);
            } else {
                ready = Warning(WordProcessorConversionText(language));
                identify = false;
            }
        } else {
            sample = sourceText;
        }
        if (identify) {
            text::LanguageIdentification identified = text::GetLanguageIdentifier().IdentifyLanguage(sample);
            // An identification that found no language says nothing about the requested one.
            if (!identified.code.empty() && backEnd->IdentifiedLanguageOverrides(identified, sourceLang)) {
                std::u16string detected = Widen(identified.code);
                // Engines are chosen by the two-letter code: "zh_s" becomes "zh", and the variant
                // is kept in the options below.
                std::u16string shortCode = detected.substr(0, 2);
                backEnd->PrepareEngineCall(*this, *this, shortCode, targetLang);
                // The default back end has already set this; the assignment makes it hold for a
                // replaced one too.
                sourceLang = shortCode;
                if (detected.size() > 2) {
                    // A longer code carries the variant: "zh_s" gives "1", any other, such as
                    // "zh_t", gives "0". Dialect detection is then switched off, since the variant
                    // is already known.
                    SetOption(u"UseSimplifiedChineseLanguage", detected == u"zh_s" ? u"1" : u"0", false);
                    SetOption(u"AutoDetectDialect", u"0", true);
                }
                std::u16string allowed = GetOptionOrDefault(u"AllowedLanguages", u"");
                // An empty list allows every language. Otherwise the code is looked up as plain
                // text within the list.
                if (!allowed.empty() && allowed.find(shortCode) == std::u16string::npos) {
                    // Only noted here, because warnings about a missing language come first, and
                    // equal languages get their own answer.
                    languageNotAllowed = true;
                }
            }
        }
    } else if (GetBoolOption(u"GrabMasterOption", false)) {
        // Copies: the call rewrites the request's own languages.
        std::u16string ownSource = sourceLang;
        std::u16string ownTarget = targetLang;
        backEnd->PrepareEngineCall(*this, *this, ownSource, ownTarget);
    }
    if (!ready.empty()) {
        return ready;
    }

    const bool scan = client.scanRequest;
    if (sourceLang != targetLang || scan) {
        std::u16string refusal;
        if (sourceLang.empty()) {
            return Warning(UnknownSourceLanguageText(language));
        }
        if (targetLang.empty() && !scan) {
            return Warning(UnknownTargetLanguageText(language));
        }
        if (languageNotAllowed) {
            return Warning(FillMessageTemplate(LanguageNotAllowedText(language),
                                               {foundation::LanguagePairDisplayName(sourceLang, targetLang)}));
        }
        if (!scan) {
            // Counts the whole unescaped source, markup included. The true argument marks this as
            // the early check; TranslateRequest repeats it with false for formats outside its
            // named branches.
            std::int32_t length = static_cast<std::int32_t>(text::UnescapeXML(extractedSourceText).size());
            if (!CheckAccountAllowance(length, true, refusal)) {
                return Warning(refusal);
            }
            // A pair that passes the Google test needs no engine of its own; the back end is asked
            // only about the others.
            if (!IsGoogleLanguagePair(sourceLang, targetLang) && !backEnd->HasEngineForPair(*this)) {
                return Warning(FillMessageTemplate(PairNotSupportedText(language),
                                                   {foundation::LanguagePairDisplayName(sourceLang, targetLang)}));
            }
        }
        return {};
    }
    return ReadyElement(u"I", FillMessageTemplate(SameLanguageText(language),
                                                  {foundation::LanguageDisplayName(sourceLang)}));
}

// Sends the answer itself in most cases and then returns an empty text. In raw mode a translated
// page, or the message of a problem found here, is returned for the caller to send.
std::u16string HTTPConnectionThread::TranslateRequest(Socket* socket, const std::u16string& body, bool raw,
                                                      const std::u16string& pageRequest, std::u16string* problem)
{
    AppendToErrorLog(FormatJobLine(documentFormat, static_cast<std::int32_t>(body.size()), sourceLang, targetLang));
    if (!pageRequest.empty()) {
        // The page request can carry a ticket in its query, so it is masked before it reaches the
        // log.
        AppendToErrorLog(FormatPageRequestLine(Narrow(MaskTicketsInQuery(pageRequest))));
    }
    const bool encrypt = GetOptionOrDefault(u"Encrypt", u"0") != u"0";
    const int language = foundation::CurrentUiLanguage();
    // Both objects are fetched once and held, so a replacement during the work does not affect
    // this request.
    std::shared_ptr<DocumentTranslator> documents = CurrentDocumentTranslator();
    std::shared_ptr<TranslationBackEnd> backEnd = CurrentTranslationBackEnd();

    // The translated text is taken by value, so scrambling changes only this copy.
    auto send = [&](std::u16string translated, const std::u16string& appendix) {
        if (encrypt) {
            text::ScrambleText(translated, GetScramblerKey());
        }
        WriteTranslateResponse(socket, translated, appendix, encrypt);
    };
    // A request that cannot be translated after all gets the answer of a request problem: its source text
    // back with the warning. Raw mode hands the warning's text to the caller instead.
    auto answerProblem = [&](std::u16string_view message) -> std::u16string {
        std::u16string warning = Warning(message);
        // Reported in both modes; this is how HandleTranslation learns that the request failed.
        if (problem != nullptr) {
            *problem = warning;
        }
        if (raw) {
            return std::u16string(message);
        }
        send(extractedSourceText, warning);
        CloseClientSocket(socket);
        return {};
    };
    // An empty document result with nothing to say: no engine serves the pair, or the engine gave nothing.
    auto emptyResultText = [&]() -> std::u16string {
        // Asks about the engine again, to tell an unsupported pair from an engine that returned
        // nothing.
        if (!backEnd->HasEngineForPair(*this)) {
            return FillMessageTemplate(PairNotSupportedText(language),
                                       {foundation::LanguagePairDisplayName(sourceLang, targetLang)});
        }
        return std::u16string(UnexpectedFailureText(language));
    };
    // Shared by rtf documents and by word-processor documents once they are converted.
    auto translateRtf = [&]() -> std::u16string {
        std::u16string translated;
        std::u16string appendix;
        documents->TranslateRtfDocument(*this, socket, translated, appendix);
        // An empty result is a problem only if there was something to translate; an empty source
        // gets an ordinary empty answer.
        if (translated.empty() && !sourceText.empty()) {
            return answerProblem(emptyResultText());
        }
        if (!translated.empty() && ShouldLogLastOutput()) {
            // Written before send, so the dump holds readable text even when the answer goes out
            // scrambled.
            WriteCurrentRtfDump(translated);
        }
        send(translated, appendix);
        CloseClientSocket(socket);
        return {};
    };

    if (documentFormat == "xml") {
        std::u16string translated;
        std::u16string appendix;
        documents->TranslateXmlDocument(*this, socket, translated, appendix);
        // For XML an appendix alone counts as an answer, so both texts must be empty before a
        // problem is reported.
        if (translated.empty() && appendix.empty() && !sourceText.empty()) {
            return answerProblem(emptyResultText());
        }
        send(translated, appendix);
    } else if (documentFormat == "html") {
        std::u16string translated;
        std::u16string appendix;
        documents->TranslateHtmlDocument(*this, socket, translated, appendix, pageRequest);
        if (translated.empty() && !sourceText.empty()) {
            return answerProblem(emptyResultText());
        }
        if (raw) {
            // Raw mode leaves before the dump, the sending and the closing; the caller still needs
            // the open socket.
            return translated;
        }
        if (ShouldLogLastOutput()) {
            WriteCurrentHtmlDump(translated);
        }
        send(translated, appendix);
    } else if (documentFormat == "rtf") {
        return translateRtf();
    } else if (documentFormat == "pdf") {
        if (!ConvertDocumentFormat()) {
            return answerProblem(PdfConversionText(language));
        }
        // The back end answers on the socket and sets it to -1 itself, so this path returns
        // without the closing call at the end.
        return backEnd->TranslateText(*this, socket, body);
    } else if (IsWordProcessorFormat(documentFormat)) {
        if (!ConvertDocumentFormat()) {
            return answerProblem(WordProcessorConversionText(language));
        }
        return translateRtf();
    } else if (documentFormat == "text") {
        return backEnd->TranslateText(*this, socket, body);
    } else {
        std::u16string refusal;
        // The length that the engines would receive: the source text as translated.
        if (!CheckAccountAllowance(static_cast<std::int32_t>(sourceText.size()), false, refusal)) {
            if (problem != nullptr) {
                *problem = Warning(refusal);
            }
            if (raw) {
                return refusal;
            }
            // The refusal goes out as plain escaped text in the appendix, with an empty return
            // text, while the log receives it as a "W" element.
            WriteTranslateResponse(socket, u"", text::EscapeXML(refusal), false);
        } else {
            return backEnd->TranslateText(*this, socket, body);
        }
    }
    // Reached after an XML or HTML answer and after the refusal above; the other branches have
    // returned by now.
    CloseClientSocket(socket);
    return {};
}

// False means that sourceText was not converted. Callers then answer with the conversion warning
// of the format, both during language detection and in TranslateRequest.
bool HTTPConnectionThread::ConvertDocumentFormat() { return false; }

bool HTTPConnectionThread::CheckAccountAllowance(std::int32_t length, bool early, std::u16string& message)
{
    // The qualifier is needed because the member hides the free function of the same name; without
    // it the call would look only at the member. The server-command flag goes along, so validation
    // must have set it before its own check.
    return server::CheckAccountAllowance(*this, serverCommand, length, early, message);
}

}  // namespace server
