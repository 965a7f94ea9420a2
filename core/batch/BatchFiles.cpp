#include "core/batch/BatchFiles.h"

#include "core/ocr/LineList.h"
#include "core/settings/IniDocument.h"
#include "core/text/AtomicFile.h"
#include "core/text/FileError.h"
#include "core/text/PageEncoding.h"
#include "core/text/TextFile.h"
#include "core/text/TreeFiles.h"
#include "core/text/mPath.h"

#include <algorithm>
#include <string_view>

namespace BatchFiles {
RepeatableDraws::RepeatableDraws(std::u16string_view page, std::string_view processor,
                                 std::uint64_t base) {
    if (!Random::SeedIsFixed())
        seed_.emplace(Random::ContentSeed(page, processor, base));
}

RepeatableDraws::RepeatableDraws(const Random::ContentHash& page) {
    if (!Random::SeedIsFixed())
        seed_.emplace(page.Seed());
}

bool RepeatableDraws::Restart() {
    if (seed_)
        seed_->Restart();
    return seed_.has_value();
}

namespace {

// "-" is standard input or output, which no folder changes.
constexpr std::u16string_view StandardStream = u"-";

std::u16string Resolved(const std::u16string& path, const std::u16string& base) {
    return path == StandardStream ? path : mPath::ResolvePath(path, base);
}

} // namespace

PageReading ReadingOfPage(const std::u16string& path) {
    return PageReadingOf(path, CodePage::Name());
}

bool IsXhtmlPage(const std::u16string& path, std::u16string_view text) {
    return PageEncoding::IsXmlFileName(path) ||
           (text.starts_with(u"<?xml") && text.size() > 5 &&
            std::u16string_view(u" \t\r\n").find(text[5]) != std::u16string_view::npos);
}

Paths Resolve(const std::u16string& source, const std::u16string& destination) {
    Paths paths;
    paths.Source = Resolved(source, mPath::CurrentFolder());
    const std::u16string sourceFolder =
        source == StandardStream ? mPath::CurrentFolder() : mPath::FolderOf(paths.Source);
    paths.Destination = Resolved(destination, sourceFolder);
    return paths;
}

void CopyOver(const Paths& paths) {
    if (paths.Source == paths.Destination && paths.Source != StandardStream)
        return;
    CopyFileContents(paths.Source, paths.Destination);
}

void RequireReadable(const std::u16string& path) {
    FileDescriptor file(OpenForReading(path));
}

void RequireDataFile(const std::u16string& path) {
    const IniDocument document(ReadFileBytes(path), CodePage::Name());
    const std::string codePage = CodePage::Name();
    const std::string valid =
        CodePage::IsUtf8(codePage) ? "valid UTF-8" : "valid UTF-8 nor valid " + codePage;
    if (const std::size_t line = document.FirstUndecodedLine())
        throw FileError(path, "line " + std::to_string(line) + " is " +
                                  (CodePage::IsUtf8(codePage) ? "not " : "neither ") + valid +
                                  ", so the file is not read");
}

std::unique_ptr<cOCREngine> OcrEngine(const BatchOptions& options) {
    std::u16string dictionary = options.configuredDictionary;
    if (!options.dictionaryFile.empty()) {
        RequireDataFile(options.dictionaryFile);
        dictionary = options.dictionaryFile;
    }
    std::u16string customStrings = options.configuredCustomStrings;
    if (!options.customStringsFile.empty()) {
        RequireReadable(options.customStringsFile);
        customStrings = options.customStringsFile;
    }
    return std::make_unique<cOCREngine>(dictionary, customStrings);
}

std::u16string ReadLineList(const std::u16string& path) {
    RequireReadable(path);
    return ::ReadLineList(path);
}

std::size_t ResultLimit(std::size_t sourceLength) {
    constexpr std::size_t Floor = 1 << 20;
    return std::max(Floor, sourceLength * 64);
}

} // namespace BatchFiles

void BatchFiles::WriteIfChanged(const std::u16string& path, const std::string& bytes) {
    if (TreeFiles::StateOf(mPath::ToNative(path)).exists && ReadFileBytes(path) == bytes)
        return;
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}
