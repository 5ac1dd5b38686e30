// Writing the browse answer: head at construction, results as they come, the end at Done.
#include "server/BrowseSink.h"

#include "server/ServerSettings.h"
#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "platform/CodePages.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

namespace server {
namespace {

using platform::HRESULT;

// Streams a dictionary-browsing answer to a client while an engine produces it through a COM
// interface. The constructor sends the HTTP header and the opening markup, WriteResults adds text
// as it arrives, and Done closes the markup and signals the completion event. One lock serialises
// WriteResults, Done and CloseClient, which share the response and the done flag.
std::string Utf8(std::u16string_view text) { return foundation::ConvertToNarrow(text, foundation::kCodePageUtf8); }

constexpr std::uint32_t kBrowseFlushInterval = 500;

}  // namespace

BrowseSink::BrowseSink(Socket socket, const foundation::Event* completion) : response_(socket)
{
    // Without an event the handle stays unset, and Done then reports E_INVALIDARG after writing
    // the end.
    if (completion != nullptr) {
        completion_ = completion->GetHandle();
    }
    if (WriteSocketWrapper* writer = response_.Writer()) {
        writer->SetFlushInterval(kBrowseFlushInterval);
        writer->FlushIfDue();
    }
    std::u16string head = text::BeginSOAPEnvelope() + u"<BrowseResponse xml:space=\"preserve\">\r\n<return>";
    std::string name = ServerName();
    if (!name.empty()) {
        // The name is a setting, but it must not be able to break the answer's markup.
        head += u"\n<Server>" +
                text::EscapeXML(platform::MultiByteToWide(platform::SystemCodePage(), name), false) +
                u"</Server>\n";
    }
    std::string bytes(kStreamedAnswerHeader);
    bytes += Utf8(head);
    try {
        response_.Write(bytes);
    } catch (const foundation::WindowsSocketException&) {
        // A failed head does not stop construction; it adds to the same count that WriteResults
        // tests.
        ++socketErrors_;
    }
}

BrowseSink::~BrowseSink()
{
    if (ShouldLogLastOutput()) {
        try {
            response_.SaveLastResponse();
        } catch (...) {
        }
    }
}

HRESULT BrowseSink::QueryInterface(const platform::IID& iid, void** object)
{
    if (object == nullptr) {
        return platform::E_POINTER;
    }
    *object = nullptr;
    // Both identifiers give the same pointer, as COM requires of an object's IUnknown identity.
    if (iid == platform::IID_IUnknown || iid == platform::IID_IDispatch) {
        *object = static_cast<platform::IDispatch*>(this);
    } else if (iid == platform::IID_IBrowseSink) {
        *object = static_cast<platform::IBrowseSink*>(this);
    } else {
        return platform::E_NOINTERFACE;
    }
    AddRef();
    return platform::S_OK;
}

std::uint32_t BrowseSink::AddRef() { return ++references_; }

std::uint32_t BrowseSink::Release()
{
    // The count is kept in a local because members must not be read after the delete. The object
    // must therefore come from new.
    std::uint32_t left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT BrowseSink::WriteResults(platform::BSTR results)
{
    std::lock_guard lock(lock_);
    // Nothing may follow the closing tags that Done has written.
    if (done_) {
        return platform::STG_E_READFAULT;
    }
    try {
        response_.Write(Utf8(platform::BstrToText(results)));
        return platform::S_OK;
    } catch (const foundation::WindowsSocketException&) {
        // A client that went away: the engine may go on twice, then it is told to stop.
        return ++socketErrors_ >= 3 ? platform::STG_E_READFAULT : platform::S_OK;
    } catch (HRESULT result) {
        return result;
    } catch (const foundation::HResultException& failure) {
        return failure.Result();
    } catch (...) {
        return platform::STG_E_READFAULT;
    }
}

HRESULT BrowseSink::Done(std::int32_t /*terminatedNormally*/)
{
    std::lock_guard lock(lock_);
    if (done_) {
        return platform::S_OK;
    }
    // Set before the write, so a second call neither repeats the end nor signals again, even if
    // this write fails.
    done_ = true;
    try {
        // A failure here is swallowed so that the event below is still signalled and a waiter is
        // not left hanging.
        response_.Write(Utf8(u"</return>\r\n</BrowseResponse>\r\n" + text::EndSOAPEnvelope()));
    } catch (...) {
    }
    if (!completion_) {
        return platform::E_INVALIDARG;
    }
    platform::SetEvent(completion_);
    return platform::S_OK;
}

void BrowseSink::CloseClient()
{
    std::lock_guard lock(lock_);
    // The done flag stays as it is: later results fail in the sink and count as socket errors
    // until the engine is told to stop.
    response_.CloseWriter();
}

}  // namespace server
