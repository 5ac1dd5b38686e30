// Tests of the shipped models on the committed held-out samples of every identifier language.
#include "platform/CodePages.h"
#include "text/LanguageIdentifier.h"
#include "text/LanguageTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace text {
namespace {

// Measures the identifier against sample files, one per language code, with one sample on each
// line. The list of identifier languages drives both tests: the first requires a loaded model for
// each code in the same order, the second reads each code's file and scores the identifier on it.
// The models come from the shared identifier, so the results depend on the shipped data as much as
// on the code.
std::filesystem::path SamplesFolder()
{
    return std::filesystem::path(__FILE__).parent_path() / "../../data/trigram/heldout";
}

std::vector<std::u16string> ReadSamples(const std::string& code)
{
    std::vector<std::u16string> samples;
    std::ifstream in(SamplesFolder() / (code + ".txt"), std::ios::binary);
    std::string line;
    // A file that cannot be opened ends this loop at once and gives an empty list, which the
    // caller's minimum of 50 samples turns into a failure.
    while (std::getline(in, line)) {
        if (!line.empty()) {
            samples.push_back(platform::MultiByteToWide(platform::CP_UTF8, line));
        }
    }
    return samples;
}

TEST(HeldOutAccuracy, EveryLanguageHasAShippedModel)
{
    const auto languages = IdentifierLanguages();
    EXPECT_EQ(GetLanguageIdentifier().ModelCodes(), std::vector<std::string>(languages.begin(), languages.end()));
}

TEST(HeldOutAccuracy, TextsOfFiftyCharactersOrMoreAreIdentified)
{
    LanguageIdentifier& identifier = GetLanguageIdentifier();
    for (const std::string& code : IdentifierLanguages()) {
        const auto samples = ReadSamples(code);
        ASSERT_GE(samples.size(), 50u) << code;
        for (std::size_t length : {50, 100, 200}) {
            int correct = 0;
            for (const auto& sample : samples) {
                // The cut counts UTF-16 code units, and a sample shorter than the length is used
                // whole.
                correct += identifier.IdentifyLanguage(std::u16string_view(sample).substr(0, length)).code == code;
            }
            // Nine in ten must be right, compared in whole numbers to avoid rounding: with 50
            // samples, 45 correct give 450 against 450 and pass, 44 give 440 and fail.
            EXPECT_GE(correct * 10, static_cast<int>(samples.size()) * 9)
                << code << " at " << length << " characters: " << correct << " of " << samples.size();
        }
    }
}

}  // namespace
}  // namespace text
