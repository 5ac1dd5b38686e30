// Reading of the trigram models of language identification.
#include "text/TrigramModel.h"

#include "platform/EmbeddedResources.h"

#include <limits>

namespace text {

namespace {

// A model resource is found by language code, decoded from little-endian byte pairs, and parsed
// line by line into a map from n-gram to integer. ReadTrigramResource yields the text that the
// TrigramModel constructor takes; empty text, as from a missing resource, makes a model without
// values.
int ReadLeadingDigits(std::u16string_view text)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            break;
        }
        // The test comes before the multiplication so that int never overflows; once the value is
        // at the maximum, further digits leave it there.
        const int digit = c - u'0';
        // A value too large to hold saturates; no shipped value comes near it.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

}  // namespace

TrigramModel::TrigramModel(std::string code, std::u16string_view modelText) : code_(std::move(code))
{
    std::size_t start = 0;
    while (start <= modelText.size()) {
        std::size_t end = modelText.find(u'\n', start);
        if (end == std::u16string_view::npos) {
            end = modelText.size();
        }
        const std::u16string_view line = modelText.substr(start, end - start);
        const std::size_t firstTab = line.find(u'\t');
        if (firstTab != std::u16string_view::npos) {
            const std::size_t secondTab = line.find(u'\t', firstTab + 1);
            if (secondTab != std::u16string_view::npos) {
                // A line of "the", TAB, "12", TAB stores 12 for "the"; a field that does not start
                // with a digit stores 0.
                values_.emplace(std::u16string(line.substr(0, firstTab)),
                                ReadLeadingDigits(line.substr(firstTab + 1, secondTab - firstTab - 1)));
            }
        }
        // With no LF left, end is the text's size, so start passes it and the loop stops.
        start = end + 1;
    }
}

std::string TrigramResourceName(std::string_view code)
{
    return "kTriGramDataSet_" + std::string(code) + "_cooked";
}

std::u16string ReadTrigramResource(std::string_view code)
{
    const auto bytes = platform::CurrentResourceModule().Find("TRIG", TrigramResourceName(code));
    std::u16string text;
    if (!bytes || bytes->size() < 2) {
        return text;
    }
    text.reserve((bytes->size() - 2) / 2);
    for (std::size_t i = 2; i + 1 < bytes->size(); i += 2) {
        text.push_back(static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8)));
    }
    return text;
}

}  // namespace text
