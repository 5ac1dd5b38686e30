// The markup document: split into markup nodes and plain text, translated in one engine call, rebuilt.
#pragma once

#include "platform/Sockets.h"
#include "server/DocumentEngineCall.h"
#include "server/MarkupDocTextEncoding.h"
#include "server/MarkupNode.h"
#include "server/RequestContext.h"
#include "text/SentenceRecord.h"
#include "text/SentenceSplitter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// A token of a sentence or of its translation, in characters from the sentence's start.
struct TokenRange {
    std::int32_t start = 0;
    std::int32_t length = 0;
};

struct SentenceTokenRanges {
    std::vector<TokenRange> source;
    std::vector<TokenRange> translation;
};

// The base of the HTML, XML and RTF documents. It holds the whole pipeline and the HTML parser; a kind of
// document classifies its tags and may replace the parser, the text encoding for output and the link
// handling. One object serves one document of one request, on the connection's thread.
class MarkupDoc {
public:
    // Neither is owned; socket (or null) gets the keep-alive blanks of a long job.
    MarkupDoc(RequestContext& connection, platform::Socket* socket);
    virtual ~MarkupDoc() = default;
    MarkupDoc(const MarkupDoc&) = delete;
    MarkupDoc& operator=(const MarkupDoc&) = delete;

    // The whole translation: parse, find the sentences, translate them in one call, put them in place.
    // Afterwards the plain text is the translated text and the node positions are output positions.
    virtual void ServerTranslator(std::u16string documentText, platform::Socket clientSocket);
    // The document rebuilt from the nodes and the (translated) plain text; once, after ServerTranslator.
    virtual std::u16string BuildDocument();
    // Parses the document and answers its text, runs of separators made one blank, cut just past the
    // maximum length.
    virtual std::u16string ExtractText(const std::u16string& documentText, std::size_t maximumLength);

    // The account refusal and the engine's "Errors" texts, in the order met.
    const std::vector<std::u16string>& Errors() const { return errors_; }
    bool NothingToTranslate() const { return nothingToTranslate_; }
    const std::vector<MarkupNode>& Nodes() const { return nodes_; }
    const std::u16string& PlainText() const { return plainText_; }
    const std::u16string& DocumentText() const { return documentText_; }

    // Replace the engine call and the account check (by default TranslateDocumentWithEngine and
    // AllowEveryAccount).
    void SetTranslator(DocumentEngineCall translator) { translator_ = std::move(translator); }
    void SetAccountCheck(AccountAllowanceCheck check) { accountCheck_ = std::move(check); }

    // Sends one keep-alive blank when more than this many milliseconds passed since the last one.
    static constexpr std::uint32_t kKeepAliveMilliseconds = 300;
    void SendKeepAlive();

protected:
    // The sentence items of the plain text, each to be translated, into items (emptied first).
    virtual void FindSentences(std::vector<text::SentenceItem>& items);
    // The plain text made ready for output.
    virtual std::u16string EncodeText(std::u16string_view text);
    // The node of a start or end tag, with the flags of its kind of document.
    virtual MarkupNode MakeTagNode(std::uint32_t position, const std::u16string& name, bool end) = 0;
    // The document's base address, or empty; may put a base reference into the document text.
    virtual std::u16string BaseURL(std::u16string& documentText);
    // Splits the document into nodes and plain text (the HTML parser).
    virtual void Parse(const std::u16string& documentText);
    virtual void ModifyLinks(const std::u16string& baseAddress);
    // Appends the translation of item number index and moves the output positions of the nodes.
    virtual void PlaceTranslation(const text::SentenceItem& item, std::size_t index, MarkupDocTextEncoding& encoding,
                                  std::size_t& cursor, std::u16string& output);
    // Splits the engine output into the translations, the sentence records and the errors.
    virtual void CollectTranslation(const std::u16string& engineOutput);
    // Where an offset into the item's sentence falls in its translation.
    virtual std::int32_t TranslatedOffset(std::int32_t offset, const text::SentenceRecord& record,
                                          const std::u16string& translation, const text::SentenceItem& item,
                                          bool after);
    // The same by token order, for a sentence without correspondence data.
    virtual std::int32_t MapOffset(std::int32_t offset, const std::vector<TokenRange>& sourceTokens,
                                   const std::vector<TokenRange>& translationTokens);

    // Splits plainText_[from, to) and appends its items, moved to that place.
    void AppendSegmentItems(std::vector<text::SentenceItem>& items, std::size_t from, std::size_t to,
                            bool pipeRule);
    // Characters of the plain text, clipped to it.
    std::u16string_view PlainPart(std::int64_t start, std::int64_t length) const;

    RequestContext& connection_;
    platform::Socket* socket_;
    std::uint32_t keepAliveTick_;
    std::u16string documentText_;
    std::u16string plainText_;
    std::size_t reserveSize_ = 0;
    std::vector<MarkupNode> nodes_;
    std::vector<std::u16string> translations_;  // XML-escaped, as the engine wrote them
    std::vector<text::SentenceRecord> records_;
    bool lineBreakBlank_;
    bool nothingToTranslate_ = false;
    std::map<std::int32_t, SentenceTokenRanges> tokenCache_;  // by sentence start
    std::vector<std::u16string> errors_;
    DocumentEngineCall translator_ = TranslateDocumentWithEngine;
    AccountAllowanceCheck accountCheck_ = AllowEveryAccount;
};

}  // namespace server
