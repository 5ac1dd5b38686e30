// The translate answer: the streamed SOAP "TranslateResponse" with its return text and appendix, sent at once.
#pragma once

#include "server/SocketWriter.h"

#include <string>
#include <string_view>

namespace server {

// The UTF-8 bytes that follow the HTTP head in every translate answer: the SOAP envelope's opening, then
// "<TranslateResponse xml:space=\"preserve\">", CR LF and "<return>". Built once per process.
const std::string& TranslateAnswerHead();
// The UTF-8 bytes of "</return>" followed by the given middle and the envelope's end.
std::string TranslateAnswerTail(std::u16string_view afterReturn);

// Sends one whole translate answer in one send (HTTP head, envelope, the return text, "</return>", the
// appendix as it is, the closing). The return text is escaped for XML (characters above 127 stay); an
// encrypted return text is already scrambled and goes out in its XML writing form. Does not close the
// socket. A send error throws WindowsSocketException.
void WriteTranslateResponse(Socket* socket, std::u16string_view returnText, std::u16string_view appendix,
                            bool encrypted);

}  // namespace server
