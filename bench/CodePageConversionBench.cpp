// ConvertToWide and ConvertToNarrow on 1 MB texts beside ICU called directly with one open converter.
#include "foundation/CodePageConversion.h"

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <memory>
#include <string>

namespace {

// This counts UTF-16 units, not bytes. The Latin sample takes the full count because code page
// 1252 has one byte per character. The Japanese sample takes half: its 19-unit phrase has 9
// Japanese characters and 10 ASCII ones, which is 37 bytes in UTF-8 and 28 in Shift-JIS.
constexpr std::size_t kTextBytes = 1 << 20;

const char* IcuName(int codePage)
{
    switch (codePage) {
    case 65001:
        return "UTF-8";
    case 1252:
        return "ibm-5348_P100-1997";
    // Any page other than 65001 and 1252 ends here, which for the arguments registered below means
    // 932.
    default:
        return "ibm-943_P15A-2003";
    }
}

// About 1 MB of text in the code page: Latin with accents for 1252, Japanese and Latin for the others.
const std::u16string& SampleText(int codePage)
{
    // Each lambda runs once, on the first call that reaches it, and the reference stays valid for
    // the whole run. Whole phrases are appended, so the text can end slightly past the limit but
    // never inside a phrase.
    static const std::u16string latin = [] {
        std::u16string text;
        while (text.size() < kTextBytes) {
            text += u"Der M\u00FCller fuhr \u00FCber die Br\u00FCcke, caf\u00E9 cr\u00E8me. ";
        }
        return text;
    }();
    static const std::u16string japanese = [] {
        std::u16string text;
        while (text.size() < kTextBytes / 2) {
            text += u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002Text 123, ";
        }
        return text;
    }();
    return codePage == 1252 ? latin : japanese;
}

const std::string& SampleBytes(int codePage)
{
    static std::string bytes[3];
    // Slot 0 is for UTF-8, 1 for 1252 and 2 for everything else, the same three-way choice as in
    // IcuName.
    std::string& slot = bytes[codePage == 65001 ? 0 : codePage == 1252 ? 1 : 2];
    if (slot.empty()) {
        // The bytes come from the foundation converter, so both benchmarks of a direction work on
        // the same sample.
        slot = foundation::ConvertToNarrow(SampleText(codePage), codePage);
    }
    return slot;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

void BM_ConvertToWide(benchmark::State& state)
{
    const int codePage = static_cast<int>(state.range(0));
    const std::string& bytes = SampleBytes(codePage);
    for (auto _ : state) {
        benchmark::DoNotOptimize(foundation::ConvertToWide(bytes, codePage));
    }
    // Both directions count code page bytes, so the rates can be compared with each other.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_IcuToUChars(benchmark::State& state)
{
    const int codePage = static_cast<int>(state.range(0));
    const std::string& bytes = SampleBytes(codePage);
    UErrorCode status = U_ZERO_ERROR;
    // The converter is opened before the timed loop, so the ICU figures leave out the cost of
    // opening it.
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(IcuName(codePage), &status));
    // The buffer has the length of the original text and leaves no room for a terminator. ICU
    // reports an exactly full buffer as a warning, not as a failure.
    std::u16string output(SampleText(codePage).size(), u'\0');
    for (auto _ : state) {
        // ICU functions return at once when they are handed a failing status, so one failed pass
        // would turn all later ones into empty calls without this reset.
        status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_toUChars(converter.get(), output.data(), static_cast<int32_t>(output.size()),
                                               bytes.data(), static_cast<int32_t>(bytes.size()), &status));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_ConvertToNarrow(benchmark::State& state)
{
    const int codePage = static_cast<int>(state.range(0));
    const std::u16string& text = SampleText(codePage);
    for (auto _ : state) {
        benchmark::DoNotOptimize(foundation::ConvertToNarrow(text, codePage));
    }
    // The size is taken from the encoded sample, as text.size() would count UTF-16 units instead.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SampleBytes(codePage).size()));
}

void BM_IcuFromUChars(benchmark::State& state)
{
    const int codePage = static_cast<int>(state.range(0));
    const std::u16string& text = SampleText(codePage);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(IcuName(codePage), &status));
    std::string output(SampleBytes(codePage).size(), '\0');
    for (auto _ : state) {
        status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_fromUChars(converter.get(), output.data(), static_cast<int32_t>(output.size()),
                                                 text.data(), static_cast<int32_t>(text.size()), &status));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output.size()));
}

BENCHMARK(BM_ConvertToWide)->Arg(65001)->Arg(1252)->Arg(932)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IcuToUChars)->Arg(65001)->Arg(1252)->Arg(932)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertToNarrow)->Arg(65001)->Arg(1252)->Arg(932)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IcuFromUChars)->Arg(65001)->Arg(1252)->Arg(932)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
