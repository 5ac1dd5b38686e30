// The callback object that streams a dictionary engine's browse results to the client as they come.
#pragma once

#include "server/Answers.h"
#include "foundation/Synchronisation.h"
#include "platform/EngineInterfaces.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace server {

// Reference-counted, made with one reference held by its creator. The engine calls WriteResults and Done on
// threads of its own while the creator waits for the completion event.
class BrowseSink final : public platform::DispatchWithoutTypeInfo<platform::IBrowseSink> {
public:
    // Owns the client socket from here on and writes the head of the browse answer (the HTTP head, the
    // envelope, "<return>" and the server's name when it has one).
    BrowseSink(Socket socket, const foundation::Event* completion);

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // One results text, as UTF-8. Socket failures answer S_OK twice, then STG_E_READFAULT so that the engine
    // stops; so does every write after Done.
    platform::HRESULT WriteResults(platform::BSTR results) override;
    // Writes the end of the answer and signals the completion event (E_INVALIDARG without one); a second
    // Done does nothing.
    platform::HRESULT Done(std::int32_t terminatedNormally) override;

    // Flushes and closes the client socket now; later results fail. The creator calls it when it stops
    // waiting, so a socket number the system hands to another connection is never written by a late engine.
    void CloseClient();

private:
    ~BrowseSink();

    std::atomic<std::uint32_t> references_{1};
    std::mutex lock_;  // over the answer channel and the counts: the engine may call from several threads
    ResponseSink response_;
    platform::WaitHandle completion_;
    int socketErrors_ = 0;
    bool done_ = false;
};

}  // namespace server
