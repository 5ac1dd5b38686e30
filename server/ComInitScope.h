// A scope that initialised COM and leaves it again at its end, but only when the initialisation succeeded.
#pragma once

#include "platform/ComObjects.h"

namespace server {

class ComInitScope {
public:
    explicit ComInitScope(platform::HRESULT result) : result_(result) {}
    ~ComInitScope()
    {
        if (platform::Succeeded(result_)) {
            platform::CoUninitialize();
        }
    }
    ComInitScope(const ComInitScope&) = delete;
    ComInitScope& operator=(const ComInitScope&) = delete;

    platform::HRESULT Result() const { return result_; }
    bool Succeeded() const { return platform::Succeeded(result_); }

private:
    platform::HRESULT result_;
};

}  // namespace server
