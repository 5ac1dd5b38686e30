// The tests that hold back pending answer bytes, and the decoding of what may go.
#include "webaccess/ResponseChunks.h"

#include "foundation/CodePageConversion.h"

namespace webaccess {

// Answer bytes gather in a pending buffer, and DeliverResponseChunk decodes them only when neither
// tail test finds a cut entity or character. Both tests look at a few last bytes, so their cost
// does not grow with the buffer. DeliverFinalResponseChunk must follow the last bytes, or a
// held-back tail would never reach the text.
bool EndsInsideEntity(const std::string& bytes)
{
    if (bytes.empty() || bytes.back() == ';') {
        return false;
    }
    if (bytes.back() == '&') {
        return true;
    }
    if (bytes.size() == 1) {
        return false;
    }
    std::size_t last = bytes.size() - 1;
    std::size_t stop = last >= 7 ? last - 7 : 0;
    // The index is unsigned and stop may be 0, so the exit test stands before the decrement.
    for (std::size_t i = last - 1;; --i) {
        if (bytes[i] == ';') {
            return false;
        }
        if (bytes[i] == '&') {
            return true;
        }
        if (i == stop) {
            return false;
        }
    }
}

int Utf8TrailByteCount(unsigned char byte)
{
    if ((byte & 0x80) == 0) {
        return -1;
    }
    if ((byte & 0xC0) == 0x80) {
        return 0;
    }
    if ((byte & 0xE0) == 0xC0) {
        return 1;
    }
    if ((byte & 0xF0) == 0xE0) {
        return 2;
    }
    return 3;
}

bool EndsInsideUtf8Sequence(const std::string& bytes)
{
    std::size_t last = bytes.size() - 1;
    int lastClass = Utf8TrailByteCount(static_cast<unsigned char>(bytes[last]));
    if (lastClass != 0) {
        return lastClass > 0;
    }
    int continuations = 1;
    std::size_t stop = last >= 5 ? last - 5 : 0;
    for (std::size_t i = last; i-- > stop;) {
        int byteClass = Utf8TrailByteCount(static_cast<unsigned char>(bytes[i]));
        if (byteClass != 0) {
            // E2 82 has one continuation byte where E2 announces two, so it waits; E2 82 AC has
            // both and may go.
            return continuations != byteClass;
        }
        ++continuations;
    }
    return false;
}

void DeliverResponseChunk(std::string& pending, std::u16string& text)
{
    // The empty test must come first, since EndsInsideUtf8Sequence reads the last byte unchecked.
    if (pending.empty() || EndsInsideEntity(pending) || EndsInsideUtf8Sequence(pending)) {
        return;
    }
    DeliverFinalResponseChunk(pending, text);
}

void DeliverFinalResponseChunk(std::string& pending, std::u16string& text)
{
    if (pending.empty()) {
        return;
    }
    text += foundation::ConvertToWide(pending, foundation::kCodePageUtf8);
    pending.clear();
}

}  // namespace webaccess
