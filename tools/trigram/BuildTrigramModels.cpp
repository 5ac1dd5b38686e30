// Builds the "TRIG" model of every identifier language from its cleaned training text.
//
// Usage: wm-build-trigram-models <work folder with CODE.train.txt> <output folder>
// Each training line is normalised as identification normalises text of its script, cut into n-grams of the
// language's word mode, and the 1000 most frequent n-grams (ties ordered by n-gram) are written with the value
// 100 × (count of the most frequent) ÷ (their count), as UTF-16LE with a byte-order mark.
#include "platform/CodePages.h"
#include "text/IdentificationNormaliser.h"
#include "text/LanguageTable.h"
#include "text/NgramProfile.h"
#include "text/TrigramModel.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kModelSize = 1000;

// The code whose table row identification uses for text of the language's script: the pre-filter's default
// code of that script class, so Turkish is folded as every Latin text is when it is scored.
std::string NormalisationCode(const std::string& code)
{
    static const std::map<std::string, std::string> byScript{
        {"ar", "ar"}, {"fa", "ar"}, {"ru", "ru"}, {"uk", "ru"}, {"he", "he"},
        {"zh_s", "zh_s"}, {"zh_t", "zh_s"}, {"ja", "zh_s"}, {"ko", "zh_s"},
    };
    auto found = byScript.find(code);
    return found == byScript.end() ? "de" : found->second;
}

void AppendUtf16Le(std::string& out, std::u16string_view text)
{
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

bool BuildModel(const std::string& code, const std::string& workFolder, const std::string& outputFolder)
{
    std::ifstream in(workFolder + "/" + code + ".train.txt", std::ios::binary);
    if (!in) {
        std::cerr << "no training text for " << code << "\n";
        return false;
    }
    const text::LanguageTableEntry& row = *text::FindLanguageTableEntry(NormalisationCode(code));
    const int n = text::GetWordMode(code);
    text::NgramProfile counts(code);
    std::string line;
    std::u16string normalised;
    while (std::getline(in, line)) {
        bool padded = false;
        text::NormaliseWithEntry(platform::MultiByteToWide(platform::CP_UTF8, line), row, normalised, padded);
        if (padded && normalised.size() < 3) {
            continue;  // nothing but a blank
        }
        counts.AddNgrams(normalised, 0, normalised.size() - (padded ? 2 : 0), n);
    }

    std::vector<std::pair<std::u16string, int>> ranked(counts.Counts().begin(), counts.Counts().end());
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second > b.second || (a.second == b.second && a.first < b.first);
    });
    if (ranked.size() > kModelSize) {
        ranked.resize(kModelSize);
    }
    if (ranked.empty()) {
        std::cerr << "no n-grams for " << code << "\n";
        return false;
    }

    std::string bytes = "\xFF\xFE";
    const long long top = ranked.front().second;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        if (i > 0) {
            AppendUtf16Le(bytes, u"\n");
        }
        const std::string value = std::to_string(100 * top / ranked[i].second);
        AppendUtf16Le(bytes, ranked[i].first + u"\t" + std::u16string(value.begin(), value.end()) + u"\t");
    }
    const std::string path = outputFolder + "/" + text::TrigramResourceName(code) + ".txt";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    std::cout << code << ": " << ranked.size() << " n-grams of " << counts.Counts().size() << " distinct\n";
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: wm-build-trigram-models <work folder> <output folder>\n";
        return 2;
    }
    bool ok = true;
    for (const std::string& code : text::IdentifierLanguages()) {
        ok = BuildModel(code, argv[1], argv[2]) && ok;
    }
    return ok ? 0 : 1;
}
