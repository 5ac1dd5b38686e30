// The request header block: a resumable line parser over the bytes received so far.
#pragma once

#include "server/SocketReader.h"

#include <cstdint>
#include <map>
#include <string>

namespace server {

// The parsed request line and header lines. Parse resumes at the first byte it has not parsed yet, so the
// block may arrive in any number of pieces.
class HTTPHeaders_ {
public:
    enum State { kRequestLine = 0, kHeaderLines = 1, kComplete = 2, kCompleteWithoutVersion = 3 };

    virtual ~HTTPHeaders_() = default;

    std::string GetRequestLine() const { return requestLine_; }
    std::string GetMethod() const { return method_; }
    std::string GetPath() const { return path_; }
    std::string GetVersion() const { return version_; }
    std::string GetContentType() const { return contentType_; }
    std::int32_t GetContentLength() const { return contentLength_; }
    // The value of a header by its lower-case name, or an empty string.
    std::string GetHeader(const std::string& name) const;
    int GetState() const { return state_; }

protected:
    // Parses the complete lines of received; true once the block is complete. Throws StringException for a
    // Content-Length that does not fit a 32-bit number.
    bool Parse(std::string& received);
    virtual void OnHeadersComplete(std::string& received, std::size_t blankLinePosition) = 0;
    // The bytes parsed so far (the whole header block once complete).
    std::size_t ParsedBytes() const { return parsePosition_; }

private:
    void ParseLine(const std::string& line);
    void ReadContentFields();

    std::string requestLine_;
    std::string method_;
    std::string path_;
    std::string version_;
    std::string contentType_;
    std::int32_t contentLength_ = 0;
    std::map<std::string, std::string> headers_;
    std::size_t parsePosition_ = 0;
    int state_ = kRequestLine;
};

// Reads the header block off the socket; bytes behind it become the body start.
class HTTPHeaders : public SocketReader, public HTTPHeaders_ {
public:
    explicit HTTPHeaders(Socket socket) : SocketReader(socket) {}

    // Throws StringException once more than kMaxHeaderBlockBytes arrived without completing the block.
    bool IsComplete() override;
    std::string GetBodyStart() const { return bodyStart_; }

protected:
    void OnHeadersComplete(std::string& received, std::size_t blankLinePosition) override;
};

// The decimal value read the lenient way (leading blanks and a sign allowed, stops at the first other
// character, 0 without digits); false when it does not fit a 32-bit signed number.
bool ParseLenientInt32(const std::string& text, std::int32_t& value);

}  // namespace server
