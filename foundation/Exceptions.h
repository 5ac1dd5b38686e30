// The exception family of the program's own failures; messages are formatted on demand in the UI language.
#pragma once

#include "platform/HResult.h"

#include <string>

namespace foundation {

class QuorvantaException {
public:
    explicit QuorvantaException(int reportable) : reportable_(reportable) {}
    QuorvantaException() : QuorvantaException(1) {}
    virtual ~QuorvantaException() = default;
    QuorvantaException(const QuorvantaException&) = default;
    QuorvantaException& operator=(const QuorvantaException&) = default;

    // The message in the current UI language, narrow in the system code page.
    virtual std::string GetMessage() const;
    int Reportable() const { return reportable_; }

private:
    int reportable_;
};

class StringException : public QuorvantaException {
public:
    explicit StringException(std::string text) : text_(std::move(text)) {}
    std::string GetMessage() const override { return text_; }

private:
    std::string text_;
};

// A registry key that could not be created; the message is the key path.
class RegistryKeyMissing : public QuorvantaException {
public:
    explicit RegistryKeyMissing(std::string keyPath) : keyPath_(std::move(keyPath)) {}
    std::string GetMessage() const override { return keyPath_; }

private:
    std::string keyPath_;
};

class SystemErrorException : public QuorvantaException {
public:
    SystemErrorException(std::string callName, int error) : callName_(std::move(callName)), error_(error) {}
    std::string GetMessage() const override;
    const std::string& CallName() const { return callName_; }
    int Error() const { return error_; }

private:
    std::string callName_;
    int error_;
};

class HResultException : public QuorvantaException {
public:
    explicit HResultException(platform::HRESULT result) : result_(result) {}
    std::string GetMessage() const override;
    platform::HRESULT Result() const { return result_; }

private:
    platform::HRESULT result_;
};

// Abandons a request or a parse without an error report.
class SilentException : public QuorvantaException {
public:
    SilentException() : QuorvantaException(0) {}
    std::string GetMessage() const override { return "Silent Exception"; }
};

class ParseException : public SilentException {};

class XMLParsingExcepton : public QuorvantaException {
public:
    XMLParsingExcepton(int errorCode, int lineNum, int lineCol, std::string reason, std::string sourceText)
        : errorCode_(errorCode), lineNum_(lineNum), lineCol_(lineCol), reason_(std::move(reason)),
          sourceText_(std::move(sourceText))
    {
    }
    std::string GetMessage() const override;
    int ErrorCode() const { return errorCode_; }
    int LineNum() const { return lineNum_; }
    int LineCol() const { return lineCol_; }
    const std::string& Reason() const { return reason_; }
    const std::string& SourceText() const { return sourceText_; }

private:
    int errorCode_;
    int lineNum_;
    int lineCol_;
    std::string reason_;
    std::string sourceText_;
};

class WindowsSocketException : public QuorvantaException {
public:
    explicit WindowsSocketException(int error) : error_(error) {}
    std::string GetMessage() const override;
    int Error() const { return error_; }

private:
    int error_;
};

class HttpErrorException : public QuorvantaException {
public:
    HttpErrorException(std::string callName, std::string url, int error)
        : callName_(std::move(callName)), url_(std::move(url)), error_(error)
    {
    }
    std::string GetMessage() const override;
    const std::string& CallName() const { return callName_; }
    const std::string& Url() const { return url_; }
    int Error() const { return error_; }

private:
    std::string callName_;
    std::string url_;
    int error_;
};

// Throws HResultException for a failed (negative) result.
void ThrowIfFailed(platform::HRESULT result);

// For a result of SOCKET_ERROR, throws WindowsSocketException with the thread's last socket error,
// unless that error is "would block" and tolerateWouldBlock is set.
void ThrowIfSocketError(int result, bool tolerateWouldBlock);

}  // namespace foundation
