// The XML and RTF document translation: the same steps as for HTML pages, with their own markup documents.
#include "server/XmlRtfDocumentTranslation.h"

#include "server/HtmlDocumentTranslation.h"
#include "server/MarkupDocRTF.h"
#include "server/MarkupDocXML.h"
#include "server/TranslationBackEnd.h"

namespace server {
namespace {

// Carries XML and RTF documents through one shared sequence: clear the outputs, check that the
// back end has an engine for the language pair, translate the source text, then build the document
// and its error element. The two public translation functions differ only in the markup class they
// give the template. Text extraction runs apart from this sequence, with no engine check and no
// option set.
template <typename Document>
void TranslateMarkupDocument(RequestContext& connection, platform::Socket* socket, std::u16string& result,
                             std::u16string& errorElement, const DocumentEngineCall& engineCall)
{
    result.clear();
    errorElement.clear();
    // Correspondence data lets the markup follow the words it stood between.
    connection.SetOption(u"CorrespondingWord", u"1", true);
    // Without an engine the caller gets two empty strings, so no error element tells of it; the
    // option set above stays on the connection.
    if (!CurrentTranslationBackEnd()->HasEngineForPair(connection)) {
        return;
    }
    Document document(connection, socket);
    // An empty engineCall, the header's default, leaves the document with the translator it
    // already has.
    if (engineCall) {
        document.SetTranslator(engineCall);
    }
    document.SetAccountCheck(CheckDocumentAccount);
    // A null socket pointer is legal and becomes INVALID_SOCKET here.
    document.ServerTranslator(connection.sourceText, socket != nullptr ? *socket : platform::INVALID_SOCKET);
    result = document.BuildDocument();
    errorElement = HtmlErrorsElement(document.Errors());
}

}  // namespace

void TranslateXmlDocument(RequestContext& connection, platform::Socket* socket, std::u16string& result,
                          std::u16string& errorElement, const DocumentEngineCall& engineCall)
{
    TranslateMarkupDocument<MarkupDoc_XML>(connection, socket, result, errorElement, engineCall);
}

void TranslateRtfDocument(RequestContext& connection, platform::Socket* socket, std::u16string& result,
                          std::u16string& errorElement, const DocumentEngineCall& engineCall)
{
    TranslateMarkupDocument<MarkupDoc_RTF>(connection, socket, result, errorElement, engineCall);
}

std::u16string ExtractRtfText(RequestContext& connection, const std::u16string& document, std::size_t maximumLength)
{
    return MarkupDoc_RTF(connection, nullptr).ExtractText(document, static_cast<int>(maximumLength));
}

}  // namespace server
