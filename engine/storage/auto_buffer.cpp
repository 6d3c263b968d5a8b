/*
 * An unchanged size keeps the block and its old bytes unless zero is set; size 0 leaves a null
 * pointer.
 */
#include "engine/storage/auto_buffer.h"

#include <cstring>

namespace kelvaro {

void CAutoBuffer::Allocate(std::size_t size, bool zero) {
    if (size != size_) {
        data_ = size > 0 ? std::make_unique_for_overwrite<std::uint8_t[]>(size) : nullptr;
        size_ = size;
    }
    if (zero && size_ > 0) std::memset(data_.get(), 0, size_);
}

void CAutoBuffer::Release() noexcept {
    data_.reset();
    size_ = 0;
}

}  // namespace kelvaro
