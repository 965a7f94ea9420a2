// The address encoder on any page: no crash, no sanitizer report, and in the
// forms without a script and without the look-alike step a browser reads the
// page it was given.
#include "core/batch/MailAddressFile.h"

#include "BatchRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const BatchRun run(input);
    try {
        EncodeMailAddressesInFile(run.source, run.destination, run.Options());
    } catch (const FileError&) {
        return 0; // a page or a strings file that does not decode
    }
    const auto texts = run.ReadBack("a page that was encoded reads back");
    if (!texts)
        return 0;
    const auto& [page, out] = *texts;
    if (!run.ocrDefence && run.encodeType <= 2)
        RequireSamePage(page, out, run.useHexCode == 1 || run.useHexCode == 3);
    return 0;
}
