// The fixed bytes around every translate answer, spelled out for golden comparisons.
#pragma once

#include <string>

namespace server::testing {

inline const std::string kAnswerHttpHead = "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n\r\n";
inline const std::string kAnswerOpening =
    "<?xml version=\"1.0\"?>\r\n"
    "<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n"
    "<SOAP:Body>\r\n"
    "<TranslateResponse xml:space=\"preserve\">\r\n"
    "<return>";
inline const std::string kAnswerClosing = "</return>\r\n</TranslateResponse>\r\n</SOAP:Body>\r\n</SOAP:Envelope>\r\n";

// The 20 lines of 47 blanks after a streamed answer.
inline std::string PaddingLines()
{
    std::string lines;
    for (int i = 0; i < 20; ++i) {
        lines += std::string(47, ' ') + "\r\n";
    }
    return lines;
}

// A server command's answer with its return text.
inline std::string CommandAnswer(const std::string& returnText)
{
    return kAnswerHttpHead + kAnswerOpening + returnText + kAnswerClosing;
}

}  // namespace server::testing
