// The removal of mail links on any page: no crash, no sanitizer report, and
// without the look-alike step a page without a mail link stays as it was.
#include "core/batch/MailtoRemoval.h"

#include "BatchRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const BatchRun run(input);
    try {
        RemoveMailtoLinksInFile(run.source, run.destination, run.Options());
    } catch (const FileError&) {
        return 0; // a page or a strings file that does not decode
    }
    const auto texts = run.ReadBack("a page whose links were removed reads back");
    if (!texts)
        return 0;
    const auto& [page, out] = *texts;
    std::u16string folded = page;
    for (char16_t& c : folded)
        c = Utf::AsciiLower(c);
    if (!run.ocrDefence && folded.find(u"mailto") == std::u16string::npos)
        Require(out == page, "a page without mail links stays as it was");
    return 0;
}
