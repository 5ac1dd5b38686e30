// Reading dialog templates from their one-item-a-line form.
#include "platform/DialogTemplate.h"

#include <charconv>

namespace platform {
namespace {

// Takes the next word off the front of rest. Leading spaces are skipped and the single space after
// the word is consumed, so for "client  200 100" the word is "client" and rest becomes " 200 100".
// Only a space separates words; a tab stays part of one. An empty result means that nothing but
// spaces was left.
std::string_view NextWord(std::string_view& rest)
{
    std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    std::size_t end = rest.find(' ');
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return word;
}

// The whole word has to be a decimal number that fits an int: from_chars stops at the first
// foreign character, so comparing end rejects "12px". "-5" is accepted, "+5" is not. The word is
// taken off rest even when the call fails.
bool NextNumber(std::string_view& rest, int& number)
{
    std::string_view word = NextWord(rest);
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    return !word.empty() && error == std::errc() && end == word.data() + word.size();
}

std::string_view Trimmed(std::string_view text)
{
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return {};
    }
    std::size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text)
{
    DialogTemplate dialog;
    int x = 0;
    int y = 0;
    Size client;
    Size frame;
    bool hasClient = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Cutting the line off before it is examined lets every continue below move on. A last
        // line without a newline leaves the text empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        std::string_view rest = line;
        std::string_view item = NextWord(rest);
        if (item.empty() || item.starts_with('#')) {
            continue;
        }
        if (item == "caption") {
            dialog.caption = std::string(Trimmed(rest));
        } else if (item == "position") {
            if (!NextNumber(rest, x) || !NextNumber(rest, y)) return std::nullopt;
        } else if (item == "client") {
            if (!NextNumber(rest, client.width) || !NextNumber(rest, client.height)) return std::nullopt;
            hasClient = true;
        } else if (item == "frame") {
            if (!NextNumber(rest, frame.width) || !NextNumber(rest, frame.height)) return std::nullopt;
        } else if (item == "button" || item == "static") {
            DialogControl control;
            control.kind = item == "button" ? ControlKind::PushButton : ControlKind::StaticText;
            int width = 0;
            int height = 0;
            if (!NextNumber(rest, control.id) || !NextNumber(rest, control.rect.left) ||
                !NextNumber(rest, control.rect.top) || !NextNumber(rest, width) || !NextNumber(rest, height)) {
                return std::nullopt;
            }
            // The template gives a size, the rectangle holds edges: "button 1 10 20 50 14 OK"
            // becomes left 10, top 20, right 60, bottom 34, with "OK" still in rest as the text.
            control.rect.right = control.rect.left + width;
            control.rect.bottom = control.rect.top + height;
            control.text = std::string(Trimmed(rest));
            dialog.controls.push_back(std::move(control));
        } else {
            // An unknown first word rejects the whole template, not just its line.
            return std::nullopt;
        }
    }
    if (!hasClient) {
        return std::nullopt;
    }
    dialog.client = {0, 0, client.width, client.height};
    // With position 10 20, client 200 100 and frame 6 25 the window becomes {10, 20, 216, 145}.
    dialog.window = {x, y, x + client.width + frame.width, y + client.height + frame.height};
    return dialog;
}

std::optional<DialogTemplate> LoadDialogTemplate(const ResourceModule& module, std::string_view name)
{
    std::optional<ResourceBytes> bytes = module.Find("DIALOG", name);
    if (!bytes) {
        return std::nullopt;
    }
    return ParseDialogTemplate(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace platform
