// Sentence splitting of 1 MB of English prose: this system's splitter beside ICU's sentence BreakIterator.
// The prose is the licence texts that Debian's base-files package installs, repeated to 1 MB; another
// UTF-8 file can be given in WM_BENCH_TEXT.
#include "text/SentenceSplitter.h"
#include "text/SyntaxManager.h"

#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// This is a count of UTF-16 units. The byte rates below multiply by sizeof(char16_t), so one pass
// counts as 2097152 bytes.
constexpr std::size_t kTextSize = 1 << 20;

// A file that can't be opened gives an empty string and no error, so missing licence texts are
// simply left out of the prose.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const std::u16string& Prose()
{
    static const std::u16string text = [] {
        std::vector<std::string> paths;
        if (const char* given = std::getenv("WM_BENCH_TEXT")) {
            // A given file replaces the whole licence list and is not added to it.
            paths.emplace_back(given);
        } else {
            for (const char* name : {"GPL-3", "LGPL-2.1", "GFDL-1.3", "Apache-2.0", "MPL-2.0", "Artistic"}) {
                paths.push_back(std::string("/usr/share/common-licenses/") + name);
            }
        }
        std::string utf8;
        for (const std::string& path : paths) {
            utf8 += ReadFile(path);
        }
        if (utf8.empty()) {
            // Stopping here is necessary: with an empty piece the loop below would add nothing and
            // never reach its size.
            throw std::runtime_error("no benchmark text");
        }
        icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(utf8);
        // The units are copied out of the ICU string, whose buffer ends with it when the lambda
        // returns.
        std::u16string piece(unicode.getBuffer(), static_cast<std::size_t>(unicode.length()));
        std::u16string text;
        while (text.size() < kTextSize) {
            text += piece;
        }
        // The last repetition is cut wherever the size falls, so the final sentence may be
        // incomplete.
        text.resize(kTextSize);
        return text;
    }();
    return text;
}

void SplitterSentences(benchmark::State& state)
{
    const std::u16string& text = Prose();
    // Asking for the syntax before the loop keeps any work done on the first request for it out of
    // the timing.
    text::SyntaxManager::Get().GetSyntax("en");
    std::vector<text::SentenceItem> items;
    for (auto _ : state) {
        text::SplitSentences("en", text, &items);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
    state.counters["sentences"] = static_cast<double>(items.size());
}
BENCHMARK(SplitterSentences)->Unit(benchmark::kMillisecond);

void IcuSentenceBreakIterator(benchmark::State& state)
{
    const std::u16string& text = Prose();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createSentenceInstance(icu::Locale::getUS(), status));
    if (U_FAILURE(status)) {
        state.SkipWithError("no ICU sentence iterator");
        return;
    }
    // This constructor makes a read-only alias of the text without copying it, and false says that
    // no terminator follows. The text must outlive the alias, which the static in Prose ensures.
    const icu::UnicodeString unicode(false, text.data(), static_cast<int32_t>(text.size()));
    std::size_t sentences = 0;
    for (auto _ : state) {
        // Setting the text puts the iterator back at the start, so each pass walks the whole text
        // again.
        breaks->setText(unicode);
        // The count restarts with each pass, so the reported figure is that of one pass and not a
        // sum.
        sentences = 0;
        // Each call to next returns the end of one sentence. The boundary at 0 is where the
        // iterator already stands, so it isn't counted, and a text of two sentences gives two.
        for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next()) {
            ++sentences;
        }
        benchmark::DoNotOptimize(sentences);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
    state.counters["sentences"] = static_cast<double>(sentences);
}
BENCHMARK(IcuSentenceBreakIterator)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
