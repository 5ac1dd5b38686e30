// The vendor service's request body and its call over HTTP.
#include "server/RemoteTranslationService.h"

#include "server/OutsideServiceEndpoints.h"
#include "text/ElementReading.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"
#include "webaccess/InternetSession.h"

#include <array>
#include <utility>

namespace server {

namespace {

// Translates one text through an outside SOAP service. RemoteServiceTranslate maps the request's
// language codes, builds the envelope around the escaped text, posts it and takes the result
// element out of the answer. It does not check the language pair itself; IsRemoteServicePair is
// there for the caller to ask first.
constexpr std::u16string_view kServiceNamespace = u"http://tempuri.org/";

}  // namespace

bool IsRemoteServicePair(std::u16string_view source, std::u16string_view target)
{
    // Direction counts: Korean to Japanese is listed, Japanese to Korean has its own entry, and
    // English to Japanese is absent.
    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 5> kPairs = {{
        {u"en", u"ko"},
        {u"ja", u"en"},
        {u"ja", u"ko"},
        {u"ko", u"en"},
        {u"ko", u"ja"},
    }};
    for (const auto& [from, to] : kPairs) {
        if (source == from && target == to) {
            return true;
        }
    }
    return false;
}

std::u16string RemoteServiceLanguageCode(std::u16string_view code)
{
    if (code == u"en") {
        return u"E";
    }
    if (code == u"ja") {
        return u"J";
    }
    if (code == u"ko") {
        return u"K";
    }
    return std::u16string(code);
}

std::u16string BuildRemoteServiceRequest(std::u16string_view sourceCode, std::u16string_view targetCode,
                                         std::u16string_view text)
{
    std::u16string body = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    body += u"<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            u"xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">\r\n";
    body += u"<soap12:Body>\r\n";
    // Declared as the default namespace, so the unprefixed argument elements inside belong to it
    // too.
    body += u"<QZETrans xmlns=\"";
    body += kServiceNamespace;
    body += u"\">\r\n";
    body += text::MakeElement(u"aStrSourceLang", sourceCode);
    body += text::MakeElement(u"aStrTransLang", targetCode);
    // Escaped because a "<" or "&" in the sentence would otherwise break the envelope.
    body += text::MakeElement(u"aStrSourceText", text::EscapeXML(text, false));
    body += u"</QZETrans>\r\n";
    body += u"</soap12:Body>\r\n";
    body += u"</soap12:Envelope>\r\n";
    return body;
}

std::u16string RemoteServiceTranslate(text::TranslationRequest& request, std::u16string_view text)
{
    const std::u16string body = BuildRemoteServiceRequest(RemoteServiceLanguageCode(request.sourceLang),
                                                          RemoteServiceLanguageCode(request.targetLang), text);
    try {
        // The host is read for each call, so a changed endpoint applies from the next sentence on.
        webaccess::InternetSession session(CurrentOutsideServiceEndpoints().remoteServiceHost);
        // -1: the send gets the limit of its body size, the answer is read without one.
        std::u16string answer = session.Post(kRemoteServicePath, body, -1);
        return text::GetElementTextW(answer, u"QZETransResult");
    } catch (...) {
        return std::u16string(kRemoteServiceFailureText);
    }
}

}  // namespace server
