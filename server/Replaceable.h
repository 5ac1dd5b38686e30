// A process-wide object behind an interface that start-up and tests replace; a null replacement restores
// the default object.
#pragma once

#include <memory>
#include <mutex>

namespace server {

template <class Interface, class Default = Interface>
class Replaceable {
public:
    std::shared_ptr<Interface> Get()
    {
        std::lock_guard lock(lock_);
        if (!current_) {
            current_ = std::make_shared<Default>();
        }
        return current_;
    }

    void Set(std::shared_ptr<Interface> replacement)
    {
        std::lock_guard lock(lock_);
        current_ = std::move(replacement);
    }

private:
    std::mutex lock_;
    std::shared_ptr<Interface> current_;
};

}  // namespace server
