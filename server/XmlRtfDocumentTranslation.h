// XML and RTF documents of translation requests carried through their markup documents.
#pragma once

#include "platform/Sockets.h"
#include "server/DocumentEngineCall.h"
#include "server/RequestContext.h"

#include <string>

namespace server {

// As TranslateHtmlDocument, for XML and RTF documents. A ParseException of an RTF document passes on.
void TranslateXmlDocument(RequestContext& connection, platform::Socket* socket, std::u16string& result,
                          std::u16string& errorElement, const DocumentEngineCall& engineCall = {});
void TranslateRtfDocument(RequestContext& connection, platform::Socket* socket, std::u16string& result,
                          std::u16string& errorElement, const DocumentEngineCall& engineCall = {});

// The text that a reader of the RTF document sees, cut just past the maximum; a ParseException passes on.
std::u16string ExtractRtfText(RequestContext& connection, const std::u16string& document, std::size_t maximumLength);

}  // namespace server
