// The base through which a whole XML text is read as a document and its root element handed to a handler.
#pragma once

#include "platform/XmlDocument.h"

#include <string>

namespace text {

// Subclasses are used as local objects; each object parses one text at a time.
class XMLParser {
public:
    // Parses the text and returns what ProcessElement returns for its root element. A text that is not
    // well-formed throws XMLParsingExcepton; a document that cannot be made throws HResultException.
    int Parse(const std::u16string& text);

protected:
    ~XMLParser() = default;

    // Walks the document from its root element and keeps what it builds; the nodes live only during the call.
    virtual int ProcessElement(platform::XmlNode element) = 0;
};

}  // namespace text
