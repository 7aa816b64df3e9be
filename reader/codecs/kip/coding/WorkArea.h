// The work-area convention of the encoder-side tables: a caller lends a block of memory, each work
// table is carved from it while it lasts and allocated otherwise. Allocated tables are released
// when the WorkArea goes; carved ones belong to the caller's block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class WorkArea {
public:
    WorkArea(std::size_t size, void* block) noexcept;
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    // A table of count elements, or null when it neither fits the block nor can be allocated (the
    // error status is then 2).
    template <typename T> T* take(std::size_t count) noexcept
    {
        return static_cast<T*>(takeBytes(count * sizeof(T), alignof(T)));
    }

private:
    static constexpr std::size_t kMaxOwned = 8;
    void* takeBytes(std::size_t bytes, std::size_t alignment) noexcept;

    unsigned char* next_;
    std::size_t left_;
    std::array<std::unique_ptr<unsigned char[]>, kMaxOwned> owned_;
    std::size_t ownedCount_ = 0;
};
