// The per-thread last socket error.
#include "platform/SocketErrors.h"

namespace platform {
namespace {
thread_local int lastSocketError = 0;
}

int GetLastSocketError() { return lastSocketError; }
void SetLastSocketError(int error) { lastSocketError = error; }

}  // namespace platform
