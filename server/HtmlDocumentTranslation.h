// HTML documents of translation requests carried through their markup document, and the document work
// that start-up installs for the request handling.
#pragma once

#include "platform/Sockets.h"
#include "server/DocumentEngineCall.h"
#include "server/RequestContext.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace server {


// Translates the request's source text as an HTML page: result gets the page, errorElement the "HTMLErrors"
// element of the document's errors (empty without errors). Both stay empty when no engine serves the pair.
// pageRequest: the query text of a web-page request (its links are then rewritten), else empty. Failures
// of the engine call are thrown.
void TranslateHtmlDocument(RequestContext& connection, platform::Socket* socket, std::u16string& result,
                           std::u16string& errorElement, const std::u16string& pageRequest,
                           const DocumentEngineCall& engineCall = {});

// The text that a reader of the HTML page sees, runs of separators made one blank, cut just past the maximum.
std::u16string ExtractHtmlText(RequestContext& connection, const std::u16string& document, std::size_t maximumLength);

// The request's account check for documents, its refusal made XML so that it stands in the error element
// like the engine's own error texts.
bool CheckDocumentAccount(RequestContext& request, std::int32_t length, bool early, std::string& refusal);

// One "HTMLErrors" element holding an "Errors" element for each text (taken as XML), or empty without texts.
std::u16string HtmlErrorsElement(const std::vector<std::u16string>& errors);

// Installs the document work for HTML, XML and RTF documents; a given engine call replaces the documents'
// own.
void InstallMarkupDocumentTranslator(DocumentEngineCall engineCall = {});

}  // namespace server
