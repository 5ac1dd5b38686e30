// The markup document of HTML pages: HTML tag classes, the page's base address and the rewriting of its links.
#pragma once

#include "server/MarkupDoc.h"

#include <string>

namespace server {

class MarkupDoc_HTML : public MarkupDoc {
public:
    // pageRequest: the query text of the web-page request that fetched the page (it names the page under
    // "uXrl="); empty for a document sent in a "Translation" request, whose links are then left alone.
    MarkupDoc_HTML(RequestContext& connection, platform::Socket* socket, std::u16string pageRequest);

protected:
    MarkupNode MakeTagNode(std::uint32_t position, const std::u16string& name, bool end) override;
    // The base reference asked for in "BaseRefForWebPage" (put into a page that has none) or the page's own.
    std::u16string BaseURL(std::u16string& documentText) override;
    void ModifyLinks(const std::u16string& baseAddress) override;

private:
    void RewriteLink(MarkupNode& node, const std::u16string& baseAddress, const std::u16string& serverAddress);
    void RewriteFrameSource(MarkupNode& node, const std::u16string& baseAddress,
                            const std::u16string& serverAddress, bool rewrite);

    std::u16string pageRequest_;
};

}  // namespace server
