// The option switch around a translation call.
#include "server/ScopedOptionOverride.h"

#include "text/TranslationRequest.h"

namespace server {

// Brackets a piece of work with a changed request option: the constructor reads the old value
// before overwriting it, and the destructor writes that value back, so nested overrides of one
// option unwind correctly in reverse order.
ScopedOptionOverride::ScopedOptionOverride(text::TranslationRequest& request, std::u16string_view optionName,
                                           std::u16string_view newValue, std::u16string_view defaultValue,
                                           bool skip)
    : request_(&request), optionName_(optionName), newValue_(newValue), skip_(skip)
{
    if (!skip_) {
        savedValue_ = request_->GetOptionOrDefault(optionName_, defaultValue);
        request_->SetOption(optionName_, newValue_, true);
    }
}

ScopedOptionOverride::~ScopedOptionOverride()
{
    if (!skip_) {
        request_->SetOption(optionName_, savedValue_, true);
    }
}

}  // namespace server
