// An XML document object over pugixml: parse a whole text, walk and extend its tree, write an element's XML.
#pragma once

#include "platform/HResult.h"

#include <memory>
#include <string>
#include <string_view>

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

namespace platform {

// Why a text is not well-formed, as a parse-error object reports it.
struct XmlParseError {
    // A failure HRESULT, one per kind of fault (see kXmlParseErrorBase).
    HRESULT errorCode = S_OK;
    // Both 1-based; the position counts UTF-16 units from the start of the line.
    int line = 0;
    int linePosition = 0;
    std::u16string reason;
    // The line that holds the fault, without its line end.
    std::u16string sourceText;
};

// Parse-error codes are this base plus the kind of fault.
inline constexpr HRESULT kXmlParseErrorBase = static_cast<HRESULT>(0x80040200u);

// A node of a document: a borrowed handle, valid while its document lives. A default node is null.
class XmlNode {
public:
    XmlNode() = default;

    explicit operator bool() const { return node_ != nullptr; }
    bool IsElement() const;
    // The qualified name of an element (prefix included); "#text", "#cdata-section", "#comment" or
    // "#document" for the other kinds, as a DOM names them.
    std::u16string NodeName() const;

    XmlNode FirstChild() const;
    XmlNode NextSibling() const;
    // The root element of the document that holds this node.
    XmlNode OwnerDocumentElement() const;

    // Creates an element with the name in this node's document and appends it as the last child.
    XmlNode AppendElement(std::u16string_view name);
    void SetAttribute(std::u16string_view name, std::u16string_view value);
    // The attribute's value; empty when the node has no such attribute.
    std::u16string GetAttribute(std::u16string_view name) const;

    // The node and everything in it as XML text, written as it was read (no indentation added).
    std::u16string Xml() const;

private:
    friend class XmlDocument;
    explicit XmlNode(pugi::xml_node_struct* node) : node_(node) {}

    pugi::xml_node_struct* node_ = nullptr;
};

// One document. Nothing is validated: a document type declaration is read past, never checked.
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replaces the content with the parsed text: S_OK when it is well-formed, S_FALSE when it is not
    // (ParseError says why, and the document is empty), E_OUTOFMEMORY when memory runs out.
    HRESULT LoadXml(std::u16string_view text);
    const XmlParseError& ParseError() const { return error_; }

    // Null until a text has been loaded.
    XmlNode DocumentElement() const;

private:
    std::unique_ptr<pugi::xml_document> document_;
    XmlParseError error_;
};

}  // namespace platform
