// The texts of translation request handling in every UI language that has its own.
#include "server/TranslationTexts.h"

#include "foundation/LocalizedText.h"

namespace server {
namespace {

// Holds each message as a constant table of complete sentences, one entry per language, and hands
// out the entry for a UI-language number. The entries are positional: English, Chinese, Dutch,
// French, German, Italian, Portuguese, Spanish. Every table has to keep this order, or a reader
// gets another language's text. The tables are private to this file; callers reach them through
// the accessors at the end, which pass the number to For and return its result unchanged.
// Templates therefore leave here with their %s still in place.
constexpr foundation::LocalizedText kUnknownSource{
    u"unknown source language for translation",
    u"未知的源语言翻译",
    u"onbekende brontaal voor vertaling",
    u"Langue source inconnue pour la traduction",
    u"Unbekannte Quellsprache für die Übersetzung",
    u"lingua di origine sconosciuta per la traduzione",
    u"idioma original desconhecido para tradução",
    u"Idioma original desconocido para la traducción",
};

// Has no placeholder, like the source-language text: the message does not name the language, so it
// can be shown without formatting.
constexpr foundation::LocalizedText kUnknownTarget{
    u"unknown translation language during translation",
    u"未知翻译语言翻译过程",
    u"onbekende vertaaltaal tijdens vertaling",
    u"Langue de traduction inconnue au cours de la traduction",
    u"Unbekannte Übersetzungssprache während der Übersetzung",
    u"lingua di traduzione sconosciuta durante la traduzione",
    u"idioma de tradução desconhecido durante a tradução",
    u"Idioma de traducción desconocido durante la traducción",
};

// The %s stands where the grammar of each language wants it, which is why whole sentences are kept
// rather than a fixed start to which a name is added. With "English-German" as the name, the
// English text ends in it, while the German one reads "die Übersetzung English-German nicht". Each
// entry needs exactly one %s, because the caller formats the result without seeing which entry For
// chose.
constexpr foundation::LocalizedText kLanguageNotAllowed{
    u"your subscription does not support translating %s",
    u"你的订阅不支持翻译 %s",
    u"uw abonnement ondersteunt geen vertalingen %s",
    u"Votre abonnement ne prend pas en charge la traduction %s",
    u"Ihr Abonnement unterstützt die Übersetzung %s nicht",
    u"la sottoscrizione in uso non supporta la traduzione %s",
    u"a sua assinatura não suporta a tradução de %s",
    u"Esta suscripción no admite traducción de %s",
};

// The brackets belong to the text, so the name is passed without them: "English-Dutch" gives "not
// supported by this server (English-Dutch)".
constexpr foundation::LocalizedText kPairNotSupported{
    u"requested language pair is not supported by this server (%s)",
    u"通过这个服务器请求语言对不支持(%s)",
    u"aangevraagde taalpaar wordt niet ondersteund door deze server (%s)",
    u"La paire de langues nécessaire n'est pas prise en charge par ce serveur (%s)",
    u"Erforderliches Sprachenpaar wird von diesem Server (%s) nicht unterstützt",
    u"la coppia di lingue selezionata non è supportata da questo server (%s)",
    u"o par de idiomas solicitado não é suportado por esse servidor (%s)",
    u"Este servidor (%s) no admite la combinación de idiomas solicitada",
};

// One %s is enough although a request has two languages, because this message applies when both
// are the same. The name to fill in is a language's, such as "French", not a pair's.
constexpr foundation::LocalizedText kSameLanguage{
    u"no translation required, as source language is same as translation language (%s)",
    u"没有翻译的需要，源语言与翻译的语言相同 (%s)",
    u"geen vertaling vereist, omdat brontaal is gelijk aan doeltaal (%s)",
    u"Aucune traduction requise car la langue source est identique à la langue de traduction (%s)",
    u"Übersetzung nicht erforderlich, da Quellsprache mit der Übersetzungssprache (%s) identisch ist",
    u"non è necessaria alcuna traduzione: la lingua di origine è uguale alla lingua di traduzione (%s)",
    u"não requer tradução, já que o idioma original é igual ao idioma de tradução (%s)",
    u"No se requiere traducción, ya que el idioma original es el mismo que el idioma de traducción (%s)",
};

// Gives no cause and has no place for one; adding a detail would take a %s in all eight entries.
constexpr foundation::LocalizedText kUnexpectedFailure{
    u"Unknown error while translating.",
    u"当翻译时出现未知错误",
    u"Onbekende fout tijdens het vertalen.",
    u"Erreur inconnue lors de la traduction.",
    u"Unbekannter Fehler während der Übersetzung.",
    u"Errore sconosciuto durante la traduzione.",
    u"Erro desconhecido ao traduzir.",
    u"Error desconocido al traducir.",
};

constexpr foundation::LocalizedText kDictionaryRefused{
    u"This server does not support dictionary browsing or editing",
    u"这个服务不支持词典浏览或编辑",
    u"Deze server ondersteunt geen woordenboekraadplegingen of bewerkingen",
    u"Ce serveur ne prend pas en charge la navigation ou l’édition de dictionnaire",
    u"Dieser Server unterstützt keine Suche oder Bearbeitung im Wörterbuch",
    u"Questo server non supporta la consultazione o modifica di dizionari",
    u"Este servidor não suporta dicinários browsing e editing",
    u"This server does not support dictionary browsing or editing",
};

// Named so that one text can fill several entries of the table below; an edit here changes all of
// them.
constexpr std::u16string_view kPdfEnglish =
    u"Problem converting document from PDF format. Image translation support must be installed for PDF "
    u"translation. Please check you installation instructions for how to install image translation support.";

// English, Chinese and Dutch share the English text. The repeats must be written out because
// position decides the language: without them French would move into the Chinese place. From
// French on, neighbouring literals with no comma between them join into one entry, so three lines
// make one text. A stray comma there would split the text and shift every later language, and the
// space that ends a piece keeps its last word apart from the next.
constexpr foundation::LocalizedText kPdfConversion{
    kPdfEnglish,
    kPdfEnglish,
    kPdfEnglish,
    u"Problème de conversion d'un document à partir du format PDF. Pour traduire des PDF, il convient "
    u"d'installer le module d'aide à la traduction d'image. Reportez-vous aux instructions d'installation pour "
    u"savoir comment installer ce module.",
    u"Problem bei der Konvertierung des Dokuments aus dem PDF-Format. Für die Übersetzung von PDFs muss die "
    u"Unterstützung für Bildübersetzung installiert sein. Informieren Sie sich bitte in den "
    u"Installationsanweisungen über die Installation der Unterstützung für Bildübersetzung.",
    u"Problema di conversione del documento dal formato PDF. Un Supporto di localizzazione di immagine deve "
    u"essere installato per la traduzione in formato PDF. Controllare le istruzioni di installazione relative a "
    u"come installare il supporto alla traduzione delle immagini.",
    u"Houve um problema ao converter o documento a partir do formato PDF. O suporte à tradução de imagens deve "
    u"estar instalado para que a tradução de PDF funcione. Confira em suas instruções de instalação como "
    u"instalar o suporte à tradução de imagens.",
    u"Hay un problema al convertir el documento PDF. Para traducir documentos PDF debe tener instalado el "
    u"complemento de compatibilidad para la traducción de imágenes. Por favor, compruebe sus instrucciones de "
    u"instalación para saber cómo instalar el complemento de compatibilidad para la traducción de imágenes.",
};

// Commas, not lines, separate the entries: French, German and Spanish take two literals each, so
// eleven literals make eight entries.
constexpr foundation::LocalizedText kWordProcessorConversion{
    u"Problem converting document to RTF format. MS Office must be installed for this to work.",
    u"转换文件到RTF格式的问题。 为了这个能工作MS办公软件必须安装。",
    u"Probleem bij het omzetten van document in RTS Formaat. MS Office moet hiervoor geinstalleerd zijn.",
    u"Un problème est survenu lors de la conversion du document au format RTF. MS Office doit être installé "
    u"pour que cela fonctionne.",
    u"Fehler beim Konvertieren des Dokuments in das RTF-Format. Für diese Funktion muss MS Office installiert "
    u"sein.",
    u"Errore durante la conversione del documento in formato RTF. Per procedere, installare MS Office.",
    u"Problema ao converter o documento ao formato PDF. O MS Office deve estar instalado para esta tarefa.",
    u"Problemas al convertir el documento al formato RTF. Es necesario que MS Office esté instalado para que la "
    u"operación funcione.",
};

// Unlike kPairNotSupported, this has no %s, so it also serves where there is no display name to
// give.
constexpr foundation::LocalizedText kUnknownPair{
    u"Translation request for unknown language pair",
    u"对未知的语言对的翻译要求",
    u"Vertaalverzoek voor onbekend taalpaar",
    u"Requête de traduction d’une paire de langues inconnue",
    u"Übersetzungsanfrage für unbekanntes Sprachenpaar",
    u"Richiesta di traduzione per una coppia di lingue sconosciuta",
    u"Solicitação de tradução para um par de idiomas desconhecido",
    u"Solicitud de traducción para par de idiomas desconocido",
};

}  // namespace

// The result is a view, not a copy; it refers to constant data that lasts as long as the program,
// so a caller may keep it.
std::u16string_view UnknownSourceLanguageText(int uiLanguage) { return kUnknownSource.For(uiLanguage); }
std::u16string_view UnknownTargetLanguageText(int uiLanguage) { return kUnknownTarget.For(uiLanguage); }
std::u16string_view LanguageNotAllowedText(int uiLanguage) { return kLanguageNotAllowed.For(uiLanguage); }
std::u16string_view PairNotSupportedText(int uiLanguage) { return kPairNotSupported.For(uiLanguage); }
std::u16string_view SameLanguageText(int uiLanguage) { return kSameLanguage.For(uiLanguage); }
std::u16string_view UnexpectedFailureText(int uiLanguage) { return kUnexpectedFailure.For(uiLanguage); }
std::u16string_view DictionaryRefusedText(int uiLanguage) { return kDictionaryRefused.For(uiLanguage); }
// The result is the same for English, Chinese and Dutch, so it cannot be used to tell which of
// them was asked for.
std::u16string_view PdfConversionText(int uiLanguage) { return kPdfConversion.For(uiLanguage); }
std::u16string_view WordProcessorConversionText(int uiLanguage) { return kWordProcessorConversion.For(uiLanguage); }
std::u16string_view UnknownLanguagePairText(int uiLanguage) { return kUnknownPair.For(uiLanguage); }

}  // namespace server
