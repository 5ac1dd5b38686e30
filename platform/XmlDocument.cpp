// The XML document object over pugixml, with parse errors placed by line and column of the text.
#include "platform/XmlDocument.h"

#include "platform/CodePages.h"

#include <pugixml.hpp>

#include <cstddef>

namespace platform {
namespace {

// Faults that pugixml accepts but a whole document may not have.
constexpr int kFaultSecondTopLevelElement = 0x40;
constexpr int kFaultTopLevelText = 0x41;

std::string ToUtf8(std::u16string_view text) { return WideToMultiByte(CP_UTF8, text); }
std::u16string FromUtf8(std::string_view text) { return MultiByteToWide(CP_UTF8, text); }

pugi::xml_node Node(pugi::xml_node_struct* node) { return pugi::xml_node(node); }

pugi::xml_node FirstElementChild(pugi::xml_node node)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element) {
            return child;
        }
    }
    return pugi::xml_node();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Fills in the line, the column and the text of the line that holds the byte offset of the UTF-8 text.
// CR LF, a lone CR and a lone LF each end a line; columns count UTF-16 units.
void PlaceError(std::string_view text, std::size_t offset, XmlParseError& error)
{
    if (offset > text.size()) {
        offset = text.size();
    }
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < offset && text[i + 1] == '\n') {
                ++i;
            }
            ++line;
            lineStart = i + 1;
        }
    }
    int column = 1;
    for (std::size_t i = lineStart; i < offset; ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            column += byte >= 0xF0 ? 2 : 1;  // four-byte sequences are surrogate pairs in UTF-16
        }
    }
    std::size_t lineEnd = text.find_first_of("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) {
        lineEnd = text.size();
    }
    error.line = line;
    error.linePosition = column;
    error.sourceText = FromUtf8(text.substr(lineStart, lineEnd - lineStart));
}

// The top level of a document holds exactly one element and, besides it, only blanks, comments and
// processing instructions. Returns the fault found, or 0, and its byte offset.
int CheckTopLevel(const pugi::xml_document& document, std::size_t& offset)
{
    bool seenElement = false;
    for (pugi::xml_node child : document.children()) {
        if (child.type() == pugi::node_element) {
            if (seenElement) {
                offset = static_cast<std::size_t>(child.offset_debug()) - 1;  // at "<"
                return kFaultSecondTopLevelElement;
            }
            seenElement = true;
        } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            std::string_view value = child.value();
            std::size_t first = 0;
            while (first < value.size() && IsBlank(value[first])) {
                ++first;
            }
            if (first < value.size() || child.type() == pugi::node_cdata) {
                // A CDATA section is placed at its "<![CDATA[", text at its first character that is not blank.
                offset = child.type() == pugi::node_cdata ? static_cast<std::size_t>(child.offset_debug()) - 9
                                                          : static_cast<std::size_t>(child.offset_debug()) + first;
                return kFaultTopLevelText;
            }
        }
    }
    if (!seenElement) {
        offset = 0;
        return pugi::status_no_document_element;
    }
    return 0;
}

std::u16string FaultReason(int fault, const pugi::xml_parse_result& result)
{
    switch (fault) {
    case kFaultSecondTopLevelElement:
        return u"Only one top level element is allowed";
    case kFaultTopLevelText:
        return u"Text is not allowed at the top level of the document";
    case pugi::status_no_document_element:
        return u"No document element found";
    default:
        return FromUtf8(result.description());
    }
}

class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

}  // namespace

bool XmlNode::IsElement() const { return Node(node_).type() == pugi::node_element; }

std::u16string XmlNode::NodeName() const
{
    pugi::xml_node node = Node(node_);
    switch (node.type()) {
    case pugi::node_pcdata:
        return u"#text";
    case pugi::node_cdata:
        return u"#cdata-section";
    case pugi::node_comment:
        return u"#comment";
    case pugi::node_document:
        return u"#document";
    default:
        return FromUtf8(node.name());
    }
}

XmlNode XmlNode::FirstChild() const { return XmlNode(Node(node_).first_child().internal_object()); }

XmlNode XmlNode::NextSibling() const { return XmlNode(Node(node_).next_sibling().internal_object()); }

XmlNode XmlNode::OwnerDocumentElement() const
{
    pugi::xml_node root = Node(node_).root();
    return XmlNode(FirstElementChild(root).internal_object());
}

XmlNode XmlNode::AppendElement(std::u16string_view name)
{
    if (!node_) {
        return XmlNode();
    }
    return XmlNode(Node(node_).append_child(ToUtf8(name).c_str()).internal_object());
}

void XmlNode::SetAttribute(std::u16string_view name, std::u16string_view value)
{
    pugi::xml_node node = Node(node_);
    if (node.type() != pugi::node_element) {
        return;
    }
    std::string narrowName = ToUtf8(name);
    pugi::xml_attribute attribute = node.attribute(narrowName.c_str());
    if (!attribute) {
        attribute = node.append_attribute(narrowName.c_str());
    }
    attribute.set_value(ToUtf8(value).c_str());
}

std::u16string XmlNode::GetAttribute(std::u16string_view name) const
{
    return FromUtf8(Node(node_).attribute(ToUtf8(name).c_str()).value());
}

std::u16string XmlNode::Xml() const
{
    if (!node_) {
        return {};
    }
    StringWriter writer;
    Node(node_).print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return FromUtf8(writer.text);
}

XmlDocument::XmlDocument() : document_(std::make_unique<pugi::xml_document>()) {}

XmlDocument::~XmlDocument() = default;

HRESULT XmlDocument::LoadXml(std::u16string_view text)
{
    error_ = XmlParseError();
    const std::string bytes = ToUtf8(text);
    // Blanks between elements are kept so that the XML written back keeps the layout it was read with;
    // the fragment mode keeps text at the top level, which is then refused here.
    constexpr unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments |
                                 pugi::parse_pi | pugi::parse_fragment;
    pugi::xml_parse_result result = document_->load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
    if (result.status == pugi::status_out_of_memory) {
        document_->reset();
        return E_OUTOFMEMORY;
    }
    int fault = result.status;
    std::size_t offset = static_cast<std::size_t>(result.offset);
    if (fault == pugi::status_ok) {
        fault = CheckTopLevel(*document_, offset);
    }
    if (fault == 0) {
        return S_OK;
    }
    error_.errorCode = kXmlParseErrorBase + fault;
    error_.reason = FaultReason(fault, result);
    PlaceError(bytes, offset, error_);
    document_->reset();
    return S_FALSE;
}

XmlNode XmlDocument::DocumentElement() const { return XmlNode(FirstElementChild(*document_).internal_object()); }

}  // namespace platform
