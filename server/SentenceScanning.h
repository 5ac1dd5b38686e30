// Cutting a text into sentence items (by a scanning engine or the splitter) and the "ScanSentences" answer.
#pragma once

#include "platform/Sockets.h"
#include "text/SentenceSplitter.h"
#include "text/TranslationRequest.h"

#include <string_view>
#include <vector>

namespace server {

class RequestContext;

// Fills the empty list with the text's items in the request's source language. With useEngine a scanning
// engine of that language is asked first; when it cannot be had, fails, or gives positions that do not fit
// the text, the splitter does the work. A blank text gives one empty item whose trailing part is the text.
void ScanSentencesWithEngine(text::TranslationRequest& request, std::u16string_view text,
                             std::vector<text::SentenceItem>& items, bool useEngine);

// With the request's "HandleInputEMailPrefixes", moves the ">" and blanks that start each item into its
// leading part, so quote markers of replies pass through untranslated.
void HandleInputEmailPrefixes(std::u16string_view text, text::TranslationRequest& request,
                              std::vector<text::SentenceItem>& items);

// Answers "ScanSentences" for the prepared request on *socket, which is -1 from the call on; the writer
// closes it when done. A send error throws WindowsSocketException.
void ScanSentencesRequest(platform::Socket* socket, RequestContext& request);

}  // namespace server
