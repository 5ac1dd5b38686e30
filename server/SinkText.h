// Small text pieces of the translation sinks: element extraction, padding lines, keep-alive blanks, messages.
#pragma once

#include "server/Answers.h"
#include "text/TranslationRequest.h"

#include <string>
#include <string_view>

namespace server {

// The text of the first "<name>" (without attributes) up to the next "</name>"; that whole element is
// removed from text. Without both tags, in that order, the result is empty and text stays as it was.
std::u16string ExtractElement(std::u16string& text, std::u16string_view name);

// 20 lines of 47 blanks and CR LF, after the end of a streamed answer.
void WritePaddingLines(ResponseSink& response);
inline constexpr int kPaddingLines = 20;
inline constexpr int kPaddingBlanks = 47;

// Sends one blank straight on the socket unless the request asked for no keep-alive ("TickleSocket" off).
// A send error other than WSAEWOULDBLOCK throws WindowsSocketException.
void SendKeepAliveBlank(Socket socket, const text::TranslationRequest& request);

// "Unknown Error" in a UI language: the answer's "Errors" text when an engine delivered nothing.
std::u16string_view UnknownErrorText(int uiLanguage);

}  // namespace server
