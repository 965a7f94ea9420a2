#include "core/TextFile.h"

#include "core/CodePage.h"
#include "core/FileError.h"
#include "core/Utf.h"
#include "core/mPath.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view Utf16Signature = "\xFF\xFE";
constexpr std::string_view Utf8Signature = "\xEF\xBB\xBF";
constexpr const char* Utf16Name = "UTF-16LE";
constexpr const char* Utf8SignatureName = "UTF-8-BOM";

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::u16string FromUtf16Le(const std::u16string& path, std::string_view bytes) {
    if (bytes.size() % 2 != 0)
        throw FileError(path, "the file ends in the middle of a UTF-16 character");
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return units;
}

// The line break the stored text uses first; LF when it has none.
template <typename Char> std::u16string FirstLineBreak(std::basic_string_view<Char> text) {
    const size_t at = text.find_first_of(std::array{Char('\r'), Char('\n')}.data(), 0, 2);
    if (at == text.npos || text[at] == Char('\n'))
        return u"\n";
    return at + 1 < text.size() && text[at + 1] == Char('\n') ? u"\r\n" : u"\r";
}

struct Decoded {
    std::u16string text; // line breaks as CR LF
    TextFormat format;
};

// Decoded text whose line breaks are still as stored.
Decoded FromStoredUnits(std::u16string_view units, std::string encoding) {
    return {Utf::WithLineBreaks(units, u"\r\n"), {std::move(encoding), FirstLineBreak(units)}};
}

Decoded DecodeFile(const std::u16string& path, std::string_view bytes) {
    if (bytes.starts_with(Utf16Signature))
        return FromStoredUnits(FromUtf16Le(path, bytes.substr(Utf16Signature.size())), Utf16Name);
    std::string codePage = CodePage::Name();
    std::string encoding = codePage;
    if (bytes.starts_with(Utf8Signature)) {
        bytes.remove_prefix(Utf8Signature.size());
        codePage = "UTF-8";
        encoding = Utf8SignatureName;
    }
    try {
        if (!CodePage::IsUtf8(codePage))
            return FromStoredUnits(CodePage::Decode(bytes, codePage), encoding);
        // The usual case, in one pass; UTF-8 keeps CR and LF as bytes of their own.
        Decoded decoded{{}, {encoding, FirstLineBreak(bytes)}};
        const size_t failed = Utf::AppendFromUtf8(bytes, decoded.text, true);
        if (failed != std::string_view::npos)
            throw CodePage::Undecodable(bytes, failed, codePage);
        return decoded;
    } catch (const CodePage::Error& error) {
        throw FileError(path, error.what());
    }
}

// A streamed text is encoded in pieces of at most about this many units into
// one reused buffer, so the whole file never has to be in memory as bytes as
// well; the buffer goes to the file whenever it holds this many bytes.
constexpr size_t PieceUnits = 1 << 18;
constexpr size_t WriteBytes = 1 << 20;

// A CR or a high surrogate at the end of a piece might be the first half of a
// CR LF or of a surrogate pair.
bool EndsOpen(std::u16string_view text) {
    return !text.empty() &&
           (text.back() == u'\r' || (text.back() >= 0xD800 && text.back() <= 0xDBFF));
}

// Runs append, which encodes text; a character the encoding cannot hold is an
// error of the file.
template <typename Append> void AppendEncoded(const std::u16string& path, const Append& append) {
    try {
        append();
    } catch (const CodePage::Error& error) {
        throw FileError(path, error.what());
    }
}

void AppendUtf16Le(std::u16string_view text, std::string& bytes) {
    bytes.reserve(bytes.size() + 2 * text.size());
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
}

} // namespace

std::string ReadFileBytes(const std::u16string& path) {
    Descriptor file(::open(mPath::ToNative(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        throw FileError::FromErrno(path, errno);
    struct stat info {};
    const size_t expected = ::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode)
                                ? static_cast<size_t>(info.st_size)
                                : 0;
    // The whole file in one read where its size is known; a file that grows
    // meanwhile, or one of unknown size, is read on to its end.
    std::string bytes(std::max<size_t>(expected + 1, 4096), '\0');
    size_t filled = 0;
    for (ssize_t n; (n = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError::FromErrno(path, errno);
        filled += static_cast<size_t>(n);
        if (filled == bytes.size())
            bytes.resize(2 * bytes.size());
    }
    bytes.resize(filled);
    return bytes;
}

void ReplaceFileContents(const std::u16string& path, std::string_view bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

std::u16string ReadTextFile(const std::u16string& path, TextFormat* format) {
    Decoded decoded = DecodeFile(path, ReadFileBytes(path));
    std::u16string& text = decoded.text;
    if (text.ends_with(u"\r\n"))
        text.resize(text.size() - 2);
    // A UTF-16 file keeps its empty leading lines.
    if (decoded.format.encoding != Utf16Name) {
        size_t first = 0;
        while (text.compare(first, 2, u"\r\n") == 0)
            first += 2;
        text.erase(0, first);
    }
    if (format)
        *format = std::move(decoded.format);
    return std::move(text);
}

void WriteTextFile(const std::u16string& path, const std::u16string& text, const TextFormat* format,
                   bool html) {
    TextFileWriter writer(path, format, html);
    writer.Write(text);
    writer.Commit();
}

TextFileWriter::TextFileWriter(const std::u16string& path, const TextFormat* format, bool html)
    : file_(path),
      encoding_(format && !format->encoding.empty() ? format->encoding : CodePage::Name()),
      codePage_(encoding_ == Utf8SignatureName ? "UTF-8" : encoding_),
      lineBreak_(format && !format->lineBreak.empty() ? format->lineBreak : u"\n"), html_(html),
      // Other code pages may have shift states of their own: their text is
      // encoded in one piece.
      streamed_(encoding_ == Utf16Name || CodePage::IsUtf8(codePage_)) {
    if (encoding_ == Utf16Name)
        bytes_ = Utf16Signature;
    else if (encoding_ == Utf8SignatureName)
        bytes_ = Utf8Signature;
}

void TextFileWriter::Write(std::u16string_view part) {
    if (!streamed_) {
        held_ += part;
        return;
    }
    for (size_t start = 0; start < part.size();) {
        size_t end = std::min(part.size(), start + PieceUnits);
        while (end < part.size() && EndsOpen(part.substr(0, end)))
            ++end;
        std::u16string_view piece = part.substr(start, end - start);
        start = end;
        // The last unit of a part waits for what the next part begins with.
        std::u16string_view last;
        if (end == part.size() && EndsOpen(piece)) {
            last = piece.substr(piece.size() - 1);
            piece.remove_suffix(1);
        }
        if (held_.empty()) {
            WritePiece(piece);
        } else {
            held_ += piece;
            WritePiece(held_);
        }
        held_ = last;
    }
}

void TextFileWriter::Commit() {
    if (streamed_) {
        WritePiece(held_);
        WritePiece(lineBreak_);
    } else {
        AppendEncoded(file_.Path(), [&] {
            CodePage::AppendAsLines(held_, lineBreak_, codePage_, Policy(), bytes_);
        });
    }
    file_.Write(bytes_);
    file_.Commit();
}

CodePage::Unencodable TextFileWriter::Policy() const {
    return html_ ? CodePage::Unencodable::CharacterReference : CodePage::Unencodable::Error;
}

void TextFileWriter::WritePiece(std::u16string_view piece) {
    if (encoding_ == Utf16Name)
        AppendUtf16Le(Utf::WithLineBreaks(piece, lineBreak_), bytes_);
    else
        AppendEncoded(file_.Path(), [&] {
            CodePage::AppendWithLineBreaks(piece, lineBreak_, codePage_, Policy(), bytes_);
        });
    // Parts may be short: the file gets the bytes in runs of a useful length.
    if (bytes_.size() >= WriteBytes) {
        file_.Write(bytes_);
        bytes_.clear();
    }
}
