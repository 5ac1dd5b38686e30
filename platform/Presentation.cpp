// The headless presentation: fixed-cell text measuring and dialogs answered on standard error.
#include "platform/Presentation.h"

#include "platform/CodePages.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// Measures text by counting characters in fixed cells, and answers dialogs by printing them and
// returning their default button. The presentation in use sits in one shared pointer under a
// mutex; it is built at first use unless another was installed before.
std::mutex presentationMutex;
std::shared_ptr<Presentation> installed;

// Characters of narrow text in the system code page: lead bytes only, for UTF-8.
int CharacterCount(std::string_view text)
{
    if (SystemCodePage() != 65001) {
        return static_cast<int>(text.size());
    }
    int count = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: C3 A9 is two bytes but
        // counts as one character.
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// Width of each line after greedy breaking at blanks; a word wider than the limit stays whole.
std::vector<int> WrappedLineWidths(std::string_view line, int limit)
{
    std::vector<int> widths;
    int current = -1;  // no word on the line yet
    std::size_t at = 0;
    // The end position is included, so an empty line still yields one empty word and thus one
    // width of 0.
    while (at <= line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        int word = CharacterCount(line.substr(at, end - at)) * HeadlessPresentation::kCellWidth;
        int joined = current < 0 ? word : current + HeadlessPresentation::kCellWidth + word;
        // With limit 30, "ab cd" gives 16, then 16 + 8 + 16 = 40, which is too wide: two lines of
        // 16. The blank at the break is not counted.
        if (current >= 0 && joined > limit) {
            widths.push_back(current);
            current = word;
        } else {
            current = joined;
        }
        at = end + 1;
    }
    widths.push_back(current < 0 ? 0 : current);
    return widths;
}

}  // namespace

WindowHandle NewWindowHandle()
{
    // Starts above kNoWindow and is atomic, so threads creating windows at once get different
    // handles.
    static std::atomic<WindowHandle> next{0x10000};
    return next.fetch_add(4);
}

std::string HeadlessPresentation::ApplicationName()
{
    char path[4096];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return {};
    }
    // readlink adds no terminating zero, so the string is built from the returned length.
    std::string name(path, static_cast<std::size_t>(length));
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

Size HeadlessPresentation::CalculateTextRect(std::string_view text, int width, bool wordBreak)
{
    if (!wordBreak) {
        return {CharacterCount(text) * kCellWidth, kCellHeight};
    }
    Size size;
    std::size_t at = 0;
    for (;;) {
        std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        for (int lineWidth : WrappedLineWidths(line, width)) {
            size.width = std::max(size.width, lineWidth);
            size.height += kCellHeight;
        }
        // Tested after measuring, so empty text is one line high and "a\n" is two, 32 pixels.
        if (end == std::string_view::npos) {
            return size;
        }
        at = end + 1;
    }
}

int HeadlessPresentation::RunModal(const DialogView& dialog)
{
    std::string shown = dialog.caption;
    for (const DialogControl& control : dialog.controls) {
        if (control.kind == ControlKind::StaticText && !control.text.empty()) {
            shown += (shown.empty() ? "" : ": ") + control.text;
        }
    }
    shown += "\n";
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    return dialog.defaultButton;
}

Presentation& CurrentPresentation()
{
    std::lock_guard lock(presentationMutex);
    if (!installed) {
        installed = std::make_shared<HeadlessPresentation>();
    }
    // The caller gets a bare reference that does not keep the object alive once another is
    // installed and the old pointer is released.
    return *installed;
}

std::shared_ptr<Presentation> SetPresentation(std::shared_ptr<Presentation> presentation)
{
    std::lock_guard lock(presentationMutex);
    // Returns null if nothing was installed or used yet.
    return std::exchange(installed, std::move(presentation));
}

}  // namespace platform
