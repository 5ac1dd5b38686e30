// Writing the head, one sentence element (or bare text) per item, and the end of the streamed answer.
#include "server/SocketTranslationSink.h"

#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "foundation/UiLanguage.h"
#include "platform/TickCount.h"
#include "server/ServerSettings.h"
#include "server/ServerSettings.h"
#include "server/SinkText.h"
#include "server/TranslateAnswer.h"
#include "text/ElementReading.h"
#include "text/OptionList.h"
#include "text/ScrambledTextEscaping.h"
#include "text/TranslationPostProcessing.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

namespace server {
namespace {

// Streams a translate answer: the constructor writes the head, WriteItem adds one piece of output
// per item, and Finish closes the document, all through one buffered response. The request fixes
// the form at construction, either bare text with its surrounding white space or sentence elements
// that also carry positions and lengths. When encryption is asked for, the translation is
// scrambled on its way out. The creator may read the kept text or detach the client from its own
// thread, so both take the sink's lock.
constexpr std::uint32_t kStreamFlushInterval = 500;
constexpr std::uint32_t kKeepAliveInterval = 200;
constexpr int kSocketErrorsBeforeAbort = 3;

}  // namespace

// The base class takes over the request, so the flags are read from request_; the moved-from
// parameter must not be used. The head is written in the body because it needs the finished
// members.
SocketTranslationSink::SocketTranslationSink(Socket clientSocket, Socket keepAliveSocket,
                                             const foundation::Event* completion,
                                             platform::ComPtr<MemoryTranslationSource> abortSource,
                                             SharedText sourceText, SharedItems items, text::TranslationRequest request,
                                             std::u16string sourceLanguage)
    : MySink(completion, std::move(sourceText), std::move(items), std::move(request)),
      response_(clientSocket),
      bareText_(request_.transVersion == 0 && request_.documentFormat == "text"),
      notBatch_(!request_.GetBoolOption(u"Batch", false)),
      encrypt_(request_.GetOptionOrDefault(u"Encrypt", u"0") != u"0"),
      abortSource_(std::move(abortSource)),
      keepAliveSocket_(keepAliveSocket),
      uiLanguage_(foundation::CurrentUiLanguage()),
      scramblerKey_(GetScramblerKey())
{
    WriteHead(sourceLanguage);
}

void SocketTranslationSink::WriteHead(const std::u16string& sourceLanguage)
{
    if (WriteSocketWrapper* writer = response_.Writer()) {
        // Works beside the writer's threshold of 15360 bytes. No timer runs: both limits are
        // tested when bytes are appended or FlushIfDue is called.
        writer->SetFlushInterval(kStreamFlushInterval);
        writer->FlushIfDue();
    }
    response_.Write(kStreamedAnswerHeader);
    response_.Write(TranslateAnswerHead());
    // A bare text answer has no appendix, so its first item follows the head directly.
    if (bareText_) {
        return;
    }
    // Every value from the request or the settings is escaped, so the answer stays well-formed.
    std::u16string appendix;
    appendix.reserve(1000);
    appendix += u"\n<Appendix>\n<Encrypt>";
    appendix += text::EscapeXML(request_.GetOptionOrDefault(u"Encrypt", u"0"));
    appendix += u"</Encrypt>";
    const std::u16string serverName = foundation::AnsiToWide(ServerName());
    if (!serverName.empty()) {
        appendix += u"<Server>" + text::EscapeXML(serverName) + u"</Server>";
    }
    appendix += text::MakeElement(u"SourceLanguage", text::EscapeXML(sourceLanguage));
    appendix += text::MakeElement(u"TranslationLanguage", text::EscapeXML(request_.targetLang));
    appendix += u"</Appendix>\n";
    WriteUtf8(appendix);
}

std::string SocketTranslationSink::KeptText() const
{
    foundation::CriticalSectionLock lock(&lock_);
    return response_.KeptText();
}

void SocketTranslationSink::DetachClient()
{
    foundation::CriticalSectionLock lock(&lock_);
    // The keep-alive socket belongs to its owner, so it is only forgotten here and not closed.
    keepAliveSocket_ = platform::INVALID_SOCKET;
    response_.CloseWriter();
}

void SocketTranslationSink::WriteUtf8(std::u16string_view text)
{
    response_.Write(foundation::ConvertToNarrow(text, foundation::kCodePageUtf8));
}

std::u16string SocketTranslationSink::ScrambleIfEncrypted(std::u16string text) const
{
    if (!encrypt_) {
        return text;
    }
    // Scrambles in place; the escaping has to come second so that it covers the scrambled
    // characters.
    text::ScrambleText(text, scramblerKey_);
    return text::EscapeScrambledText(text);
}

// Start and length are positions in the source text, so the result is made from the source's own
// characters and not from engine output.
std::u16string SocketTranslationSink::PostProcessed(int start, int length)
{
    return text::PostProcessTranslation(request_, SourcePart(start, length), notBatch_);
}

std::u16string SocketTranslationSink::TransformChunk(std::u16string_view piece)
{
    std::u16string out(piece);
    if (!encrypt_) {
        return out;
    }
    static constexpr std::u16string_view kOpen = u"<Translation>";
    static constexpr std::u16string_view kClose = u"</Translation>";
    const std::size_t open = out.find(kOpen);
    if (open == std::u16string::npos) {
        return out;
    }
    // The tags stay readable and only the content between them is replaced. For
    // "<Translation>ab</Translation>" the content starts at 13 and the closing tag is found at 15,
    // so two characters are exchanged.
    const std::size_t contentStart = open + kOpen.size();
    const std::size_t close = out.find(kClose, contentStart);
    if (close == std::u16string::npos || close == contentStart) {
        return out;
    }
    out.replace(contentStart, close - contentStart,
                ScrambleIfEncrypted(out.substr(contentStart, close - contentStart)));
    return out;
}

void SocketTranslationSink::WriteItem(const text::SentenceItem& item, std::u16string_view piece)
{
    std::u16string output;
    if (bareText_) {
        output = text::GetElementTextW(piece, u"Translation");
        // The white space lies outside the item's own range: with start 10, length 5, leading 3
        // and trailing 2, the parts taken begin at 7 and at 15. Both are joined on before the
        // scrambling, so the whole piece is scrambled as one.
        if (item.leadingLength != 0) {
            output.insert(0, PostProcessed(item.start - item.leadingLength, item.leadingLength));
        }
        if (item.trailingLength != 0) {
            output += PostProcessed(item.start + item.length, item.trailingLength);
        }
        output = ScrambleIfEncrypted(std::move(output));
    } else {
        std::u16string value;
        // Zero lengths leave their elements out, so a missing OrigStartWS or OrigEndWS means there
        // was no white space on that side.
        if (item.leadingLength != 0) {
            value += text::MakeElement(u"OrigStartWS", text::IntToWString(item.leadingLength));
        }
        value += text::MakeElement(u"Start", text::IntToWString(item.start));
        value += text::MakeElement(u"Length", text::IntToWString(item.length));
        if (item.trailingLength != 0) {
            value += text::MakeElement(u"OrigEndWS", text::IntToWString(item.trailingLength));
        }
        if (item.leadingLength != 0) {
            value += text::MakeElement(u"TranStartWS",
                                       PostProcessed(item.start - item.leadingLength, item.leadingLength));
        }
        if (item.trailingLength != 0) {
            value += text::MakeElement(u"TranEndWS", PostProcessed(item.start + item.length, item.trailingLength));
        }
        value += TransformChunk(piece);
        output = text::MakeElement(u"Sentence", value);
    }
    try {
        WriteUtf8(output);
        // The unsigned difference stays right when the 32-bit tick count wraps. The blank is sent
        // inside the try block, so its failure counts like a failed write.
        if (keepAliveSocket_ != platform::INVALID_SOCKET &&
            platform::GetTickCount() - lastKeepAliveTick_ > kKeepAliveInterval) {
            // Set before the send, so a failed blank also waits out the interval before the next
            // one.
            lastKeepAliveTick_ = platform::GetTickCount();
            SendKeepAliveBlank(keepAliveSocket_, request_);
        }
    } catch (const foundation::WindowsSocketException&) {
        // After the third failure the client is taken for gone: the engine's next read ends its text.
        if (++socketErrors_ >= kSocketErrorsBeforeAbort && abortSource_) {
            // The count is never reset by a good write, so the three failures need not follow each
            // other.
            abortSource_->Exhaust();
        }
        // Each failure is passed on to the caller, also the ones before the abort.
        throw;
    }
}

void SocketTranslationSink::Finish()
{
    // The fallback text is written only if no item was done and the engine reported no error. It
    // uses the language stored at construction, because this thread may have another.
    if (itemsDone_ == 0 && !EngineError()) {
        WriteUtf8(text::MakeElement(u"Errors", UnknownErrorText(uiLanguage_)));
    }
    response_.Write(TranslateAnswerTail(u"\r\n</TranslateResponse>\r\n"));
    // Adds 20 lines of 49 bytes, 980 bytes in all, behind the closing tag.
    WritePaddingLines(response_);
    if (ShouldLogLastOutput()) {
        response_.SaveLastResponse();
    }
}

}  // namespace server
