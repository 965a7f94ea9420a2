// The whole-page encoder reading a UTF-8 page from its bytes against the way
// it read every page before, through UTF-16: for any page and seed, the same
// file, or the same error.
#include "BatchRun.h"
#include "core/batch/BatchFiles.h"
#include "core/batch/PageFile.h"
#include "engine/Random.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/PageInUtf16.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint32_t seed = input.Byte();
    BatchRun run(input);
    run.ocrDefence = false;
    const std::u16string expectedFile = run.destination + u".utf16.html";

    Random::FixedSeed fixed(seed);
    const std::string bytes = coretest::WrittenOrError(
        run.destination, [&] { EncodePageFile(run.source, run.destination, run.Options()); });
    fixed.Restart();
    const std::string expected = coretest::WrittenOrError(expectedFile, [&] {
        pagetest::EncodeInUtf16(run.source, expectedFile, BatchFiles::ReadingOfPage(run.source),
                                BatchFiles::IsXhtmlPage);
    });
    if (bytes != expected) {
        std::fprintf(stderr, "page bytes: %zu\nfrom bytes: %s\nthrough UTF-16: %s\n",
                     input.Rest().size(), bytes.c_str(), expected.c_str());
    }
    Require(bytes == expected, "the page read as bytes gives the page read through UTF-16");
    return 0;
}
