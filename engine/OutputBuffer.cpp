#include "engine/OutputBuffer.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;

// Only texts of a few huge pages gain from them.
constexpr std::size_t hugeTextBytes = 4 * hugePage;

} // namespace

void ReserveLarge(std::u16string& text, std::size_t units) {
    text.reserve(text.size() + units);
    const std::size_t bytes = text.capacity() * sizeof(char16_t);
    if (bytes < hugeTextBytes)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(hugePage - 1);
    // Only a hint: where the kernel has no huge pages the text is written
    // into ordinary ones.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
