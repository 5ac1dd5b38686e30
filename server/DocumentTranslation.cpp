// The default document work: no document is translated.
#include "server/DocumentTranslation.h"

#include "server/Replaceable.h"

namespace server {
namespace {

// Holds one process-wide document translator that can be exchanged, and supplies the base class
// defaults. Setting and fetching both go through the same slot, so a translator set by one part of
// the program is what the others get.
Replaceable<DocumentTranslator>& Slot()
{
    // Created on first use and never deleted, so it can still be reached while other statics are
    // being destroyed.
    static auto* slot = new Replaceable<DocumentTranslator>;
    return *slot;
}

}  // namespace

void DocumentTranslator::TranslateHtmlDocument(HTTPConnectionThread&, platform::Socket*, std::u16string& result,
                                               std::u16string& errorElement, const std::u16string&)
{
    // Both outputs are cleared so that no text from earlier use of the strings passes for an
    // answer.
    result.clear();
    errorElement.clear();
}

void DocumentTranslator::TranslateXmlDocument(HTTPConnectionThread&, platform::Socket*, std::u16string& result,
                                              std::u16string& errorElement)
{
    result.clear();
    errorElement.clear();
}

void DocumentTranslator::TranslateRtfDocument(HTTPConnectionThread&, platform::Socket*, std::u16string& result,
                                              std::u16string& errorElement)
{
    result.clear();
    errorElement.clear();
}

std::u16string DocumentTranslator::ExtractText(HTTPConnectionThread&, std::string_view, const std::u16string& document)
{
    return document;
}

std::shared_ptr<DocumentTranslator> CurrentDocumentTranslator() { return Slot().Get(); }
void SetDocumentTranslator(std::shared_ptr<DocumentTranslator> translator) { Slot().Set(std::move(translator)); }

}  // namespace server
