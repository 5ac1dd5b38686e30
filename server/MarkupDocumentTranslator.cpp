// The document work installed at start-up: HTML, XML and RTF documents through their markup documents.
#include "server/DocumentTranslation.h"
#include "server/HTTPConnectionThread.h"
#include "server/HtmlDocumentTranslation.h"
#include "server/XmlRtfDocumentTranslation.h"

#include <memory>

namespace server {
namespace {

// Connects the server's document interface to the functions that translate HTML, XML and RTF. Each
// translate method forwards its arguments and adds the stored engine call, so those functions
// reach the engine without knowing who installed it. Text extraction needs no engine call and is
// handled here for HTML and RTF only.
class MarkupDocumentTranslator : public DocumentTranslator {
public:
    explicit MarkupDocumentTranslator(DocumentEngineCall engineCall) : engineCall_(std::move(engineCall)) {}

    void TranslateHtmlDocument(HTTPConnectionThread& connection, platform::Socket* socket, std::u16string& result,
                               std::u16string& errorElement, const std::u16string& pageRequest) override
    {
        // The "server::" is needed: the member of the same name would otherwise hide the free
        // function, and the call with an extra argument would not compile.
        server::TranslateHtmlDocument(connection, socket, result, errorElement, pageRequest, engineCall_);
    }

    void TranslateXmlDocument(HTTPConnectionThread& connection, platform::Socket* socket, std::u16string& result,
                              std::u16string& errorElement) override
    {
        server::TranslateXmlDocument(connection, socket, result, errorElement, engineCall_);
    }

    void TranslateRtfDocument(HTTPConnectionThread& connection, platform::Socket* socket, std::u16string& result,
                              std::u16string& errorElement) override
    {
        server::TranslateRtfDocument(connection, socket, result, errorElement, engineCall_);
    }

    std::u16string ExtractText(HTTPConnectionThread& connection, std::string_view format,
                               const std::u16string& document) override
    {
        // Formats are compared exactly, so "HTML" in capitals falls through to the base class, as
        // "xml" does.
        if (format == "html") {
            // The full document size is passed as the last argument.
            return ExtractHtmlText(connection, document, document.size());
        }
        if (format == "rtf") {
            return ExtractRtfText(connection, document, document.size());
        }
        return DocumentTranslator::ExtractText(connection, format, document);
    }

private:
    DocumentEngineCall engineCall_;
};

}  // namespace

void InstallMarkupDocumentTranslator(DocumentEngineCall engineCall)
{
    // The engine call is moved into the translator, which is handed over in a shared pointer and
    // so lives as long as anyone holds it.
    SetDocumentTranslator(std::make_shared<MarkupDocumentTranslator>(std::move(engineCall)));
}

}  // namespace server
