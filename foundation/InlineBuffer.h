// Scratch buffers with inline storage that move to the heap only when a conversion needs more room.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

namespace foundation {

// Starts on its inline storage; Grow moves it to a heap block of at least the asked size (twice the
// current room at least, so repeated growth stays linear) and keeps the old contents.
template <typename T, std::size_t InlineRoom>
class InlineBuffer {
public:
    explicit InlineBuffer(std::size_t size) : size_(size) { Grow(size); }
    InlineBuffer(const InlineBuffer&) = delete;
    InlineBuffer& operator=(const InlineBuffer&) = delete;

    void Grow(std::size_t size)
    {
        const std::size_t room = Room();
        if (size <= room) {
            return;
        }
        // new[] refuses a count whose byte size would wrap, so an absurd size fails instead of overflowing.
        const std::size_t newRoom = size > room * 2 ? size : room * 2;
        auto block = std::make_unique_for_overwrite<T[]>(newRoom);
        std::memcpy(block.get(), data_, room * sizeof(T));
        heap_ = std::move(block);
        heapRoom_ = newRoom;
        data_ = heap_.get();
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t Room() const { return heap_ ? heapRoom_ : InlineRoom; }
    bool IsInline() const { return data_ == inline_; }

private:
    std::size_t size_;
    T inline_[InlineRoom];
    T* data_ = inline_;
    std::unique_ptr<T[]> heap_;
    std::size_t heapRoom_ = 0;
};

inline constexpr std::size_t kInlineByteRoom = 4097;
inline constexpr std::size_t kInlineWideRoom = 2049;
using InlineByteBuffer = InlineBuffer<char, kInlineByteRoom>;
using InlineWideBuffer = InlineBuffer<char16_t, kInlineWideRoom>;

}  // namespace foundation
