#include "core/text/Simd.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string_view>

// The setting can only narrow the choice: it never gives a processor loops
// it lacks, and any other value leaves the processor's own.
TEST(Simd, TheSettingOnlyNarrowsTheProcessorsChoice) {
    const struct {
        bool processor;
        const char* setting;
        bool avx2;
    } cases[] = {
        {true, nullptr, true}, {true, "sse2", false},   {true, "avx2", true},   {true, "", true},
        {true, "SSE2 ", true}, {false, nullptr, false}, {false, "avx2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Simd::Avx2Chosen(c.processor, c.setting), c.avx2)
            << c.processor << " " << (c.setting ? c.setting : "(unset)");
}

// The run the tests are registered for twice really takes the narrow loops.
TEST(Simd, TheProcessTakesTheChoiceOfItsEnvironment) {
    const char* setting = std::getenv("VENTLE_SIMD");
    if (setting != nullptr && std::string_view(setting) == "sse2")
        EXPECT_FALSE(Simd::Avx2());
#if defined(__x86_64__)
    else
        EXPECT_EQ(Simd::Avx2(), __builtin_cpu_supports("avx2") != 0);
#endif
}
