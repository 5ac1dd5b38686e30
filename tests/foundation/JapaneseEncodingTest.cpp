// Japanese encoding detection, the mappers to Shift-JIS, and decoding checked against ICU's own converters.
#include "foundation/JapaneseEncoding.h"

#include "platform/CodePages.h"

#include <gtest/gtest.h>

#include <vector>

namespace foundation {
namespace {

using namespace std::string_view_literals;

std::string ToShiftJis(std::string_view bytes)
{
    CharsetMapper2SJIS mapper;
    mapper.Write(bytes);
    mapper.EndOfInput();
    std::string out(mapper.Available(), '\0');
    out.resize(mapper.Read(out.data(), out.size()));
    return out;
}

TEST(JapaneseEncoding, DetectJapaneseCodePage)
{
    struct Case {
        std::string_view bytes;
        int expected;
    };
    const Case cases[] = {
        {"\x1B$B$\"", 51932},  // seven-bit JIS of 1983
        {"\x1B$@", 51932},     // of 1978
        {"\x1BK", 51932},      // NEC
        {"\x1B(B", -1},
        {"\x82\xA0", 932},
        {"\x82", 932},         // decided at the first byte
        {"\xF3", 51932},
        {"\xA4\xA2", -1},      // one EUC hiragana, or two half-width katakana
        {"\xA4\xF3", 51932},
        {"\xA4\x41", 932},
        {"\xE0\x40", 932},
        {"\xE0\xFD", 51932},
        {"\xE0\xA1", -1},
        {"\x8E\xB1", -1},     // EUC half-width katakana, or Shift-JIS 8E B1
        {"\x8E\xE0", 932},
        {"\x8E\x20", -1},
        {"\xA4\xA0\x30", -1},  // unsure, then back to the start
        {"\xA4\xFF\x90", 932},
        {"\xA4\xFF\xFD", 51932},
        {"plain seven-bit text", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DetectJapaneseCodePage(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
    }
}

TEST(JapaneseEncoding, JisPairToShiftJis)
{
    struct Case {
        int j1, j2, s1, s2;
    };
    const Case cases[] = {{0x30, 0x21, 0x88, 0x9F}, {0x21, 0x21, 0x81, 0x40}, {0x24, 0x22, 0x82, 0xA0},
                          {0x5F, 0x21, 0xE0, 0x40}, {0x74, 0x26, 0xEA, 0xA4}, {0x21, 0x60, 0x81, 0x80}};
    for (const Case& c : cases) {
        int first = c.j1, second = c.j2;
        JisPairToShiftJis(first, second);
        EXPECT_EQ(first, c.s1) << std::hex << c.j1 << " " << c.j2;
        EXPECT_EQ(second, c.s2) << std::hex << c.j1 << " " << c.j2;
    }
}

TEST(JapaneseEncoding, MappingToShiftJis)
{
    struct Case {
        std::string_view input;
        std::string_view expected;
    };
    const Case cases[] = {
        // Seven-bit JIS: escape sequences leave nothing, a line end returns to single bytes.
        {"\x1B$B$\"\x1B(B", "\x82\xA0"},
        {"\x1B$B$\"\nab", "\x82\xA0\nab"},
        {"\x1B$@$\"\x1B(Jx", "\x82\xA0x"},
        {"\x1BK$\"\x1BHx", "\x82\xA0x"},        // NEC kanji in and out
        {"\x1B$B$\"\x1B(I1\x1B(B1", "\x82\xA0\xB1" "1"},  // half-width katakana
        {"\x1B$B$\"\x1B(Ba\x0E" "1\x0F" "1", "\x82\xA0" "a\xB1" "1"},
        // EUC-JP: pairs, single shift 2, and bytes that fit no rule.
        {"\xA4\xA2", "\x82\xA0"},
        {"\x8E\xB1", "\xB1"},
        {"\x8E\x41", "\x8E\x41"},
        {"\xA4\xF3\xA4\x41", "\x82\xF1\xA4\x41"},
        // JIS X 0212 becomes the geta mark; a lone single shift 3 passes through.
        {"\xA4\xF3\x8F\xB0\xA1x", "\x82\xF1\x81\xACx"},
        {"\xA4\xF3\x8F" "a", "\x82\xF1\x8F" "a"},
        // Bytes held at the end of the input are kept.
        {"\xA4\xF3\xA4", "\x82\xF1\xA4"},
        {"\xA4\xF3\x8E", "\x82\xF1\x8E"},
        {"\xA4\xF3\x8F\xB0", "\x82\xF1\x8F\xB0"},
        {"\x1B$B$", "$"},
        // Shift-JIS passes unchanged; an undecided text is taken as EUC-JP, not cut after its plain prefix.
        {"ab\x82\xA0\xA4", "ab\x82\xA0\xA4"},
        {"ab\xA4\xA2", "ab\x82\xA0"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToShiftJis(c.input), c.expected) << ::testing::PrintToString(c.input);
    }
}

TEST(JapaneseEncoding, MapperCompletesSequencesSplitBetweenWrites)
{
    const std::string_view texts[] = {"\xA4\xF3\xA4\xA2\x8E\xB1\x8F\xB0\xA1z", "\x1B$B$\"$$\x1B(Bz\x1B$B0!\n"};
    for (std::string_view text : texts) {
        const std::string whole = ToShiftJis(text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            CharsetMapper2SJIS mapper;
            mapper.Write(text.substr(0, cut));
            std::string out(mapper.Available(), '\0');
            out.resize(mapper.Read(out.data(), out.size()));
            mapper.Write(text.substr(cut));
            mapper.EndOfInput();
            std::string rest(mapper.Available(), '\0');
            rest.resize(mapper.Read(rest.data(), rest.size()));
            EXPECT_TRUE(mapper.IsExhausted());
            EXPECT_EQ(out + rest, whole) << "cut at " << cut;
        }
    }
}

TEST(JapaneseEncoding, UndecidedMapperOffersOnlyThePlainPrefix)
{
    CharsetMapper2SJIS mapper;
    mapper.Write("ab\x1B" "c\xA4\xA2");
    EXPECT_EQ(mapper.Available(), 2u);
    EXPECT_FALSE(mapper.IsExhausted());
    mapper.EndOfInput();
    EXPECT_EQ(mapper.Available(), 6u);
}

TEST(JapaneseEncoding, JapaneseToWide)
{
    EXPECT_EQ(JapaneseToWide("\xA4\xA2\xA4\xA4"), u"\u3042\u3044");  // undecided: read as EUC-JP
    EXPECT_EQ(JapaneseToWide("\x82\xA0\x82\xA2"), u"\u3042\u3044");
    EXPECT_EQ(JapaneseToWide("\x1B$B$\"$$\x1B(B"), u"\u3042\u3044");
    EXPECT_EQ(JapaneseToWide("\xA4\xF3\x8F\xB0\xA1"), u"\u3093\u3013");
    EXPECT_EQ(JapaneseToWide("a\0b"sv), u"a");
    EXPECT_EQ(JapaneseToWide(""), u"");
}

// Every character of JIS X 0208 (rows 1 to 8 and 16 to 84), as ICU's EUC-JP decodes them.
std::u16string JisX0208Characters()
{
    std::u16string characters;
    for (int row = 0x21; row <= 0x74; ++row) {
        if (row > 0x28 && row < 0x30) {
            continue;
        }
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            const char euc[] = {static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
            const std::u16string decoded = platform::MultiByteToWide(51932, std::string_view(euc, 2));
            if (decoded.size() == 1 && decoded[0] != u'\uFFFD') {
                characters += decoded;
            }
        }
    }
    return characters;
}

TEST(JapaneseEncoding, DecodesEveryJisX0208CharacterAsIcuDoes)
{
    const std::u16string characters = JisX0208Characters();
    ASSERT_EQ(characters.size(), 6879u);
    const int codePages[] = {51932, 50220, 932};
    for (int codePage : codePages) {
        const std::string all = platform::WideToMultiByte(codePage, characters);
        EXPECT_EQ(JapaneseToWide(all), platform::MultiByteToWide(codePage, all)) << codePage;
        for (char16_t character : characters) {
            const std::string bytes = platform::WideToMultiByte(codePage, std::u16string_view(&character, 1));
            // Some single Shift-JIS characters are also EUC-JP pairs that the detector cannot tell apart:
            // as Japanese text of code page 51932 they are read as EUC-JP.
            const int readAs = codePage == 932 && DetectJapaneseCodePage(bytes) == -1 ? 51932 : codePage;
            ASSERT_EQ(JapaneseToWide(bytes), platform::MultiByteToWide(readAs, bytes))
                << codePage << " U+" << std::hex << static_cast<int>(character);
        }
    }
}

}  // namespace
}  // namespace foundation
