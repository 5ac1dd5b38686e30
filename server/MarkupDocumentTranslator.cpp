// The document work installed at start-up: HTML documents through their markup document.
#include "server/DocumentTranslation.h"
#include "server/HTTPConnectionThread.h"
#include "server/HtmlDocumentTranslation.h"

#include <memory>

namespace server {
namespace {

class MarkupDocumentTranslator : public DocumentTranslator {
public:
    explicit MarkupDocumentTranslator(MarkupEngineCall engineCall) : engineCall_(std::move(engineCall)) {}

    void TranslateHtmlDocument(HTTPConnectionThread& connection, platform::Socket* socket, std::u16string& result,
                               std::u16string& errorElement, const std::u16string& pageRequest) override
    {
        server::TranslateHtmlDocument(connection, socket, result, errorElement, pageRequest, engineCall_);
    }

    std::u16string ExtractText(HTTPConnectionThread& connection, std::string_view format,
                               const std::u16string& document) override
    {
        if (format == "html") {
            return ExtractHtmlText(connection, document, document.size());
        }
        return DocumentTranslator::ExtractText(connection, format, document);
    }

private:
    MarkupEngineCall engineCall_;
};

}  // namespace

void InstallMarkupDocumentTranslator(MarkupEngineCall engineCall)
{
    SetDocumentTranslator(std::make_shared<MarkupDocumentTranslator>(std::move(engineCall)));
}

}  // namespace server
