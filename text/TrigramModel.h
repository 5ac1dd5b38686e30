// One language's model: the cost of each of its most typical n-grams, read from a "TRIG" resource.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace text {

class TrigramModel {
public:
    // Reads the model text (the resource without its byte-order mark): lines separated by LF, each an n-gram,
    // a TAB, a decimal value, a TAB. Lines without two TABs are skipped; an n-gram met again keeps its first
    // value; the value's digits end at the first other character.
    TrigramModel(std::string code, std::u16string_view modelText);

    const std::string& Code() const { return code_; }
    const std::unordered_map<std::u16string, int>& Values() const { return values_; }

    // Set during one identification for a language that is no longer a candidate.
    bool excluded = false;

private:
    std::string code_;
    std::unordered_map<std::u16string, int> values_;
};

// The resource name of a language's model: "kTriGramDataSet_" + code + "_cooked".
std::string TrigramResourceName(std::string_view code);

// The text of a language's model resource from the current resource module: UTF-16LE after a two-byte
// byte-order mark. Empty when the resource is missing or holds nothing.
std::u16string ReadTrigramResource(std::string_view code);

}  // namespace text
