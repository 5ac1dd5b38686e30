// Writes the accuracy report of language identification on the held-out samples.
//
// Usage: wm-trigram-accuracy <samples folder with CODE.txt> > REPORT.md
// Each sample (one a line, 200 characters) is identified whole and cut to its first 20 and 50 characters;
// "correct" means the identified code is the sample's own (so zh_s and zh_t count apart).
#include "platform/CodePages.h"
#include "text/LanguageIdentifier.h"
#include "text/LanguageTable.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Measures how often language identification names the right language for known samples, and
// prints the result as a Markdown table on standard output. For each language the samples are read
// from its own file, each is identified at three lengths, and the hits are tallied per length. A
// row then shows the shares of correct answers, followed by the shares decided by the pre-filter.
// A language without samples still gets its row, but makes the program return 1.
constexpr std::size_t kLengths[] = {20, 50, 200};

struct Tally {
    int correct = 0;
    int decided = 0;  // answered by the pre-filter alone
};

// A file that cannot be opened yields an empty list, just as an empty file does; main counts both
// as a failure.
std::vector<std::u16string> ReadSamples(const std::string& path)
{
    std::vector<std::u16string> samples;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            samples.push_back(platform::MultiByteToWide(platform::CP_UTF8, line));
        }
    }
    return samples;
}

std::string Percent(int part, int whole)
{
    char buffer[16];
    // The test for zero avoids a division by zero for a language without samples, which is shown
    // as "0.0". The factor 100.0 makes the calculation floating point: 1 of 3 gives "33.3".
    std::snprintf(buffer, sizeof buffer, "%.1f", whole == 0 ? 0.0 : 100.0 * part / whole);
    return buffer;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: wm-trigram-accuracy <samples folder>\n";
        return 2;
    }
    text::LanguageIdentifier& identifier = text::GetLanguageIdentifier();
    std::cout << "# Accuracy of language identification on held-out text\n\n"
                 "Each held-out sample of `data/trigram/heldout/` (200 characters of held-out catalogue messages "
                 "joined by blanks) is identified whole and cut to its first 20 and 50 characters. A result is "
                 "correct when its code is the sample's own language; \"zh_s\" and \"zh_t\" count apart. "
                 "\"Pre-filter\" is the share of samples that a telling character decided before any scoring "
                 "(confidence 0, no candidates).\n\n"
                 "Hebrew, Japanese and Korean are decided by the pre-filter for almost every text: a Hebrew "
                 "letter, a kana or a Hangul syllable names the language at once, so their models are scored "
                 "only for texts without such characters (Japanese or Korean written in Han characters alone).\n\n"
                 "Written by `wm-trigram-accuracy data/trigram/heldout` with the committed models.\n\n"
                 "| language | samples | correct at 20 | correct at 50 | correct at 200 | pre-filter at 20 | "
                 "pre-filter at 50 | pre-filter at 200 |\n|---|---|---|---|---|---|---|---|\n";
    int failed = 0;
    for (const std::string& code : text::IdentifierLanguages()) {
        const auto samples = ReadSamples(std::string(argv[1]) + "/" + code + ".txt");
        // One tally for each entry of kLengths, in the same order. This size, the loop bound below
        // and the columns of the printed header must change together with that array.
        Tally tallies[3];
        for (const auto& sample : samples) {
            for (int i = 0; i < 3; ++i) {
                // The lengths count UTF-16 units, and substr stops at the end of a shorter sample.
                const auto result = identifier.IdentifyLanguage(std::u16string_view(sample).substr(0, kLengths[i]));
                tallies[i].correct += result.code == code;
                // A pre-filter answer is recognised by its form: a code, but confidence 0 and no
                // candidates. An empty code is no answer and is left out. Such an answer also
                // counts as correct only if the code matches.
                tallies[i].decided += result.confidence == 0 && result.candidates.empty() && !result.code.empty();
            }
        }
        const int count = static_cast<int>(samples.size());
        failed += count == 0;
        std::cout << "| " << code << " | " << count;
        // Two loops, because the header lists the three "correct" columns before the three
        // "pre-filter" ones.
        for (const Tally& tally : tallies) {
            std::cout << " | " << Percent(tally.correct, count) << " %";
        }
        for (const Tally& tally : tallies) {
            std::cout << " | " << Percent(tally.decided, count) << " %";
        }
        std::cout << " |\n";
    }
    return failed == 0 ? 0 : 1;
}
