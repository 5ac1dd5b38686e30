// The owner-window stack: which window should own a dialog that library code must show.
#pragma once

#include "platform/Presentation.h"

namespace webaccess {

// While it lives, its window object is on the process-wide stack, above those registered before it.
class ModalWindowOwner {
public:
    explicit ModalWindowOwner(platform::Window* window);
    virtual ~ModalWindowOwner();
    ModalWindowOwner(const ModalWindowOwner&) = delete;
    ModalWindowOwner& operator=(const ModalWindowOwner&) = delete;

    // The topmost window object, or null.
    static platform::Window* GetTop();
    // Its handle, or no window when the stack is empty.
    static platform::WindowHandle GetTopWindow();

private:
    platform::Window* window_;
};

}  // namespace webaccess
