// Carving work tables from a lent block, allocating what does not fit.
#include "reader/codecs/kip/coding/WorkArea.h"

#include "reader/codecs/ccf/CcfContext.h"

#include <new>

WorkArea::WorkArea(std::size_t size, void* block) noexcept
    : next_(static_cast<unsigned char*>(block))
    , left_(block == nullptr ? 0 : size)
{
}

void* WorkArea::takeBytes(std::size_t bytes, std::size_t alignment) noexcept
{
    if (bytes == 0)
        bytes = 1;
    void* at = next_;
    std::size_t space = left_;
    if (at != nullptr && std::align(alignment, bytes, at, space) != nullptr) {
        next_ = static_cast<unsigned char*>(at) + bytes;
        left_ = space - bytes;
        return at;
    }
    // new[] of unsigned char is aligned for every fundamental type.
    if (ownedCount_ < kMaxOwned) {
        owned_[ownedCount_].reset(new (std::nothrow) unsigned char[bytes]);
        if (owned_[ownedCount_] != nullptr)
            return owned_[ownedCount_++].get();
    }
    ccf_set_error_status(kCcfStatusNoMemory);
    return nullptr;
}
