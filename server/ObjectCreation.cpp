// Object creation threads: create and marshal on a worker, wait for it, take the object on the caller.
#include "server/ObjectCreation.h"

#include "foundation/Exceptions.h"
#include "platform/ComObjects.h"
#include "server/EngineErrorLog.h"

namespace server {

using platform::ComPtr;
using platform::IDispatch;

OLECallThread::OLECallThread(std::uint32_t waitTimeout)
    : done_(platform::CreateEventHandle(false, false)), waitTimeout_(waitTimeout)
{
}

void OLECallThread::WaitPumpingMessages()
{
    // There are no window messages here: each slice ends in a time-out or in the done event.
    for (;;) {
        std::uint32_t result = platform::WaitForHandle(done_, waitTimeout_, false);
        if (result == platform::WAIT_OBJECT_0 || result == platform::WAIT_ABANDONED ||
            result == platform::WAIT_FAILED) {
            return;
        }
    }
}

void OLECallThread::OnStart()
{
    platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED);
    Thread::OnStart();
}

void OLECallThread::OnExit()
{
    platform::CoUninitialize();
    platform::SetEvent(done_);
    Thread::OnExit();
}

StartedThread::StartedThread(foundation::Thread& thread) : thread_(thread)
{
    thread_.AddReference();
    thread_.Resume();
}

StartedThread::~StartedThread()
{
    thread_.Release();
}

namespace {

class CreateOleObjectThread final : public OLECallThread {
public:
    CreateOleObjectThread(const platform::CLSID& clsid, std::uint32_t waitTimeout)
        : OLECallThread(waitTimeout), clsid_(clsid)
    {
    }
    ~CreateOleObjectThread() override
    {
        if (result_ != nullptr) {
            result_->Release();
        }
        if (stream_ != nullptr) {
            stream_->Release();
        }
    }

    // On the caller's thread after the wait: the object, or the creation's failure.
    ComPtr<IDispatch> TakeObject()
    {
        platform::IStream* stream = std::exchange(stream_, nullptr);
        platform::HRESULT result =
            platform::CoGetInterfaceAndReleaseStream(stream, platform::IID_IDispatch, reinterpret_cast<void**>(&result_));
        if (platform::Failed(result)) {
            ReportEngineError("cannot create engine object of class " + platform::GuidToString(clsid_) + ": " +
                              (failure_.empty() ? "the creation thread failed" : failure_) + "\n");
        }
        foundation::ThrowIfFailed(result);
        // The reference moves to the caller, so the object's life does not hang on when this thread ends.
        return ComPtr<IDispatch>::Attach(std::exchange(result_, nullptr));
    }

protected:
    void Run() override
    {
        IDispatch* object = nullptr;
        platform::HRESULT result = platform::CoCreateInstance(
            clsid_, nullptr,
            platform::CLSCTX_INPROC_SERVER | platform::CLSCTX_INPROC_HANDLER | platform::CLSCTX_LOCAL_SERVER |
                platform::CLSCTX_REMOTE_SERVER,
            platform::IID_IDispatch, reinterpret_cast<void**>(&object));
        if (platform::Failed(result)) {
            failure_ = platform::LastCreationFailure();
        }
        foundation::ThrowIfFailed(result);
        result = platform::CoMarshalInterThreadInterfaceInStream(platform::IID_IDispatch, object, &stream_);
        object->Release();
        if (platform::Failed(result)) {
            failure_ = "the object has no IDispatch";
        }
        foundation::ThrowIfFailed(result);
    }

private:
    IDispatch* result_ = nullptr;
    platform::CLSID clsid_;
    platform::IStream* stream_ = nullptr;
    std::string failure_;  // written by the creation thread before it signals done
};

}  // namespace

ComPtr<IDispatch> CreateObjectFromProgID(const std::u16string& progId, std::uint32_t waitSlice)
{
    platform::CLSID clsid{};
    foundation::ThrowIfFailed(platform::CLSIDFromProgID(progId, clsid));
    return CreateObjectFromCLSID(clsid, waitSlice);
}

ComPtr<IDispatch> CreateObjectFromCLSID(const platform::CLSID& clsid, std::uint32_t waitSlice)
{
    CreateOleObjectThread* thread = nullptr;
    try {
        thread = new CreateOleObjectThread(clsid, waitSlice);
    } catch (platform::HRESULT result) {
        throw foundation::HResultException(result);
    }
    // The thread's first use is released by the thread itself when it ends; the holder keeps the other.
    StartedThread holder(*thread);
    thread->WaitPumpingMessages();
    return thread->TakeObject();
}

}  // namespace server
