// Rates of EscapeXML and UnescapeXML on 1 MB of UTF-16 text, ASCII-heavy and mixed.
#include "text/XMLEscaping.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// The size is in bytes, while the generators count UTF-16 units of two bytes. Their finished texts
// therefore have kBytes / 2 = 524288 units.
constexpr std::size_t kBytes = 1 << 20;

// Prose with now and then a markup character, as request texts mostly are.
std::u16string AsciiHeavyText()
{
    const std::u16string_view words[] = {u"the ", u"server ", u"translates ", u"documents ", u"and ", u"pages, ",
                                         u"sentence ", u"by ", u"sentence. ", u"A < B & C > D ", u"\"quoted\" "};
    // The fixed seed gives the same text on every run with the same library, which keeps results
    // comparable.
    std::mt19937 random(1);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
    std::u16string text;
    while (text.size() * 2 < kBytes) {
        std::size_t index = pick(random);
        // Markup characters in about one word of forty.
        if (index == std::size(words) - 2 && random() % 4 != 0) {
            index = 0;
        }
        text += words[index];
    }
    // The loop overshoots by up to one word, and the cut brings the text to the exact size.
    text.resize(kBytes / 2);
    return text;
}

// Latin-1 letters, Greek, CJK, supplementary characters and markup mixed with ASCII.
std::u16string MixedText()
{
    const std::u16string_view pieces[] = {u"caf\u00e9 ", u"\u00fcber ", u"\u03b1\u03b2\u03b3 ", u"\u4e2d\u6587 ",
                                          u"\U0001F600 ", u"a&b ", u"<i>x</i> ", u"plain words here "};
    std::mt19937 random(2);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::u16string text;
    while (text.size() * 2 < kBytes) {
        text += pieces[pick(random)];
    }
    // One unit is left free for the closing space, so the total is again kBytes / 2.
    text.resize(kBytes / 2 - 1);
    text += u' ';
    return text;
}

// The two flags for non-ASCII characters and names matter only when escaping; with unescape set
// they are ignored. The caller builds the input before the call, so its cost stays outside the
// loop.
void Run(benchmark::State& state, const std::u16string& input, bool unescape, bool nonAscii, bool names)
{
    for (auto _ : state) {
        std::u16string out = unescape ? text::UnescapeXML(input) : text::EscapeXML(input, nonAscii, nullptr, names);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate is based on input bytes. For unescaping that is the escaped text, which is longer
    // than the plain text it came from.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size() * sizeof(char16_t)));
}

void EscapeAsciiHeavy(benchmark::State& state) { Run(state, AsciiHeavyText(), false, false, false); }
void EscapeAsciiHeavyNonAscii(benchmark::State& state) { Run(state, AsciiHeavyText(), false, true, true); }
void EscapeMixed(benchmark::State& state) { Run(state, MixedText(), false, false, false); }
void EscapeMixedNonAsciiNames(benchmark::State& state) { Run(state, MixedText(), false, true, true); }
void EscapeMixedNonAsciiNumbers(benchmark::State& state) { Run(state, MixedText(), false, true, false); }
// The input is made by EscapeXML itself, so the unescape benchmarks read exactly the forms that it
// writes.
void UnescapeAsciiHeavy(benchmark::State& state) { Run(state, text::EscapeXML(AsciiHeavyText()), true, false, false); }
void UnescapeMixedNames(benchmark::State& state)
{
    Run(state, text::EscapeXML(MixedText(), true, nullptr, true), true, false, false);
}
void UnescapeMixedNumbers(benchmark::State& state)
{
    Run(state, text::EscapeXML(MixedText(), true, nullptr, false), true, false, false);
}

BENCHMARK(EscapeAsciiHeavy);
BENCHMARK(EscapeAsciiHeavyNonAscii);
BENCHMARK(EscapeMixed);
BENCHMARK(EscapeMixedNonAsciiNames);
BENCHMARK(EscapeMixedNonAsciiNumbers);
BENCHMARK(UnescapeAsciiHeavy);
BENCHMARK(UnescapeMixedNames);
BENCHMARK(UnescapeMixedNumbers);

}  // namespace

BENCHMARK_MAIN();
