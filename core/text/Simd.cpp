#include "core/text/Simd.h"

#include <cstdlib>
#include <string_view>

namespace Simd {

bool Avx2Chosen(bool processorHasAvx2, const char* setting) {
    return processorHasAvx2 && (setting == nullptr || std::string_view(setting) != "sse2");
}

bool Avx2() {
#if defined(__x86_64__)
    static const bool chosen =
        Avx2Chosen(__builtin_cpu_supports("avx2") != 0, std::getenv("VENTLE_SIMD"));
    return chosen;
#else
    return false;
#endif
}

} // namespace Simd
