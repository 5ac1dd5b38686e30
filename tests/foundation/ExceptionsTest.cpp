// Messages of the exception family in each UI language, their number formats and their bounds.
#include "foundation/Exceptions.h"
#include "foundation/UiLanguage.h"
#include "platform/SocketErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace foundation {
namespace {

using Factory = std::function<std::unique_ptr<QuorvantaException>()>;

// Compares the exact text of exceptions in each UI language. Each MessageCase holds a factory
// instead of an exception, so the object is both built and asked for its message while the
// ScopedUiLanguageOverride of that row is alive. Later tests fix one language and look at the
// edges: arguments cut to a byte limit, the reportable flag and copies. The throw helpers come
// last; ThrowIfSocketError depends on the error stored through SetLastSocketError, which must
// therefore be set before the call.
struct MessageCase {
    const char* name;
    Factory make;
    int uiLanguage;
    std::string expected;
};

// Captures by value, because the arguments are gone long before the loop calls the factory. An
// empty call name selects the plain system-error text, which mentions no call.
Factory SystemError(std::string call, int error)
{
    return [=] { return std::make_unique<SystemErrorException>(call, error); };
}
Factory HResult(int result)
{
    return [=] { return std::make_unique<HResultException>(result); };
}
// Socket numbers are printed in decimal in every row, also where system and COM numbers are
// hexadecimal.
Factory Socket(int error)
{
    return [=] { return std::make_unique<WindowsSocketException>(error); };
}
Factory Xml(std::string reason)
{
    return [=] { return std::make_unique<XMLParsingExcepton>(-1072896760, 3, 17, reason, "<a>"); };
}
// The number is hexadecimal in the English and Chinese rows, so 12029 appears there as 2efd, and
// decimal in the others.
Factory Http(std::string call, std::string url, int error)
{
    return [=] { return std::make_unique<HttpErrorException>(call, url, error); };
}

// The literal is above the int range, hence the unsigned suffix and the cast: 2147942405 -
// 4294967296 = -2147024891, the number in the French row.
const int kEAccessDenied = static_cast<int>(0x80070005u);

// Both number formats show the same 32 bits: hexadecimal 80004005 is -2147467259 as a signed int.
// Rows with 183 tell the formats apart, b7 against 183, which 5 cannot do because it looks alike
// in both. The XML error code stays in signed decimal in every row. Doubled blanks and
// untranslated words are part of the expected text and must match exactly.
const MessageCase kCases[] = {
    // English prints Windows and COM numbers in hexadecimal.
    {"system call en", SystemError("CreateEvent", 5), kUiEnglish, "Error when calling CreateEvent, error = 5."},
    {"system call en hex", SystemError("CFile::Open", 183), kUiEnglish, "Error when calling CFile::Open, error = b7."},
    {"system plain en", SystemError("", 5), kUiEnglish, "System error, error = 5."},
    {"hresult en", HResult(platform::E_FAIL), kUiEnglish, "System error, hresult = 80004005."},
    {"socket en", Socket(10054), kUiEnglish, "Socket error, error = 10054."},
    {"xml en", Xml("bad"), kUiEnglish,
     "Error parsing XML request: errorCode=-1072896760, lineNum=3, lineCol=17, reason='bad'"},
    {"http en", Http("HttpSendRequest", "http://h/x", 12029), kUiEnglish,
     "Error when calling HttpSendRequest at http://h/x, error = 2efd."},

    // German, French and the other Western languages print the same numbers in signed decimal.
    {"hresult de", HResult(platform::E_FAIL), kUiGerman, "Systemfehler, hresult = -2147467259."},
    {"system call de", SystemError("CreateEvent", 183), kUiGerman, "Fehler beim Aufruf von CreateEvent, Fehler = 183."},
    {"system plain de", SystemError("", 5), kUiGerman, "Systemfehler, Fehler = 5."},
    {"socket de", Socket(10060), kUiGerman, "Socket-Fehler, Fehler = 10060."},
    {"http de", Http("InternetReadFile", "u", 12002), kUiGerman,
     "Fehler beim Aufruf von InternetReadFile an u, error = 12002."},
    {"xml de", Xml("r"), kUiGerman,
     "Fehler beim Parsen der XML-Anforderung: errorCode=-1072896760, lineNum=3, lineCol=17, reason='r'"},
    {"hresult fr", HResult(kEAccessDenied), kUiFrench, "Erreur système, résultat = -2147024891."},
    {"system plain fr", SystemError("", 2), kUiFrench, "Erreur système, erreur = 2."},
    {"system call fr", SystemError("CreateEvent", 183), kUiFrench, "Erreur en cours d'appel CreateEvent, erreur = 183."},
    {"socket fr", Socket(10053), kUiFrench, "Erreur de connecteur logiciel, erreur = 10053."},
    {"http fr", Http("HttpOpenRequest", "u", 12007), kUiFrench, "Erreur en cours d'appel HttpOpenRequest à u, erreur = 12007."},
    {"xml fr", Xml("r"), kUiFrench,
     "Erreur d'analyse de requête XML : errorCode=-1072896760, ligneNum=3, ligneCol=17, raison='r'"},
    {"hresult pt", HResult(platform::E_FAIL), kUiPortuguese, "Erro de sistema, hresult = -2147467259."},
    {"xml pt", Xml("r"), kUiPortuguese,
     "Erro ao analisar a solicitação XML: errorCode=-1072896760, lineNum=3, lineCol=17, motivo='r'"},
    {"system plain nl", SystemError("", 5), kUiDutch, "System fout, fout = 5."},
    {"xml nl two blanks", Xml("r"), kUiDutch,
     "Fout bij het parsen van  XML aanvraag : errorCode=-1072896760, lineNum=3, lineCol=17, reason='r'"},
    {"socket it", Socket(10054), kUiItalian, "Errore socket, errore = 10054."},
    {"http es", Http("HttpSendRequest", "u", 12029), kUiSpanish, "Error al llamar a HttpSendRequest en u, error = 12029."},

    // Chinese keeps hexadecimal; its plain system-error text is the English one.
    {"system call zh", SystemError("CreateEvent", 183), kUiChinese, "当呼叫CreateEvent出现错误, 错误 = b7."},
    {"system plain zh", SystemError("", 5), kUiChinese, "System error, error = 5."},
    {"hresult zh", HResult(platform::E_FAIL), kUiChinese, "系统错误, hresult = 80004005."},
    {"socket zh", Socket(10054), kUiChinese, "插座错误, 错误 = 10054."},
    {"xml zh", Xml("r"), kUiChinese, "错误分析XML请求: 错误代码=-1072896760, 行号=3, lineCol=17, 原因='r'"},
    {"http zh two blanks", Http("HttpSendRequest", "u", 12029), kUiChinese, "当呼叫HttpSendRequest在u出现错误, 错误  = 2efd."},

    // Languages without texts of their own, and numbers outside the table, take English.
    {"persian", HResult(platform::E_FAIL), 5, "System error, hresult = 80004005."},
    {"russian", SystemError("", 5), 16, "System error, error = 5."},
    {"unknown", Socket(10054), 99, "Socket error, error = 10054."},
    {"zero", Socket(10054), 0, "Socket error, error = 10054."},
};

TEST(ExceptionMessages, EachClassInEachLanguage)
{
    for (const MessageCase& c : kCases) {
        ScopedUiLanguageOverride language(c.uiLanguage);
        EXPECT_EQ(c.make()->GetMessage(), c.expected) << c.name;
    }
}

TEST(ExceptionMessages, FixedTextsIgnoreLanguage)
{
    for (int language : {kUiEnglish, kUiChinese, kUiGerman, 99}) {
        ScopedUiLanguageOverride scoped(language);
        EXPECT_EQ(QuorvantaException().GetMessage(), "Unknown exception.");
        // The %d must come out untouched: the text is passed on as it is and not used as a format.
        EXPECT_EQ(StringException("as given %d").GetMessage(), "as given %d");
        EXPECT_EQ(RegistryKeyMissing("Software\\X").GetMessage(), "Software\\X");
        EXPECT_EQ(SilentException().GetMessage(), "Silent Exception");
        EXPECT_EQ(ParseException().GetMessage(), "Silent Exception");
    }
}

TEST(ExceptionMessages, XmlReasonShowsOnlyItsFirstHundredBytes)
{
    ScopedUiLanguageOverride english(kUiEnglish);
    std::string reason = std::string(100, 'a') + std::string(200, 'b');
    std::string message = XMLParsingExcepton(1, 2, 3, reason, "").GetMessage();
    EXPECT_NE(message.find("reason='" + std::string(100, 'a') + "'"), std::string::npos);
    // Works because the English text has no letter b of its own; a reworded message with one would
    // fail here.
    EXPECT_EQ(message.find('b'), std::string::npos);
}

TEST(ExceptionMessages, XmlReasonCutKeepsWholeCharacters)
{
    ScopedUiLanguageOverride english(kUiEnglish);
    // 99 ASCII bytes and then a two-byte character: the character does not fit into 100 bytes whole.
    std::string reason = std::string(99, 'a') + "\xC3\xA9" + "tail";
    std::string message = XMLParsingExcepton(1, 2, 3, reason, "").GetMessage();
    // The quote straight after the 99th a shows that the byte C3, which alone would have fitted,
    // is dropped with its partner.
    EXPECT_NE(message.find("reason='" + std::string(99, 'a') + "'"), std::string::npos);
}

TEST(ExceptionMessages, LongArgumentIsCutToTheBufferOnACharacterBoundary)
{
    ScopedUiLanguageOverride french(kUiFrench);
    // "é" is two bytes in UTF-8; the URL runs far past the 1024-byte buffer.
    std::string url;
    for (int i = 0; i < 2000; ++i) {
        url += "\xC3\xA9";
    }
    // The URL is 4000 bytes long, so the cut falls inside it, and the error number that follows it
    // in the French text is lost.
    std::string message = HttpErrorException("HttpSendRequest", url, 12029).GetMessage();
    // 1023 bytes and a terminator fill the buffer. The beginning checked below takes 43 bytes,
    // leaving 980, or 490 characters of two bytes. The lower bound allows for one byte given up
    // where a character would be halved.
    EXPECT_LE(message.size(), 1023u);
    EXPECT_GE(message.size(), 1022u);
    EXPECT_EQ(message.rfind("Erreur en cours d'appel HttpSendRequest \xC3\xA0 ", 0), 0u);
    // The text ends on a whole character: the last byte is the second byte of "é".
    EXPECT_EQ(static_cast<unsigned char>(message.back()), 0xA9);
}

TEST(ExceptionFamily, ReportableFlagAndCopies)
{
    EXPECT_EQ(StringException("x").Reportable(), 1);
    EXPECT_EQ(HResultException(1).Reportable(), 1);
    EXPECT_EQ(SilentException().Reportable(), 0);
    // Caught by reference to the base: a catch by value would slice off the derived part and with
    // it the silent text and the flag.
    try {
        throw ParseException();
    } catch (const QuorvantaException& caught) {
        EXPECT_EQ(caught.Reportable(), 0);
        EXPECT_EQ(caught.GetMessage(), "Silent Exception");
    }
    SystemErrorException original("CreateEvent", 5);
    SystemErrorException copy = original;
    EXPECT_EQ(copy.CallName(), "CreateEvent");
    EXPECT_EQ(copy.Error(), 5);
}

TEST(ThrowHelpers, ThrowIfFailedOnlyForNegativeResults)
{
    EXPECT_NO_THROW(ThrowIfFailed(platform::S_OK));
    // S_FALSE is a success code above zero, so a helper that tested for any non-zero value would
    // throw here.
    EXPECT_NO_THROW(ThrowIfFailed(platform::S_FALSE));
    try {
        ThrowIfFailed(platform::E_FAIL);
        // Without this line a helper that does not throw would pass, since the check sits in the
        // handler.
        FAIL() << "E_FAIL did not throw";
    } catch (const HResultException& caught) {
        EXPECT_EQ(caught.Result(), platform::E_FAIL);
    }
}

TEST(ThrowHelpers, ThrowIfSocketError)
{
    // One stored error serves the three calls, so only the arguments decide. The second argument
    // excuses would-block: with true the -1 passes, with false it throws.
    platform::SetLastSocketError(platform::WSAEWOULDBLOCK);
    EXPECT_NO_THROW(ThrowIfSocketError(0, false));  // not SOCKET_ERROR: the error is not looked at
    EXPECT_NO_THROW(ThrowIfSocketError(-1, true));
    EXPECT_THROW(ThrowIfSocketError(-1, false), WindowsSocketException);

    // A reset is not excused by the flag, so passing true does not silence socket errors in
    // general.
    platform::SetLastSocketError(platform::WSAECONNRESET);
    try {
        ThrowIfSocketError(-1, true);
        FAIL() << "a reset did not throw";
    } catch (const WindowsSocketException& caught) {
        EXPECT_EQ(caught.Error(), platform::WSAECONNRESET);
    }
}

}  // namespace
}  // namespace foundation
