// HTML documents of translation requests carried through their markup document, and the document work
// that start-up installs for the request handling.
#pragma once

#include "platform/Sockets.h"
#include "server/RequestContext.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace server {

// The engine call of a markup document (the signature of MarkupDoc::SetTranslator); empty for the default.
using MarkupEngineCall = std::function<bool(RequestContext& request, platform::Socket keepAliveSocket,
                                            const std::u16string& text, std::u16string& output)>;

// Translates the request's source text as an HTML page: result gets the page, errorElement the "HTMLErrors"
// element of the document's errors (empty without errors). Both stay empty when no engine serves the pair.
// pageRequest: the query text of a web-page request (its links are then rewritten), else empty. Failures
// of the engine call are thrown.
void TranslateHtmlDocument(RequestContext& connection, platform::Socket* socket, std::u16string& result,
                           std::u16string& errorElement, const std::u16string& pageRequest,
                           const MarkupEngineCall& engineCall = {});

// The text that a reader of the HTML page sees, runs of separators made one blank, cut just past the maximum.
std::u16string ExtractHtmlText(RequestContext& connection, const std::u16string& document, std::size_t maximumLength);

// One "HTMLErrors" element holding an "Errors" element for each text (taken as XML), or empty without texts.
std::u16string HtmlErrorsElement(const std::vector<std::u16string>& errors);

// Installs the document work with the HTML path (XML and RTF documents keep the default work); a given
// engine call replaces the documents' own.
void InstallMarkupDocumentTranslator(MarkupEngineCall engineCall = {});

}  // namespace server
