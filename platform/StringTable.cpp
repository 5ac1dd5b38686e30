// Looks a numbered text up in the string-table resource of the current resource module.
#include "platform/StringTable.h"

#include "platform/CodePages.h"
#include "platform/EmbeddedResources.h"

#include <charconv>
#include <string_view>

namespace platform {

// Scans the embedded table line by line through a string view, without copying it, until a line
// carries the wanted number, then converts its text from UTF-8 by way of UTF-16 to the system code
// page.
std::string LoadResourceString(std::uint32_t id)
{
    std::optional<ResourceBytes> bytes = CurrentResourceModule().Find("STRINGTABLE", "STRINGS");
    if (!bytes) {
        return {};
    }
    std::string_view table(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    while (!table.empty()) {
        std::size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        // The last line may lack a line feed; emptying the view then ends the loop.
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::uint32_t number = 0;
        auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), number);
        // The end check must precede reading *rest. For id 12, "12<tab>Hello" matches, but "12"
        // and "12x<tab>Hello" do not.
        if (error == std::errc() && number == id && rest != line.data() + line.size() && *rest == '\t') {
            std::string_view text = line.substr(static_cast<std::size_t>(rest - line.data()) + 1);
            return WideToMultiByte(SystemCodePage(), MultiByteToWide(CP_UTF8, text));
        }
    }
    return {};
}

}  // namespace platform
