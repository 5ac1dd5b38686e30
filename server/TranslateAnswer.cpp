// Building and sending the translate answer.
#include "server/TranslateAnswer.h"

#include "foundation/CodePageConversion.h"
#include "server/Answers.h"
#include "text/ScrambledTextEscaping.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

namespace server {
namespace {

// Assembles a translate answer as UTF-8 bytes and sends it through one SendAll call. The fixed
// opening is built once and shared by reference; the tail is built for each answer, because it
// carries the appendix.
std::string Utf8(std::u16string_view text) { return foundation::ConvertToNarrow(text, foundation::kCodePageUtf8); }

}  // namespace

const std::string& TranslateAnswerHead()
{
    // A function-local static: two threads making their first answer together build it once.
    static const std::string head =
        Utf8(text::BeginSOAPEnvelope() + u"<TranslateResponse xml:space=\"preserve\">\r\n<return>");
    return head;
}

std::string TranslateAnswerTail(std::u16string_view afterReturn)
{
    std::u16string tail = u"</return>";
    tail += afterReturn;
    tail += text::EndSOAPEnvelope();
    return Utf8(tail);
}

void WriteTranslateResponse(Socket* socket, std::u16string_view returnText, std::u16string_view appendix,
                            bool encrypted)
{
    std::u16string middle(appendix);
    // The appendix lands after the return element but still inside TranslateResponse, whose
    // closing tag follows it here.
    middle += u"\r\n</TranslateResponse>\r\n";
    std::string bytes(kStreamedAnswerHeader);
    bytes += TranslateAnswerHead();
    // Scrambled text needs its own escaping, the counterpart of the UnescapeScrambledText call
    // that reads such requests.
    bytes += Utf8(encrypted ? text::EscapeScrambledText(returnText) : text::EscapeXML(returnText, false));
    bytes += TranslateAnswerTail(middle);
    SendAll(*socket, bytes.data(), bytes.size());
}

}  // namespace server
