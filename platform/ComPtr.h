// The COM smart pointer: holds one reference to an interface and releases it when it goes.
#pragma once

#include "platform/EngineInterfaces.h"

#include <utility>

namespace platform {

template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own to the pointer.
    explicit ComPtr(Interface* pointer) : pointer_(pointer)
    {
        if (pointer_ != nullptr) {
            pointer_->AddRef();
        }
    }
    ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(pointer_, other.pointer_);
        return *this;
    }
    ~ComPtr() { Reset(); }

    // Adopts a reference the caller already holds.
    static ComPtr Attach(Interface* pointer)
    {
        ComPtr result;
        result.pointer_ = pointer;
        return result;
    }
    Interface* Detach() { return std::exchange(pointer_, nullptr); }

    void Reset()
    {
        if (Interface* old = std::exchange(pointer_, nullptr)) {
            old->Release();
        }
    }

    Interface* Get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // For an out parameter: releases what is held and hands out the slot to fill.
    Interface** Out()
    {
        Reset();
        return &pointer_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }

    // Queries the held object for another interface; an empty pointer when it has none.
    template <class Other>
    ComPtr<Other> As(const IID& iid) const
    {
        ComPtr<Other> result;
        if (pointer_ != nullptr && Failed(pointer_->QueryInterface(iid, result.OutVoid()))) {
            // A failed query owes no reference, whatever it left in the slot.
            (void)result.Detach();
        }
        return result;
    }

private:
    Interface* pointer_ = nullptr;
};

}  // namespace platform
