// The per-request state that every handler shares: source text, sentence ranges, UI language, arguments.
#pragma once

#include "text/SentenceSplitter.h"
#include "text/TranslationRequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace server {

class RequestContext : public text::TranslationRequest {
public:
    std::u16string GetUILanguage() const { return uiLanguageCode; }
    std::u16string GetSourceText() const { return sourceText; }

    // Sets the length to translate to the summed lengths of the items to translate; count gets their number.
    std::int32_t SumTranslatableLength(int& count)
    {
        std::int32_t sum = 0;
        count = 0;
        for (const text::SentenceItem& item : sentenceItems) {
            if (item.translate) {
                sum += item.leadingLength + item.length + item.trailingLength;
                ++count;
            }
        }
        lengthToTranslate = sum;
        return sum;
    }

    std::vector<text::SentenceItem> sentenceItems;
    std::u16string sourceText;           // as handed to the engines
    std::u16string extractedSourceText;  // as found in the request document
    std::u16string uiLanguageCode = u"en";
    std::string charsetName;
    std::u16string argumentText;
    std::int32_t lengthToTranslate = 0;
    bool serverCommand = false;
};

}  // namespace server
