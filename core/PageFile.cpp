#include "core/PageFile.h"

#include "core/BatchFiles.h"
#include "core/BatchReplacer.h"
#include "core/TextFile.h"
#include "core/mPath.h"
#include "engine/VentleCore.h"
#include "ocr/cSearchMA.h"

namespace {

constexpr std::size_t ConversionStep = 1 << 20;

// Where the next piece of a step-wise conversion starts: right after a line
// break at least step characters on. The engine's state carries over from one
// call to the next; a line break leaves no reference, prefix or "href=" half
// read, as long as the next line does not itself begin with an "h" (the
// engine only arms on a quote after at least six characters of its own call).
std::size_t NextPieceStart(const std::u16string& text, std::size_t from) {
    for (std::size_t at = text.find(u"\r\n", from + ConversionStep); at != text.npos;
         at = text.find(u"\r\n", at + 2)) {
        const std::size_t next = at + 2;
        if (next < text.size() && text[next] != u'h' && text[next] != u'H')
            return next;
    }
    return text.size();
}

// Converts the text in line-aligned pieces, so that a long page reports its
// progress, and hands the result to take as it is made: what take is given,
// joined, is the result of one call on the whole text.
void ConvertInPieces(VentleCore& core, const std::u16string& text, const ProgressCallback& progress,
                     const VentleCore::Sink& take) {
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = NextPieceStart(text, start);
        core.ConvertStrings(std::u16string_view(text).substr(start, end - start), u"", take);
        start = end;
        if (progress)
            progress(start, text.size());
    }
}

// The progress of one of two passes over the page, as part of both.
ProgressCallback PassOfTwo(const ProgressCallback& progress, int pass) {
    if (!progress)
        return {};
    return [progress, pass](std::size_t done, std::size_t total) {
        progress(done + pass * total, 2 * total);
    };
}

// The look-alike step over the page's addresses and the extra strings, after
// which only the link targets have been encoded.
std::u16string ProtectedPage(VentleCore& core, const std::u16string& text,
                             const std::u16string& list, cOCREngine& ocr,
                             const ProgressCallback& progress) {
    core.OnlyConvertHTMLTagElements(true);
    core.ConvertTwoByte(true);
    core.UseHexCode(1);
    core.InsertBRTag(false);
    std::u16string converted;
    ConvertInPieces(core, text, progress,
                    [&converted](std::u16string_view part) { converted += part; });
    BatchReplacer page(std::move(converted), list);

    std::u16string rest = list;
    while (!rest.empty()) {
        const std::u16string item = mPath::SplitFirstLine(rest, rest);
        std::u16string protectedItem;
        ocr.Execute_OCR_step(item, protectedItem);
        if (protectedItem != item)
            page.ReplaceAll(item, protectedItem);
    }
    return page.Text();
}

} // namespace

void EncodePageFile(const std::u16string& source, const std::u16string& destination,
                    bool ocrDefence, const std::u16string& dictionaryFile,
                    const std::u16string& customStringsFile, const ProgressCallback& progress) {
    if (source.empty() || destination.empty())
        return;
    const BatchFiles::Paths paths = BatchFiles::Resolve(source, destination);
    TextFormat format;
    std::u16string text = ReadTextFile(paths.Source, &format);
    if (text.empty()) {
        BatchFiles::CopyOver(paths);
        return;
    }

    VentleCore core;
    std::u16string list;
    std::unique_ptr<cOCREngine> ocr;
    if (ocrDefence) {
        // The strings of "-T" are to be protected: the engine must know them too.
        ocr = BatchFiles::OcrEngine(dictionaryFile, customStringsFile);
        list = cSearchMA().SearchMailAddress(text);
        if (!customStringsFile.empty())
            list += BatchFiles::ReadLineList(customStringsFile);
    }
    ProgressCallback lastPass = progress;
    if (!list.empty()) {
        text = ProtectedPage(core, text, list, *ocr, PassOfTwo(progress, 0));
        lastPass = PassOfTwo(progress, 1);
        core.InitializeProperty();
        core.ConvertINQuotes(false);
    } else {
        core.ConvertINQuotes(true);
    }
    core.NotConvertHTMLTag(true);
    core.ConvertTwoByte(true);
    core.EncodeType(2);
    core.UseHexCode(1);
    core.InsertBRTag(false);
    // Each piece goes to the file as it is made: the converted page is never
    // whole in memory.
    TextFileWriter output(paths.Destination, &format, true);
    ConvertInPieces(core, text, lastPass,
                    [&output](std::u16string_view part) { output.Write(part); });
    output.Commit();
}
