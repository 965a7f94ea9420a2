// The text file reader on any bytes in each code page: no crash, no sanitizer
// report; reading piece by piece gives what reading the whole file gives, for
// a page that decides its own encoding too; a
// text read and written back the way it was stored reads back the same.
#include "core/text/TextFile.h"

#include "FuzzInput.h"
#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "tests/support/CoreTestFiles.h"

#include <array>
#include <optional>

namespace {

constexpr std::array<const char*, 6> codePages{"UTF-8",       "CP932",  "EUC-JP",
                                               "ISO-2022-JP", "CP1252", "ISO-8859-15"};

struct Read {
    std::u16string text;
    TextFormat format;
};

std::optional<Read> ReadWhole(const std::u16string& path, const PageReading* page = nullptr) {
    try {
        Read read;
        read.text =
            page ? ReadPageFile(path, *page, &read.format) : ReadTextFile(path, &read.format);
        return read;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

std::optional<Read> ReadInPieces(const std::u16string& path, std::size_t chunkBytes,
                                 const PageReading* page = nullptr) {
    try {
        TextFileReader reader(path, chunkBytes, page);
        Read read;
        while (reader.AppendNext(read.text)) {
        }
        read.format = reader.Format();
        return read;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

bool StartsLikeASignature(const std::u16string& text, const std::string& encoding) {
    if (encoding == "UTF-16LE" || encoding == "UTF-8-BOM")
        return false;
    std::string bytes;
    try {
        bytes = CodePage::Encode(std::u16string_view(text).substr(0, 3), encoding,
                                 CodePage::Unencodable::Error);
    } catch (const CodePage::Error&) {
        return false;
    }
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE");
}

bool operator==(const Read& a, const Read& b) {
    return a.text == b.text && a.format.encoding == b.format.encoding &&
           a.format.lineBreak == b.format.lineBreak;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const coretest::TempFolder folder;
    static const std::u16string source = folder.U16("source.txt");
    static const std::u16string copy = folder.U16("copy.txt");
    FuzzInput input(data, size);
    CodePage::Configure(codePages[input.Byte() % codePages.size()]);
    const std::size_t chunkBytes = 1 + input.Byte() % 64;
    coretest::WriteBytes(folder.File("source.txt"), std::string(input.Rest()));

    const std::optional<Read> whole = ReadWhole(source);
    const std::optional<Read> pieces = ReadInPieces(source, chunkBytes);
    Require(whole.has_value() == pieces.has_value() && (!whole || *whole == *pieces),
            "the pieces joined are the whole text");
    // A page decides its own encoding as it is read, from its start alone.
    const PageReading page{CodePage::Name(), (chunkBytes & 1) == 1};
    const std::optional<Read> pageWhole = ReadWhole(source, &page);
    const std::optional<Read> pagePieces = ReadInPieces(source, chunkBytes, &page);
    Require(pageWhole.has_value() == pagePieces.has_value() &&
                (!pageWhole || *pageWhole == *pagePieces),
            "a page read in pieces is the page read whole");
    // A text whose first characters are written as the bytes of a signature
    // (U+FEFF in UTF-8, "\u00EF\u00BB\u00BF" in a Latin code page) reads as
    // having one: the reader cannot tell.
    if (!whole || StartsLikeASignature(whole->text, whole->format.encoding))
        return 0;
    // Nor can it tell a text of NUL characters without its leading empty
    // lines from UTF-16 without a signature.
    if (whole->text.find(u'\0') != std::u16string::npos)
        return 0;

    // Written part by part, as the page encoder writes, and read again.
    TextFileWriter writer(copy, &whole->format);
    for (std::size_t at = 0; at < whole->text.size(); at += chunkBytes)
        writer.Write(std::u16string_view(whole->text).substr(at, chunkBytes));
    writer.Commit();
    const std::optional<Read> again = ReadWhole(copy);
    if (!again || !(*again == *whole)) {
        PrintText("read", whole->text);
        if (again)
            PrintText("read back", again->text);
    }
    Require(again && *again == *whole, "a text written back reads back the same");
    return 0;
}
