// Parsing a whole XML text into a document and turning every failure into an exception of the family.
#include "text/XMLParser.h"

#include "foundation/Exceptions.h"
#include "foundation/CodePageConversion.h"

namespace text {

int XMLParser::Parse(const std::u16string& text)
{
    platform::XmlDocument document;
    platform::HRESULT loaded = document.LoadXml(text);
    foundation::ThrowIfFailed(loaded);
    if (loaded == platform::S_OK) {
        platform::XmlNode root = document.DocumentElement();
        if (!root) {
            throw foundation::HResultException(platform::E_FAIL);
        }
        return ProcessElement(root);
    }
    const platform::XmlParseError& error = document.ParseError();
    throw foundation::XMLParsingExcepton(error.errorCode, error.line, error.linePosition,
                                         foundation::WideToAnsi(error.reason), foundation::WideToAnsi(error.sourceText));
}

}  // namespace text
