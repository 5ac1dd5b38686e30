// The sink that writes the streamed translate answer, sentence by sentence, to the client (or collects it).
#pragma once

#include "server/Answers.h"
#include "server/MemoryTranslationSource.h"
#include "server/MySink.h"
#include "text/TextScrambler.h"

#include <string>
#include <string_view>

namespace server {

class SocketTranslationSink : public MySink {
public:
    // Takes the client socket (or -1: the whole answer is collected in KeptText) and writes the answer's
    // head at once; the socket is the sink's from the call on, also when the head cannot be sent. The
    // keep-alive socket (or -1) stays its owner's. The abort source is cut after the third failed send.
    SocketTranslationSink(Socket clientSocket, Socket keepAliveSocket, const foundation::Event* completion,
                          platform::ComPtr<MemoryTranslationSource> abortSource, SharedText sourceText,
                          SharedItems items, text::TranslationRequest request, std::u16string sourceLanguage);

    // The whole answer when made without a socket, else the copy kept for the last-response file.
    std::string KeptText() const;

    // Flushes and closes the client socket now, and sends no more keep-alive blanks: later engine output
    // fails with STG_E_READFAULT, so a descriptor reused by another connection is never written. The
    // creator calls it when it stops waiting for Done, and after Done.
    void DetachClient();

protected:
    void Finish() override;
    void WriteItem(const text::SentenceItem& item, std::u16string_view piece) override;
    // The engine's piece as it goes into the sentence element.
    virtual std::u16string TransformChunk(std::u16string_view piece);

    std::u16string ScrambleIfEncrypted(std::u16string text) const;
    std::u16string PostProcessed(int start, int length);

private:
    void WriteUtf8(std::u16string_view text);
    void WriteHead(const std::u16string& sourceLanguage);

    ResponseSink response_;
    bool bareText_;
    bool notBatch_;
    bool encrypt_;
    int socketErrors_ = 0;
    platform::ComPtr<MemoryTranslationSource> abortSource_;
    Socket keepAliveSocket_;
    std::uint32_t lastKeepAliveTick_ = 0;
    int uiLanguage_;  // of the creating thread: Finish runs on an engine thread
    text::ScramblerKey scramblerKey_;
};

}  // namespace server
