// Throughput and accuracy of the trigram identifier beside libexttextcat on the held-out 200-character samples.
#include "platform/CodePages.h"
#include "text/LanguageIdentifier.h"
#include "text/LanguageTable.h"

#include <benchmark/benchmark.h>
#include <libexttextcat/textcat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The text is kept in both encodings because the trigram identifier takes UTF-16 and libexttextcat
// takes UTF-8. Converting at load time keeps that work out of both measurements.
struct Sample {
    std::string code;
    std::string utf8;
    std::u16string wide;
};

const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> samples = [] {
        std::vector<Sample> all;
        for (const std::string& code : text::IdentifierLanguages()) {
            // Each language has one file named after its code, with one sample per line. A file
            // that can't be opened adds no samples, because the first getline already fails.
            std::ifstream in(std::string(WM_TRIGRAM_SAMPLES) + "/" + code + ".txt", std::ios::binary);
            std::string line;
            while (std::getline(in, line)) {
                if (!line.empty()) {
                    all.push_back({code, line, platform::MultiByteToWide(platform::CP_UTF8, line)});
                }
            }
        }
        return all;
    }();
    return samples;
}

// libexttextcat restricted to the identifier's eighteen languages, answering in the identifier's codes.
class TextCat {
public:
    TextCat()
    {
        // Each row pairs a model file with the category name that libexttextcat will answer. Using
        // the identifier's own codes as names lets both answers be compared directly with
        // Sample::code.
        static const char* const kModels[][2] = {
            {"ar.lm", "ar"}, {"zh-Hans.lm", "zh_s"}, {"zh-Hant.lm", "zh_t"}, {"nl.lm", "nl"}, {"en.lm", "en"},
            {"fa.lm", "fa"}, {"fr.lm", "fr"},        {"de.lm", "de"},        {"he.lm", "he"}, {"it.lm", "it"},
            {"ja.lm", "ja"}, {"ko.lm", "ko"},        {"pl.lm", "pl"},        {"pt.lm", "pt"}, {"ru.lm", "ru"},
            {"es.lm", "es"}, {"tr.lm", "tr"},        {"uk.lm", "uk"},
        };
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char folder[] = "/tmp/wm-textcat-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            // The handle stays null, and Ready then reports that the models are not available.
            return;
        }
        conf_ = std::string(folder) + "/fpdb.conf";
        {
            // The inner block closes the stream, so the whole list is on disk before the library
            // reads it.
            std::ofstream out(conf_);
            for (const auto& model : kModels) {
                out << model[0] << "\t" << model[1] << "\n";
            }
        }
        handle_ = special_textcat_Init(conf_.c_str(), WM_EXTTEXTCAT_MODELS);
        // The file served only the initialisation. It goes first because a folder must be empty to
        // be removed.
        std::remove(conf_.c_str());
        std::remove(folder);
    }
    ~TextCat()
    {
        if (handle_ != nullptr) {
            textcat_Done(handle_);
        }
    }
    // The object owns the handle, and a copy would pass the same one to textcat_Done a second
    // time.
    TextCat(const TextCat&) = delete;
    TextCat& operator=(const TextCat&) = delete;

    bool Ready() const { return handle_ != nullptr; }

    // The first category of the answer ("[en][de]" gives "en"), or the answer itself ("UNKNOWN", "SHORT").
    std::string Classify(const std::string& utf8) const
    {
        std::string answer = textcat_Classify(handle_, utf8.data(), utf8.size());
        if (answer.size() > 2 && answer[0] == '[') {
            // For "[en][de]" the first closing bracket is at 3, so two characters from position 1
            // are taken, "en". The longer "[zh_s]" gives four in the same way.
            return answer.substr(1, answer.find(']') - 1);
        }
        return answer;
    }

private:
    std::string conf_;
    void* handle_ = nullptr;
};

TextCat& SharedTextCat()
{
    static TextCat textCat;
    return textCat;
}

void BM_TrigramIdentifier(benchmark::State& state)
{
    const auto& samples = Samples();
    text::LanguageIdentifier& identifier = text::GetLanguageIdentifier();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(identifier.IdentifyLanguage(samples[i].wide));
        // The index wraps around, so every sample gets its turn however many iterations are run.
        i = (i + 1) % samples.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrigramIdentifier);

void BM_ExtTextCat(benchmark::State& state)
{
    const auto& samples = Samples();
    TextCat& textCat = SharedTextCat();
    if (!textCat.Ready()) {
        state.SkipWithError("libexttextcat models could not be loaded");
        // SkipWithError doesn't leave the function by itself, so the return is needed to keep
        // Classify from running without a handle.
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(textCat.Classify(samples[i].utf8));
        i = (i + 1) % samples.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExtTextCat);

void PrintAccuracy()
{
    const auto& samples = Samples();
    int ours = 0;
    int theirs = 0;
    for (const Sample& sample : samples) {
        // The comparison adds 1 for a match and 0 otherwise.
        ours += text::GetLanguageIdentifier().IdentifyLanguage(sample.wide).code == sample.code;
        // If the models did not load, nothing is added and the libexttextcat line shows 0.0 %.
        if (SharedTextCat().Ready()) {
            theirs += SharedTextCat().Classify(sample.utf8) == sample.code;
        }
    }
    // With no samples the divisor is 1, so the percentages come out as 0.0 instead of dividing by
    // zero.
    const double count = samples.empty() ? 1.0 : static_cast<double>(samples.size());
    std::printf("Accuracy on %zu held-out texts of 200 characters in 18 languages:\n", samples.size());
    std::printf("  trigram identifier: %.1f %%\n", 100.0 * ours / count);
    std::printf("  libexttextcat:      %.1f %%\n\n", 100.0 * theirs / count);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The accuracy pass also loads the samples and sets up both identifiers before any benchmark
    // is timed.
    PrintAccuracy();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
