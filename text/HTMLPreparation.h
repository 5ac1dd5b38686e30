// Preparing HTML pages for answering: declaring UTF-8 and finding or placing the base reference.
#pragma once

#include <string>
#include <string_view>

namespace text {

inline constexpr std::u16string_view kBaseTagStart = u"<base";
inline constexpr std::u16string_view kHrefStart = u"href=\"";

// The URL-decoded address with "http://" in front unless it has an http or https scheme, cut after its
// last "/" when marker occurs at or after that "/" ("?": a query follows; ".": the last part is a file).
std::u16string GetBaseURL(std::u16string_view address, char16_t marker);

// The href of the page's first base tag, or empty. Without keepCase the page is searched lower-cased
// and the address comes back lower-cased.
std::u16string FindBaseHref(std::u16string_view page, bool keepCase);

// Puts a base tag for the page address into a page that has none and returns the base address used
// (the page's own base reference, lower-cased, when it has one).
std::u16string InsertBaseHref(std::u16string& page, std::u16string_view address);

// Makes a page with an "<html" tag declare UTF-8: rewrites the charset declarations in its head,
// keeping the first declared value in declaredCharset when that is empty, and adds a UTF-8 meta tag.
void ForceUTF8Meta(std::u16string& page, std::u16string& declaredCharset);

}  // namespace text
