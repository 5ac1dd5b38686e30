// Switches one request option for the lifetime of an object and puts the former value back.
#pragma once

#include <string>
#include <string_view>

namespace text {
class TranslationRequest;
}

namespace server {

// Unless skip is set, saves the option's value (or defaultValue when it has none), sets the new value and
// rewrites the options text; the destructor sets the saved value back the same way. The request belongs to
// one connection thread and must outlive the object.
class ScopedOptionOverride {
public:
    ScopedOptionOverride(text::TranslationRequest& request, std::u16string_view optionName,
                         std::u16string_view newValue, std::u16string_view defaultValue, bool skip);
    ~ScopedOptionOverride();
    ScopedOptionOverride(const ScopedOptionOverride&) = delete;
    ScopedOptionOverride& operator=(const ScopedOptionOverride&) = delete;

private:
    text::TranslationRequest* request_;
    std::u16string optionName_;
    std::u16string newValue_;
    std::u16string savedValue_;
    bool skip_;
};

}  // namespace server
