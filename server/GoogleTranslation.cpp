// The Google service's request path, the reading of its JSON answer, and the call over HTTPS.
#include "server/GoogleTranslation.h"

#include "foundation/CodePageConversion.h"
#include "server/OutsideServiceEndpoints.h"
#include "server/ServerSettings.h"
#include "text/URLEncoding.h"
#include "text/XMLEscaping.h"
#include "webaccess/InternetSession.h"

#include <json/json.h>

#include <exception>
#include <memory>

namespace server {

namespace {

std::string Utf8(std::u16string_view text) { return foundation::ConvertToNarrow(text, foundation::kCodePageUtf8); }

}  // namespace

std::string BuildGoogleTranslatePath(std::string_view key, std::string_view utf8Text, std::string_view utf8Source,
                                     std::string_view utf8Target)
{
    // No fixed buffer: a long sentence makes a long path, and a service that refuses it answers with an
    // error page, which gives the source sentence back.
    std::string path = "/language/translate/v2";
    path += "?key=" + text::URLEncode(key);
    path += "&q=" + text::URLEncode(utf8Text);
    path += "&source=" + text::URLEncode(utf8Source);
    path += "&target=" + text::URLEncode(utf8Target);
    return path;
}

std::u16string ReadGoogleTranslation(std::u16string_view answer, std::u16string_view source)
{
    if (answer.empty()) {
        return std::u16string(source);
    }
    const std::string json = Utf8(answer);
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors)) {
            return std::u16string(source);
        }
    } catch (const std::exception&) {
        // Nesting beyond the reader's stack limit.
        return std::u16string(source);
    }
    // Any member missing, or of another type, reads as the empty default.
    const Json::Value& translations = root.isObject() ? root["data"] : Json::Value::nullSingleton();
    const Json::Value& list = translations.isObject() ? translations["translations"] : Json::Value::nullSingleton();
    const Json::Value& first = list.isArray() && !list.empty() ? list[0] : Json::Value::nullSingleton();
    const Json::Value& translated = first.isObject() ? first["translatedText"] : Json::Value::nullSingleton();
    const std::string result = translated.isString() ? translated.asString() : std::string();
    if (result.empty()) {
        return std::u16string(source);
    }
    // The service writes its translation as HTML text; its references are decoded only now, after the
    // JSON is read, so that a "&quot;" cannot end the JSON string early.
    return text::UnescapeXML(foundation::ConvertToWide(result, foundation::kCodePageUtf8));
}

std::u16string GoogleTranslate(const text::TranslationRequest& request, std::u16string_view text)
{
    try {
        const std::string path =
            BuildGoogleTranslatePath(GetGoogleTranslateKey(), Utf8(text), Utf8(request.sourceLang), Utf8(request.targetLang));
        const OutsideServiceEndpoints endpoints = CurrentOutsideServiceEndpoints();
        webaccess::InternetSession session(endpoints.googleServer);
        // -1: the send is limited, the answer is read without a limit.
        return ReadGoogleTranslation(session.Get(path, -1, endpoints.googleSecure), text);
    } catch (...) {
        return std::u16string(text);
    }
}

}  // namespace server
