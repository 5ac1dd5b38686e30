// A stand-in for the parsed request record and the sentence item, until the request document is built.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace server {

// The few fields of the request record that the connection code uses today.
class TranslationRequestPlaceholder {
public:
    virtual ~TranslationRequestPlaceholder() = default;

    // Reading the request document is not built yet: nothing is taken from the body.
    virtual void ParseRequest(std::u16string_view /*document*/) {}
    void SetOption(const std::u16string& name, const std::u16string& value) { options_[name] = value; }
    std::u16string GetOption(const std::u16string& name) const
    {
        auto found = options_.find(name);
        return found != options_.end() ? found->second : std::u16string();
    }
    bool GetBoolOption(const std::u16string& name, bool defaultValue) const
    {
        auto found = options_.find(name);
        return found != options_.end() ? (found->second == u"1" || found->second == u"true") : defaultValue;
    }

    std::u16string sourceLanguage;
    std::u16string targetLanguage;
    std::u16string uiLanguage;
    bool noTickle = false;

private:
    std::map<std::u16string, std::u16string> options_;
};

struct SentenceItem {
    std::int32_t leadingLength = 0;
    std::int32_t length = 0;
    std::int32_t trailingLength = 0;
    bool translate = false;
};

}  // namespace server
