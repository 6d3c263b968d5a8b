#pragma once

#include <cstddef>
#include <vector>

namespace kelvaro::platform {

// Asks the system to back a block of memory that is not touched yet with
// large pages where it can. On a virtual machine the first touch of each
// small page can cost microseconds, and the tables of an archive of a million
// entries touch tens of thousands of them; a large page takes one touch for
// 2 MiB. Only a hint: nothing changes where the system declines, and blocks
// too small to hold a large page are left alone.
void PreferLargePages(void* block, std::size_t bytes) noexcept;

// Reserves room for count elements in all, and asks for large pages for the
// room not used yet.
template <typename T>
void ReserveOnLargePages(std::vector<T>& elements, std::size_t count) {
    elements.reserve(count);
    PreferLargePages(elements.data() + elements.size(),
                     (elements.capacity() - elements.size()) * sizeof(T));
}

}  // namespace kelvaro::platform
