// The address encoder and the removal of mail links reading a page a few
// dozen units at a time against reading it whole: for any page, options and
// seed (the page's own or a caller's), the same file, or the same error.
#include "BatchRun.h"
#include "core/batch/MailAddressFile.h"
#include "core/batch/MailtoRemoval.h"
#include "engine/Random.h"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    BatchRun run(input);
    // Custom strings are rewritten from the whole page.
    run.customStringsFile.clear();
    const WindowSizes windows{1u + (choice & 0x7Fu), 1024, 64};
    std::optional<Random::FixedSeed> callers;
    if (choice & 0x80)
        callers.emplace(choice);
    // Each processor read whole and in windows, under the same seed.
    const auto compare = [&](const char* check, const auto& process) {
        const std::string whole = coretest::WrittenOrError(
            run.destination, [&] { process(run.destination, std::nullopt); });
        if (callers)
            callers->Restart();
        const std::u16string inWindows = run.destination + u".windows.html";
        const std::string read =
            coretest::WrittenOrError(inWindows, [&] { process(inWindows, windows); });
        if (read != whole)
            std::fprintf(stderr, "page bytes: %zu\nwindow: %zu\nin windows: %s\nwhole: %s\n",
                         input.Rest().size(), windows.window, read.c_str(), whole.c_str());
        Require(read == whole, check);
    };
    compare("the addresses of a page read in windows are written as read whole",
            [&](const std::u16string& destination, const std::optional<WindowSizes>& sizes) {
                EncodeMailAddressesReading(run.source, destination, run.Options(), sizes);
            });
    if (callers)
        callers->Restart();
    compare("the mail links of a page read in windows go as read whole",
            [&](const std::u16string& destination, const std::optional<WindowSizes>& sizes) {
                RemoveMailtoLinksReading(run.source, destination, run.Options(), {}, sizes);
            });
    return 0;
}
