#pragma once

// One run of a batch processor on a page the fuzzer wrote: the page and the
// optional custom strings file in a folder of the fuzz target's own, and a
// settings file with the options the input chose.

#include "FuzzInput.h"
#include "core/batch/BatchFiles.h"
#include "core/batch/BatchOptions.h"
#include "core/settings/Settings.h"
#include "core/text/FileError.h"
#include "core/text/TextFile.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/HtmlDecode.h"

#include <optional>
#include <string>
#include <utility>

class BatchRun {
public:
    explicit BatchRun(FuzzInput& input) {
        const std::uint8_t choices = input.Byte();
        ocrDefence = (choices & 1) != 0;
        const bool customStrings = (choices & 2) != 0;
        const char* codePage = (choices & 4) != 0 ? "CP932" : "UTF-8";
        encodeType = choices >> 3 & 7;
        useHexCode = choices >> 6;
        settings_.emplace("[Setting.Main]\nCodePage=" + std::string(codePage) +
                          "\nEncodeType=" + std::to_string(encodeType) +
                          "\nUseHexCode=" + std::to_string(useHexCode) + "\n");
        const std::u16string strings = input.Text();
        if (customStrings) {
            coretest::WriteBytes(Folder().File("strings.txt"), Utf::ToUtf8(strings));
            customStringsFile = Folder().U16("strings.txt");
        }
        page_ = std::string(input.Rest());
        coretest::WriteBytes(Folder().File("page.html"), page_);
        source = Folder().U16("page.html");
        destination = Folder().U16("out.html");
    }

    // What the processor is told: the settings the input chose, the
    // dictionary and the custom strings file.
    BatchOptions Options() const {
        BatchOptions options = BatchOptionsOf(AppSettings(), ocrDefence);
        options.dictionaryFile = dictionaryFile;
        options.customStringsFile = customStringsFile;
        return options;
    }

    // The text of a page as a browser reads it, in the encoding decided from
    // its own bytes, or nothing (and why on stderr) when it cannot be read.
    // The page and what a run wrote may be decided apart: an ISO-2022-JP page
    // whose characters all became references is ASCII.
    static std::optional<std::u16string> Text(const std::u16string& path) {
        try {
            return ReadPageFile(path, BatchFiles::ReadingOfPage(path));
        } catch (const FileError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return std::nullopt;
        }
    }

    // The page and what the run wrote, both read back; none for a page of
    // NUL characters, which written back can look like UTF-16 without a
    // signature, and which the reader then refuses.
    std::optional<std::pair<std::u16string, std::u16string>> ReadBack(const char* check) const {
        const std::optional<std::u16string> page = Text(source);
        if (page && page->find(u'\0') != std::u16string::npos)
            return std::nullopt;
        const std::optional<std::u16string> out = Text(destination);
        Require(page && out, check);
        return std::make_pair(*page, *out);
    }

    bool ocrDefence;
    unsigned encodeType;
    unsigned useHexCode;
    std::u16string dictionaryFile = Utf::FromUtf8(VENTLE_BIN_DIR "/default_ocrdic.dat");
    std::u16string customStringsFile;
    std::u16string source;
    std::u16string destination;

private:
    const coretest::TempFolder& Folder() const { return settings_->Folder(); }

    std::optional<coretest::TemporarySettings> settings_;
    std::string page_;
};

// What a browser reads from the output is what it read from the page. The
// encoder writes percent escapes in link targets when percent is set; a "%"
// of the page could not be told from them, so such pages are not compared.
inline void RequireSamePage(const std::u16string& page, const std::u16string& out, bool percent) {
    if (percent && page.find(u'%') != std::u16string::npos)
        return;
    const std::u16string expected = HtmlDecode::DecodeReferences(page, false);
    const std::u16string read = HtmlDecode::DecodeReferences(out, percent);
    if (read != expected) {
        PrintText("page", page);
        PrintText("output", out);
        PrintText("read back", read);
        PrintText("expected", expected);
    }
    Require(read == expected, "a browser reads the page back");
}
