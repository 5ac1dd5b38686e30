// Code-page conversion through ICU converters, one table from code-page number to converter name.
#include "platform/CodePages.h"

#include <unicode/ucnv.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace platform {
namespace {

constexpr std::pair<int, const char*> kConverterNames[] = {
    {936, "windows-936-2000"},
    {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},
    {1252, "windows-1252"},
    {65001, "UTF-8"},
};

const char* ConverterName(int codePage)
{
    for (const auto& [number, name] : kConverterNames) {
        if (number == codePage) {
            return name;
        }
    }
    return nullptr;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(int codePage)
{
    const char* name = ConverterName(codePage);
    if (name == nullptr) {
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return converter;
}

}  // namespace

int SystemCodePage()
{
    static const int codePage = [] {
        const char* value = std::getenv("WENDLEMARK_ACP");
        if (value != nullptr && *value != '\0') {
            char* end = nullptr;
            long number = std::strtol(value, &end, 10);
            if (*end == '\0' && number > 0 && number < 0x10000) {
                return static_cast<int>(number);
            }
        }
        return CP_UTF8;
    }();
    return codePage;
}

bool IsCodePageKnown(int codePage)
{
    return OpenConverter(codePage) != nullptr;
}

std::u16string MultiByteToWide(int codePage, std::string_view bytes)
{
    Converter converter = OpenConverter(codePage);
    if (!converter || bytes.empty()) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    std::u16string result(bytes.size() * 2 + 2, u'\0');
    status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter.get(), result.data(), static_cast<int32_t>(result.size()), bytes.data(),
                                   static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        return {};
    }
    result.resize(static_cast<std::size_t>(length));
    return result;
}

std::string WideToMultiByte(int codePage, std::u16string_view text)
{
    Converter converter = OpenConverter(codePage);
    if (!converter || text.empty()) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    status = U_ZERO_ERROR;
    int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return {};
    }
    std::string result(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter.get(), result.data(), needed, text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
        return {};
    }
    return result;
}

}  // namespace platform
