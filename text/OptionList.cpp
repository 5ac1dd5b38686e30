// Reading and writing option lists by plain text search.
#include "text/OptionList.h"

namespace text {

// The position moves only after a complete element was found. On failure it stays where it was and
// both strings are empty.
bool ReadNextOption(std::u16string_view list, std::size_t& position, std::u16string& name, std::u16string& value)
{
    name.clear();
    value.clear();
    if (position > list.size()) {
        return false;
    }
    // Anything before the next start mark is skipped, including the LF between elements.
    const std::size_t start = list.find(kOptionStart, position);
    if (start == std::u16string_view::npos) {
        return false;
    }
    const std::size_t nameStart = start + kOptionStart.size();
    const std::size_t nameEnd = list.find(kOptionNameEnd, nameStart);
    if (nameEnd == std::u16string_view::npos || nameEnd == nameStart) {
        return false;
    }
    const std::size_t valueStart = nameEnd + kOptionNameEnd.size();
    // The first end mark closes the value, so a value that itself contains "</t:Option>" is cut
    // there, while a start mark inside it is kept as text.
    const std::size_t valueEnd = list.find(kOptionEnd, valueStart);
    if (valueEnd == std::u16string_view::npos) {
        return false;
    }
    name = list.substr(nameStart, nameEnd - nameStart);
    value = list.substr(valueStart, valueEnd - valueStart);
    position = valueEnd + kOptionEnd.size();
    return true;
}

OptionMap ReadOptionList(std::u16string_view list)
{
    OptionMap options;
    std::size_t position = 0;
    std::u16string name;
    std::u16string value;
    while (ReadNextOption(list, position, name, value)) {
        // The strings may be moved from because ReadNextOption clears both before filling them
        // again. emplace leaves an existing name untouched.
        options.emplace(std::move(name), std::move(value));
    }
    return options;
}

std::u16string WriteOptionList(const OptionMap& options)
{
    std::u16string list;
    for (const auto& [name, value] : options) {
        // The list is empty only before the first element, so each later one gets its LF in front.
        if (!list.empty()) {
            list += u'\n';
        }
        list += kOptionStart;
        list += name;
        list += kOptionNameEnd;
        list += value;
        list += kOptionEnd;
    }
    return list;
}

bool IsTrueString(std::u16string_view text)
{
    return text == u"1" || text == u"TRUE" || text == u"true" || text == u"True";
}

std::u16string IntToWString(int number)
{
    const std::string digits = std::to_string(number);
    // The digits and the minus sign are ASCII, so each char widens to the same UTF-16 unit.
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace text
