// XML text built by concatenation: elements, attribute lists, XML names and the SOAP envelope of every message.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace text {

inline constexpr std::u16string_view kXmlDeclaration = u"<?xml version=\"1.0\"?>\r\n";
inline constexpr std::u16string_view kEnvelopeTag = u"Envelope";
inline constexpr std::u16string_view kBodyTag = u"Body";
inline constexpr std::u16string_view kSoapPrefix = u"SOAP";
inline constexpr std::u16string_view kSoapNamespaces =
    u"xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    u"SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"";
inline constexpr std::u16string_view kLineEnd = u"\r\n";

// "<prefix:tag>value</prefix:tag>" and a line feed ("<tag>value</tag>" without prefix). The value is
// inserted as it is: callers escape it.
std::u16string MakeElement(std::u16string_view tag, std::u16string_view value, std::u16string_view prefix = {});

// MakeElement on narrow text of the system code page.
std::string MakeElementA(std::string_view tag, std::string_view value, std::string_view prefix = {});

// MakeElement with the value "1" or "0".
std::u16string MakeBoolElement(std::u16string_view tag, bool flag, std::u16string_view prefix = {});

// As MakeElement with a blank and the attribute text after the tag (the blank also when it is empty).
std::u16string MakeElementWithAttributes(std::u16string_view tag, std::u16string_view attributes,
                                         std::u16string_view value, std::u16string_view prefix = {});

// The "SOAP:Body" and "SOAP:Envelope" elements.
std::u16string MakeSOAPBody(std::u16string_view attributes, std::u16string_view value);
std::u16string MakeSOAPEnvelope(std::u16string_view attributes, std::u16string_view value);

// The XML declaration, the envelope start tag with its namespaces and "<SOAP:Body>", each line ending in
// CR LF; and the two end tags.
std::u16string BeginSOAPEnvelope();
std::u16string EndSOAPEnvelope();

// The text made a valid XML name character for character: a leading "/" stays, the first character
// becomes "X" unless a letter, later ones "-" unless a letter or digit (of any script).
std::u16string MakeXMLName(std::u16string_view text);

// name="value" pairs separated by blanks, names made XML names, values escaped for a quoted attribute.
std::u16string MakeAttributeList(const std::map<std::u16string, std::u16string>& attributes);

}  // namespace text
