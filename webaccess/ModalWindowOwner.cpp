// The process-wide stack of owner windows, guarded by one critical section.
#include "webaccess/ModalWindowOwner.h"

#include "foundation/Synchronisation.h"

#include <algorithm>
#include <vector>

namespace webaccess {
namespace {

foundation::CriticalSection stackLock;
std::vector<platform::Window*> stack;

}  // namespace

ModalWindowOwner::ModalWindowOwner(platform::Window* window) : window_(window)
{
    foundation::CriticalSectionLock lock(&stackLock);
    stack.push_back(window_);
}

ModalWindowOwner::~ModalWindowOwner()
{
    foundation::CriticalSectionLock lock(&stackLock);
    // The oldest entry of this window object goes first.
    auto entry = std::find(stack.begin(), stack.end(), window_);
    if (entry != stack.end()) {
        stack.erase(entry);
    }
}

platform::Window* ModalWindowOwner::GetTop()
{
    foundation::CriticalSectionLock lock(&stackLock);
    return stack.empty() ? nullptr : stack.back();
}

platform::WindowHandle ModalWindowOwner::GetTopWindow()
{
    // The emptiness test is made under the lock too: reading the vector while another thread changes it
    // would be a data race.
    platform::Window* top = GetTop();
    return top ? top->Handle() : platform::kNoWindow;
}

}  // namespace webaccess
