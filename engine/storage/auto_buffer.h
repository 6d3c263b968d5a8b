#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kelvaro {

// An owned block of bytes, reused when the next allocation has the same size.
class CAutoBuffer {
public:
    void Allocate(std::size_t size, bool zero = false);
    void Release() noexcept;
    std::size_t Size() const noexcept { return size_; }
    std::uint8_t* Data() noexcept { return data_.get(); }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

}  // namespace kelvaro
