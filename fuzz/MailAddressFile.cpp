// The address encoder on any page: no crash, no sanitizer report, and in the
// forms without a script and without the look-alike step a browser reads the
// page it was given.
#include "core/batch/MailAddressFile.h"

#include "BatchRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const BatchRun run(input);
    try {
        EncodeMailAddressesInFile(run.source, run.destination, u"", run.ocrDefence,
                                  run.dictionaryFile, run.customStringsFile);
    } catch (const FileError&) {
        return 0; // a page or a strings file that does not decode
    }
    const std::optional<std::u16string> page = BatchRun::Text(run.source);
    // A text of NUL characters, written back, can look like UTF-16 without a
    // signature, which the reader refuses.
    if (page && page->find(u'\0') != std::u16string::npos)
        return 0;
    const std::optional<std::u16string> out = BatchRun::Text(run.destination);
    Require(page && out, "a page that was encoded reads back");
    if (!run.ocrDefence && run.encodeType <= 2)
        RequireSamePage(*page, *out, run.useHexCode == 1 || run.useHexCode == 3);
    return 0;
}
