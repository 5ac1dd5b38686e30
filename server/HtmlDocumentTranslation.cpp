// The HTML document translation: request options for the engine, the markup document, the error element.
#include "server/HtmlDocumentTranslation.h"

#include "foundation/CharsetTable.h"
#include "foundation/CodePageConversion.h"
#include "server/AccountAllowance.h"
#include "server/MarkupDocHTML.h"
#include "server/TranslationBackEnd.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

namespace server {

bool CheckDocumentAccount(RequestContext& request, std::int32_t length, bool early, std::string& refusal)
{
    std::u16string message;
    // The account check writes a wide message, while the document's hook hands back narrow text,
    // so a refusal is escaped first and then narrowed. On success the refusal is cleared, so no
    // older text remains in it.
    if (CheckAccountAllowance(request, request.serverCommand, length, early, message)) {
        refusal.clear();
        return true;
    }
    refusal = foundation::WideToAnsi(text::EscapeXML(message));
    return false;
}

void TranslateHtmlDocument(RequestContext& connection, platform::Socket* socket, std::u16string& result,
                           std::u16string& errorElement, const std::u16string& pageRequest,
                           const DocumentEngineCall& engineCall)
{
    result.clear();
    errorElement.clear();
    // Pages in visual Hebrew hold their lines in display order; the engine turns them.
    if (foundation::IsVisualHebrewCharset(connection.charsetName)) {
        connection.SetOption(u"Invert", u"1", false);
    }
    // Correspondence data lets the markup follow the words it stood between.
    connection.SetOption(u"CorrespondingWord", u"1", true);
    // Asked after the options are set, so the request that the back end looks at already carries
    // them.
    if (!CurrentTranslationBackEnd()->HasEngineForPair(connection)) {
        return;
    }
    MarkupDoc_HTML document(connection, socket, pageRequest);
    // An empty function object tests false here, and the document then keeps its own translator.
    if (engineCall) {
        document.SetTranslator(engineCall);
    }
    document.SetAccountCheck(CheckDocumentAccount);
    // The translator and the account check have to be in place before this call, and the page and
    // its errors are collected after it. A null socket pointer is passed on as INVALID_SOCKET.
    document.ServerTranslator(connection.sourceText, socket != nullptr ? *socket : platform::INVALID_SOCKET);
    result = document.BuildDocument();
    errorElement = HtmlErrorsElement(document.Errors());
}

std::u16string ExtractHtmlText(RequestContext& connection, const std::u16string& document, std::size_t maximumLength)
{
    // A temporary document without socket or page request is enough, because the text is extracted
    // without calling ServerTranslator.
    MarkupDoc_HTML page(connection, nullptr, {});
    return page.ExtractText(document, maximumLength);
}

std::u16string HtmlErrorsElement(const std::vector<std::u16string>& errors)
{
    // Without this return an empty list would still produce an outer "HTMLErrors" element, and
    // callers could not tell a page without errors by an empty string.
    if (errors.empty()) {
        return {};
    }
    std::u16string elements;
    for (const std::u16string& error : errors) {
        elements += text::MakeElement(u"Errors", error);
    }
    return text::MakeElement(u"HTMLErrors", elements);
}

}  // namespace server
