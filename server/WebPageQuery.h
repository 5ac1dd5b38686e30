// The query of a web-page request: languages, ticket, options, the page address and the page request text
// that rewritten links carry on.
#pragma once

#include <string>

namespace server {

struct WebPageQuery {
    std::u16string sourceLanguage;
    std::u16string targetLanguage;
    std::u16string ticket;
    // The request's option elements: the client's, URL-decoded, then "HTML", "SetCharSetForWebPageToUTF8",
    // "ModifyWebPageLinks" and "BaseRefForWebPage" (and "UseHTTPS" when links are to lead to https).
    std::u16string options;
    // The page address as it stands in the query (still URL-encoded); empty when the query names none.
    std::u16string address;
    // The query text with the address moved to its end under "uXrl=" (the query text itself without one).
    std::u16string pageRequest;
    std::u16string modifyLinks;  // "0" or "1"
    std::u16string baseReference;
    std::u16string utf8Meta;
};

// Reads the query text of a web-page request (the path after its "/", beginning with "?"). Keys are found
// by plain, case-sensitive search; the long key of each value is tried before its short one.
WebPageQuery ReadWebPageQuery(std::u16string queryText);

}  // namespace server
