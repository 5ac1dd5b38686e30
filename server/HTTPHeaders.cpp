// Parsing the request line and header lines, resumably, and splitting off the body start.
#include "server/HTTPHeaders.h"

#include "foundation/Exceptions.h"

#include <limits>

namespace server {
namespace {

void ToLowerAscii(std::string& text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

}  // namespace

bool ParseLenientInt32(const std::string& text, std::int32_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Checking inside the loop keeps a long run of digits from overflowing the 64-bit
        // magnitude. The bound is 2147483648, one past the positive maximum, so "-2147483648"
        // passes, while "2147483648" gets through here and is refused by the check after the loop.
        // value stays untouched on both refusals.
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return false;
        }
    }
    std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(result);
    return true;
}

std::string HTTPHeaders_::GetHeader(const std::string& name) const
{
    auto found = headers_.find(name);
    return found != headers_.end() ? found->second : std::string();
}

bool HTTPHeaders_::Parse(std::string& received)
{
    // Both complete states are numbered from kComplete upwards, so once the block is complete a
    // further call skips the loop and just reads the content fields again.
    while (state_ < kComplete) {
        std::size_t lineEnd = received.find('\n', parsePosition_);
        if (lineEnd == std::string::npos) {
            // The unfinished line is not consumed: parsePosition_ still points at its start, and
            // the next call searches it again with the newly arrived bytes.
            return false;
        }
        std::string line = received.substr(parsePosition_, lineEnd - parsePosition_);
        TrimRight(line);
        if (line.empty()) {
            state_ = kComplete;
            // The position stays on the line feed of the blank line, and the hook gets the same
            // index. A request line without a version ends the loop through ParseLine instead; the
            // hook is then not called and the body start stays empty.
            parsePosition_ = lineEnd;
            OnHeadersComplete(received, lineEnd);
            break;
        }
        ParseLine(line);
        parsePosition_ = lineEnd + 1;
    }
    ReadContentFields();
    return true;
}

void HTTPHeaders_::ParseLine(const std::string& line)
{
    if (state_ == kRequestLine) {
        requestLine_ = line;
        std::size_t blank = line.find(' ');
        // A first line without a blank is kept as the request line alone. Method and path stay
        // empty, and header lines are still expected.
        if (blank == std::string::npos) {
            state_ = kHeaderLines;
            return;
        }
        method_ = line.substr(0, blank);
        ToLowerAscii(method_);
        std::string rest = line.substr(blank + 1);
        TrimLeft(rest);
        // The path is stored without its leading slash: "GET /a/b?x=1 HTTP/1.0" gives method
        // "get", path "a/b?x=1" and version "HTTP/1.0".
        if (!rest.empty() && rest[0] == '/') {
            rest.erase(0, 1);
        }
        std::size_t next = rest.find(' ');
        if (next == std::string::npos) {
            TrimRight(rest);
            path_ = rest;
            // A line such as "GET /a" completes the request at once, so no blank line is waited
            // for.
            state_ = kCompleteWithoutVersion;
            return;
        }
        path_ = rest.substr(0, next);
        version_ = rest.substr(next + 1);
        TrimLeft(version_);
        state_ = kHeaderLines;
        return;
    }
    if (state_ != kHeaderLines) {
        return;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return;
    }
    std::string name = line.substr(0, colon);
    // GetHeader compares names exactly, so they have to be stored in lower case for lookups such
    // as "content-type" to match.
    ToLowerAscii(name);
    std::string value = line.substr(colon + 1);
    TrimLeft(value);
    headers_.emplace(std::move(name), std::move(value));  // a repeated header keeps its first value
}

void HTTPHeaders_::ReadContentFields()
{
    contentType_ = GetHeader("content-type");
    contentLength_ = 0;
    std::string length = GetHeader("content-length");
    // The length is read for "post" alone; with another method, or without the header, it stays 0.
    // A value such as "12abc" counts as 12.
    if (method_ == "post" && !length.empty() && !ParseLenientInt32(length, contentLength_)) {
        throw foundation::StringException("Bad request: the Content-Length does not fit a 32-bit number");
    }
}

bool HTTPHeaders::IsComplete()
{
    bool complete = Parse(received_);
    // ParsedBytes covers the header block alone, so body bytes that arrived in the same read do
    // not count towards the limit. A block that is complete but too long still ends in the
    // exception below.
    if (complete && ParsedBytes() <= kMaxHeaderBlockBytes) {
        return true;
    }
    if (complete || received_.size() > kMaxHeaderBlockBytes) {
        throw foundation::StringException("Bad request: the header block is larger than 65536 bytes");
    }
    return false;
}

void HTTPHeaders::OnHeadersComplete(std::string& received, std::size_t blankLinePosition)
{
    // The start index is the line feed of the blank line itself, so the loop steps over at least
    // that byte before the body start is cut off. received then keeps just the header block.
    std::size_t start = blankLinePosition;
    while (start < received.size() && (received[start] == '\r' || received[start] == '\n')) {
        ++start;
    }
    bodyStart_ = received.substr(start);
    received.erase(start);
}

}  // namespace server
