// The whole-page encoder on any page: no crash, no sanitizer report, and
// without the look-alike step a browser reads the page it was given.
#include "core/batch/PageFile.h"

#include "BatchRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const BatchRun run(input);
    try {
        EncodePageFile(run.source, run.destination, run.Options());
    } catch (const FileError&) {
        return 0; // a page that does not decode
    }
    const auto texts = run.ReadBack("a page that was encoded reads back");
    if (!texts)
        return 0;
    const auto& [page, out] = *texts;
    if (!run.ocrDefence)
        RequireSamePage(page, out, true);
    return 0;
}
