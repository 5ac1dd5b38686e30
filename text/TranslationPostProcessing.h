// Clean-up of the source characters put back around a translated sentence, by language pair.
#pragma once

#include "text/TranslationRequest.h"

#include <string>
#include <string_view>

namespace text {

// For a Chinese target drops U+0020; for a Japanese source turns "、", "。" and "！" into ASCII
// punctuation; otherwise escapes for XML (non-ASCII as references) when escape is set. The Chinese and
// Japanese results are escaped too when escape is set, since the callers insert them into XML answers.
std::u16string PostProcessTranslation(const TranslationRequest& request, std::u16string_view text, bool escape);

}  // namespace text
