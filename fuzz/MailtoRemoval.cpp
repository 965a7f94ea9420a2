// The removal of mail links on any page: no crash, no sanitizer report, and
// without the look-alike step a page without a mail link stays as it was.
#include "core/batch/MailtoRemoval.h"

#include "BatchRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const BatchRun run(input);
    try {
        RemoveMailtoLinksInFile(run.source, run.destination, run.ocrDefence, run.dictionaryFile,
                                run.customStringsFile);
    } catch (const FileError&) {
        return 0; // a page or a strings file that does not decode
    }
    const std::optional<std::u16string> page = BatchRun::Text(run.source);
    // A text of NUL characters, written back, can look like UTF-16 without a
    // signature, which the reader refuses.
    if (page && page->find(u'\0') != std::u16string::npos)
        return 0;
    const std::optional<std::u16string> out = BatchRun::Text(run.destination);
    Require(page && out, "a page whose links were removed reads back");
    std::u16string folded = *page;
    for (char16_t& c : folded)
        c = Utf::AsciiLower(c);
    if (!run.ocrDefence && folded.find(u"mailto") == std::u16string::npos)
        Require(*out == *page, "a page without mail links stays as it was");
    return 0;
}
