// The look-alike page encoding read in windows against the way it held the
// whole page: for any page, custom strings, seed and window size, the same
// file, or the same error.
#include "core/batch/LookAlikePage.h"

#include "BatchRun.h"
#include "core/batch/BatchFiles.h"
#include "engine/Random.h"
#include "tests/core/batch/LookAlikeWhole.h"
#include "tests/support/CoreTestFiles.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint32_t seed = input.Byte();
    // Windows of one unit to a few hundred: a cut at nearly every tag.
    const std::size_t window = 1 + input.Byte() * 2;
    BatchRun run(input);
    run.ocrDefence = true;
    const BatchOptions options = run.Options();
    const BatchFiles::Paths paths = BatchFiles::Resolve(run.source, run.destination);

    Random::FixedSeed fixed(seed);
    const std::string windowed = coretest::WrittenOrError(
        run.destination, [&] { EncodeLookAlikePage(paths, options, {}, window); });
    std::filesystem::remove(Utf::ToUtf8(run.destination));
    fixed.Restart();
    const std::string whole = coretest::WrittenOrError(
        run.destination, [&] { pagetest::EncodeLookAlikesWhole(paths, options); });
    if (windowed != whole)
        std::fprintf(stderr, "page: %s\nin windows of %zu: %s\nwhole: %s\n",
                     std::string(input.Rest()).c_str(), window, windowed.c_str(), whole.c_str());
    Require(windowed == whole, "the page read in windows gives the page read whole");
    return 0;
}
