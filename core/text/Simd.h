#pragma once

// Which vector loops the scans of page bytes take. The widest the processor
// has runs, read once per process; the environment variable VENTLE_SIMD=sse2
// narrows the choice to the sixteen-byte loops, so that the tests can run
// those too on a machine that has wider ones.
namespace Simd {

// Whether the 32-byte (AVX2) loops run in this process.
bool Avx2();

// The choice itself: the processor's own unless the setting, as
// VENTLE_SIMD holds it (null when unset), asks for "sse2".
bool Avx2Chosen(bool processorHasAvx2, const char* setting);

} // namespace Simd
