// Tiny trigram models served as "TRIG" resources, for the tests of language identification.
#pragma once

#include "platform/EmbeddedResources.h"
#include "text/TrigramModel.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace text::testing {

// The bytes of a model resource: a byte-order mark, then the text as UTF-16LE.
inline std::vector<unsigned char> ModelBytes(std::u16string_view modelText)
{
    std::vector<unsigned char> bytes{0xFF, 0xFE};
    for (char16_t c : modelText) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    return bytes;
}

// Model text where every n-gram has the same value.
inline std::u16string UniformModel(const std::vector<std::u16string>& ngrams, int value)
{
    std::u16string text;
    const std::string digits = std::to_string(value);
    for (const auto& ngram : ngrams) {
        if (!text.empty()) {
            text += u"\n";
        }
        text += ngram + u"\t" + std::u16string(digits.begin(), digits.end()) + u"\t";
    }
    return text;
}

// Serves the given models (code, model text) as the current resource module while it lives.
class FixtureModels {
public:
    explicit FixtureModels(const std::vector<std::pair<std::string, std::u16string>>& models)
    {
        std::vector<platform::ResourceTable::Entry> entries;
        for (const auto& [code, modelText] : models) {
            storage_.push_back(ModelBytes(modelText));
            entries.push_back({"TRIG", TrigramResourceName(code), storage_.back()});
        }
        table_ = std::make_unique<platform::ResourceTable>(std::move(entries));
        scope_ = std::make_unique<platform::ScopedResourceModule>(*table_);
    }

private:
    std::vector<std::vector<unsigned char>> storage_{};
    std::unique_ptr<platform::ResourceTable> table_;
    std::unique_ptr<platform::ScopedResourceModule> scope_;
};

}  // namespace text::testing
