// The Google language lists as SOAP answers.
#include "server/GoogleLanguageCommands.h"

#include "foundation/UiLanguage.h"
#include "server/HTTPConnectionThread.h"
#include "server/ServerSettings.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

#include <string_view>
#include <vector>

namespace server {

namespace {

// Builds the SOAP answers that list language codes, singly or as ordered pairs, and sends them on
// a connection. The two handlers ask the settings whether a key exists and pass the result to a
// builder, which collects its elements in one string and wraps it in an envelope. Without a key
// that string stays empty, but the envelope is still sent.
constexpr std::size_t kReservePerPairSlot = 50;
constexpr std::size_t kReservePerCode = 30;

std::u16string EscapedCode(std::u16string_view code) { return text::EscapeXML(code, false, nullptr, true); }

std::u16string WrapInEnvelope(std::u16string_view output)
{
    return text::MakeSOAPEnvelope(text::kSoapNamespaces, text::MakeSOAPBody(u"", output));
}

}  // namespace

std::u16string BuildGoogleLanguagePairsAnswer(bool hasKey)
{
    const std::vector<std::u16string> codes = foundation::GetLanguageCodeList(true);
    std::u16string output;
    if (hasKey) {
        // Counts the skipped equal pairs too, so 10 codes reserve 50 * 10 * 10 = 5000 characters.
        // This only saves reallocations; longer output still grows.
        output.reserve(kReservePerPairSlot * codes.size() * codes.size());
        for (const std::u16string& from : codes) {
            for (const std::u16string& to : codes) {
                // Compares addresses, which works because both loops walk the same vector by
                // reference. Three codes give 3 * 2 = 6 pairs, each direction separately.
                if (&from == &to) {
                    continue;
                }
                std::u16string attributes = text::MakeXMLName(u"from");
                attributes += u"=\"" + EscapedCode(from) + u"\" ";
                attributes += text::MakeXMLName(u"to");
                attributes += u"=\"" + EscapedCode(to) + u"\"";
                if (!output.empty()) {
                    output += u'\t';
                }
                output += text::MakeElementWithAttributes(u"LanguagePair", attributes, u"");
            }
        }
    }
    return WrapInEnvelope(output);
}

std::u16string BuildGoogleLanguagesAnswer(bool hasKey, bool suppressOverlaps)
{
    std::u16string output;
    if (hasKey) {
        // The flag is inverted: the list function takes true for the whole list, so suppressing
        // overlaps passes false.
        const std::vector<std::u16string> codes = foundation::GetLanguageCodeList(!suppressOverlaps);
        output.reserve(kReservePerCode * codes.size());
        for (const std::u16string& code : codes) {
            if (!output.empty()) {
                output += u'\t';
            }
            output += text::MakeElement(u"Language", EscapedCode(code));
        }
    }
    return WrapInEnvelope(output);
}

void HandleGetGoogleLanguagePairs(HTTPConnectionThread& connection)
{
    connection.SendUtf8Reply(BuildGoogleLanguagePairsAnswer(HasGoogleTranslateKey()), true);
}

void HandleGetGoogleLanguages(HTTPConnectionThread& connection, bool suppressOverlaps)
{
    connection.SendUtf8Reply(BuildGoogleLanguagesAnswer(HasGoogleTranslateKey(), suppressOverlaps), true);
}

}  // namespace server
