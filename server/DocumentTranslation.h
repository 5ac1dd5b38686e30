// The document work of translation requests (HTML, XML and RTF documents through their markup models),
// replaceable as a whole; the default is a server on which no engine serves the pair.
#pragma once

#include "platform/Sockets.h"

#include <memory>
#include <string>
#include <string_view>

namespace server {

class HTTPConnectionThread;

class DocumentTranslator {
public:
    virtual ~DocumentTranslator() = default;

    // Translate the connection's source text as a document of that kind: result gets the translated
    // document, errorElement the "HTMLErrors" element (empty without errors). Default: both empty.
    virtual void TranslateHtmlDocument(HTTPConnectionThread& connection, platform::Socket* socket,
                                       std::u16string& result, std::u16string& errorElement,
                                       const std::u16string& pageRequest);
    virtual void TranslateXmlDocument(HTTPConnectionThread& connection, platform::Socket* socket,
                                      std::u16string& result, std::u16string& errorElement);
    virtual void TranslateRtfDocument(HTTPConnectionThread& connection, platform::Socket* socket,
                                      std::u16string& result, std::u16string& errorElement);

    // The plain text that a reader of the document ("html" or "rtf") sees. Default: the document as it is.
    virtual std::u16string ExtractText(HTTPConnectionThread& connection, std::string_view format,
                                       const std::u16string& document);
};

std::shared_ptr<DocumentTranslator> CurrentDocumentTranslator();
void SetDocumentTranslator(std::shared_ptr<DocumentTranslator> translator);

}  // namespace server
