#include "core/text/TextFile.h"

#include "core/text/CodePage.h"
#include "core/text/FileError.h"
#include "core/text/TreeFiles.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view Utf16Signature = "\xFF\xFE";
constexpr std::string_view Utf8Signature = "\xEF\xBB\xBF";
constexpr const char* Utf16Name = "UTF-16LE";
constexpr const char* Utf8SignatureName = "UTF-8-BOM";

std::u16string FromUtf16Le(const std::u16string& path, std::string_view bytes) {
    if (bytes.size() % 2 != 0)
        throw FileError(path, "the file ends in the middle of a UTF-16 character");
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return units;
}

// Where the first CR or LF of text stands, npos when it has none: a search
// for each (find_first_of would search the pair for every unit).
template <typename Char> size_t FirstCrOrLf(std::basic_string_view<Char> text) {
    const size_t lf = text.find(Char('\n'));
    const size_t cr = text.substr(0, lf).find(Char('\r'));
    return cr != text.npos ? cr : lf;
}

// The line break the stored text uses first; LF when it has none.
template <typename Char> std::u16string FirstLineBreak(std::basic_string_view<Char> text) {
    const size_t at = FirstCrOrLf(text);
    if (at == text.npos || text[at] == Char('\n'))
        return u"\n";
    return at + 1 < text.size() && text[at + 1] == Char('\n') ? u"\r\n" : u"\r";
}

// How many units of empty lines (CR LF) text starts with.
template <typename Unit> size_t LeadingEmptyLines(std::basic_string_view<Unit> text) {
    size_t first = 0;
    while (first + 1 < text.size() && text[first] == Unit('\r') && text[first + 1] == Unit('\n'))
        first += 2;
    return first;
}

template <typename Text> bool EndsWithCrLf(const Text& text) {
    return text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n';
}

// Enough of a file's start to tell its signature, or UTF-16 without one.
constexpr size_t ProbeBytes = 64;

// Every other byte of the file's start NUL: text of the first 256 characters
// of Unicode in UTF-16, which a code page would decode as garbage.
bool LooksLikeUtf16(std::string_view start) {
    const size_t pairs = std::min(start.size(), ProbeBytes) / 2;
    if (pairs < 2)
        return false;
    bool evenNul = true, oddNul = true;
    for (size_t i = 0; i < pairs; ++i) {
        evenNul = evenNul && start[2 * i] == '\0';
        oddNul = oddNul && start[2 * i + 1] == '\0';
    }
    return evenNul != oddNul;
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

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// Standard input, copied whole into a file without a name on its first use,
// so that it can be read again like any other source; returns that file.
int StandardInputCopy(const std::u16string& path) {
    static int copy = -1;
    if (copy >= 0)
        return copy;
    const std::string folder = mPath::ToNative(mPath::TempFolder());
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Not every file system makes files without a name.
        std::string name = folder + "ventle-input.XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0)
        throw FileError::FromErrno(path, errno);
    FileDescriptor spool(fd);
    std::string buffer(1 << 16, '\0');
    for (ssize_t n; (n = ::read(STDIN_FILENO, buffer.data(), buffer.size())) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError::FromErrno(path, errno);
        for (ssize_t done = 0, w; done < n; done += w)
            if ((w = ::write(fd, buffer.data() + done, static_cast<size_t>(n - done))) < 0)
                throw FileError::FromErrno(path, errno);
    }
    copy = spool.Release();
    return copy;
}

} // namespace

int OpenForReading(const std::u16string& path) {
    if (path == u"-") {
        const std::string copy = "/proc/self/fd/" + std::to_string(StandardInputCopy(path));
        FileDescriptor file(::open(copy.c_str(), O_RDONLY | O_CLOEXEC));
        if (file.Get() < 0)
            throw FileError::FromErrno(path, errno);
        return file.Release();
    }
    const std::string native = mPath::ToNative(path);
    if (TreeFiles::Confined(native))
        return TreeFiles::OpenRegular(native);
    // Without waiting for a writer, should the file be a FIFO.
    FileDescriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const int openError = errno;
    struct stat info {};
    // A socket does not open at all.
    if (file.Get() < 0 && (::stat(native.c_str(), &info) != 0 || S_ISREG(info.st_mode)))
        throw FileError::FromErrno(path, openError);
    if (file.Get() >= 0 && ::fstat(file.Get(), &info) != 0)
        throw FileError::FromErrno(path, errno);
    if (S_ISDIR(info.st_mode))
        throw FileError::FromErrno(path, EISDIR);
    // A device or a FIFO may never end.
    if (!S_ISREG(info.st_mode))
        throw FileError(path, "not a regular file");
    return file.Release();
}

std::string ReadFileBytes(const std::u16string& path) {
    FileDescriptor file(OpenForReading(path));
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

std::string_view FileRoom::Read(const std::u16string& path) {
    FileDescriptor file(OpenForReading(path));
    struct stat info {};
    const size_t expected = ::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode)
                                ? static_cast<size_t>(info.st_size)
                                : 0;
    if (size_ < expected + 1)
        Grow(expected + 1, 0);
    size_t filled = 0;
    for (ssize_t n; (n = ::read(file.Get(), room_.get() + filled, size_ - filled)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError::FromErrno(path, errno);
        filled += static_cast<size_t>(n);
        // A file is read as large as it was when opened, without another
        // call to find its end.
        if (filled == expected)
            break;
        if (filled == size_)
            Grow(2 * size_, filled);
    }
    return {room_.get(), filled};
}

void FileRoom::Grow(size_t size, size_t kept) {
    constexpr size_t Page = 4096;
    size = (size + Page - 1) / Page * Page;
    std::unique_ptr<char[], Free> room(static_cast<char*>(std::aligned_alloc(Page, size)));
    if (!room)
        throw std::bad_alloc();
    if (kept > 0) // the first room has nothing to keep and no address yet
        std::memcpy(room.get(), room_.get(), kept);
    room_ = std::move(room);
    size_ = size;
}

void ReadFileBlocks(const std::u16string& path,
                    const std::function<bool(std::string_view)>& block) {
    FileDescriptor file(OpenForReading(path));
    // A block no larger than the file, left unfilled: a run over many small
    // pages would otherwise clear a megabyte for each.
    constexpr std::size_t Largest = std::size_t{1} << 20;
    struct stat info {};
    const std::size_t size =
        ::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode)
            ? std::clamp<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, 4096, Largest)
            : Largest;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(size);
    for (ssize_t n; (n = ::read(file.Get(), buffer.get(), size)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError::FromErrno(path, errno);
        if (!block({buffer.get(), static_cast<std::size_t>(n)}))
            return;
    }
}

void CopyFileContents(const std::u16string& source, const std::u16string& destination) {
    AtomicFile file(destination);
    ReadFileBlocks(source, [&file](std::string_view bytes) {
        file.Write(bytes);
        return true;
    });
    file.Commit();
}

void ReplaceFileContents(const std::u16string& path, std::string_view bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

namespace {

std::u16string AllOf(TextFileReader& reader) {
    std::u16string text;
    // Room for a line break made CR LF every sixteen bytes saves copying the text again.
    text.reserve(reader.FileSize() + reader.FileSize() / 16);
    while (reader.AppendNext(text)) {
    }
    return text;
}

} // namespace

std::u16string ReadTextFile(const std::u16string& path, TextFormat* format) {
    TextFileReader reader(path);
    std::u16string text = AllOf(reader);
    if (format)
        *format = reader.Format();
    return text;
}

std::u16string ReadTextFileAsIs(const std::u16string& path) {
    TextFileReader reader(path);
    reader.KeepLeadingLines();
    return AllOf(reader);
}

PageReading PageReadingOf(const std::u16string& path, const std::string& fallback) {
    return {fallback, PageEncoding::IsXmlFileName(path)};
}

std::u16string ReadPageFile(const std::u16string& path, const PageReading& page,
                            TextFormat* format) {
    TextFileReader reader(path, page);
    std::u16string text = AllOf(reader);
    if (format)
        *format = reader.Format();
    return text;
}

std::u16string TextOfFileBytes(const std::u16string& path, std::string bytes,
                               const PageReading* page) {
    TextFileReader reader(path, std::move(bytes), page);
    return AllOf(reader);
}

std::optional<std::string_view> Utf8AsStored(std::string_view bytes, const PageReading& page) {
    if (LooksLikeUtf16(bytes))
        return std::nullopt;
    const std::string encoding = PageEncoding::Decide(bytes, page.fallback, page.xml).encoding;
    if (encoding == Utf8SignatureName)
        bytes.remove_prefix(Utf8Signature.size());
    else if (!CodePage::IsUtf8(encoding))
        return std::nullopt;
    return bytes;
}

bool TextAsStored(std::string_view bytes, const PageReading& page, std::u16string& text) {
    const std::optional<std::string_view> utf8 = Utf8AsStored(bytes, page);
    if (!utf8)
        return false;
    text.clear();
    return Utf::AppendFromUtf8(*utf8, text, false) == std::string_view::npos;
}

TextFileReader::TextFileReader(const std::u16string& path, size_t chunkBytes,
                               const PageReading* page)
    : path_(path), file_(OpenForReading(path)), chunkBytes_(chunkBytes) {
    struct stat info {};
    if (::fstat(file_.Get(), &info) == 0 && S_ISREG(info.st_mode))
        size_ = static_cast<size_t>(info.st_size);
    // What decides a page's encoding stands in its first bytes.
    const size_t probe = page ? PageEncoding::SniffBytes : ProbeBytes;
    while (raw_.size() < probe && Fill()) {
    }
    ReadSignature(page);
}

TextFileReader::TextFileReader(const std::u16string& path, std::string bytes,
                               const PageReading* page)
    : path_(path), file_(-1), chunkBytes_(0), size_(bytes.size()), read_(bytes.size()),
      atEnd_(true), raw_(std::move(bytes)) {
    ReadSignature(page);
}

void TextFileReader::ReadSignature(const PageReading* page) {
    const std::string_view start = raw_;
    codePage_ = CodePage::Name();
    format_.encoding = codePage_;
    if (start.starts_with(Utf16Signature)) {
        signature_ = Utf16Signature.size();
        codePage_ = format_.encoding = Utf16Name;
        // A UTF-16 file keeps its empty leading lines.
        leadingLines_ = false;
    } else if (start.starts_with(Utf8Signature)) {
        signature_ = Utf8Signature.size();
        codePage_ = "UTF-8";
        format_.encoding = Utf8SignatureName;
    } else if (LooksLikeUtf16(start)) {
        throw FileError(path_, "the file looks like UTF-16 without a byte-order mark");
    } else if (page) {
        DecidePageEncoding(*page);
    }
    raw_.erase(0, signature_);
    if (codePage_ != Utf16Name && !CodePage::IsUtf8(codePage_))
        decoder_ = std::make_unique<CodePage::Decoder>(codePage_);
}

// A page without a signature: the encoding it declares, else the fallback.
void TextFileReader::DecidePageEncoding(const PageReading& page) {
    const PageEncoding::Decision decision = PageEncoding::Decide(raw_, page.fallback, page.xml);
    codePage_ = format_.encoding = decision.encoding;
    reason_ = PageEncoding::Reason(decision);
}

FileError TextFileReader::Undecodable(size_t offset) const {
    std::string what = CodePage::Undecodable(StoredBytes(), offset, codePage_).what();
    if (!reason_.empty())
        what += " (" + reason_ + ")";
    return FileError(path_, what);
}

bool TextFileReader::Fill() {
    if (atEnd_)
        return false;
    const size_t used = raw_.size();
    // Room for the rest of a file of known size and a little more, to see
    // its end, saves clearing a whole chunk for each read of a small file.
    const size_t room =
        size_ > 0 ? std::min(chunkBytes_, (size_ > read_ ? size_ - read_ : 0) + 4096) : chunkBytes_;
    raw_.resize(used + room);
    ssize_t n;
    do
        n = ::read(file_.Get(), raw_.data() + used, room);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw FileError::FromErrno(path_, errno);
    raw_.resize(used + static_cast<size_t>(n));
    read_ += static_cast<size_t>(n);
    atEnd_ = n == 0;
    return !atEnd_;
}

bool TextFileReader::AppendNext(std::u16string& text) {
    return AppendNextTo(text, false);
}

bool TextFileReader::AppendNext(std::string& text) {
    return AppendNextTo(text, false);
}

bool TextFileReader::AppendPart(std::u16string& text) {
    return AppendNextTo(text, true);
}

bool TextFileReader::AppendPart(std::string& text) {
    return AppendNextTo(text, true);
}

template <typename Text> bool TextFileReader::AppendNextTo(Text& text, bool inParts) {
    const size_t before = text.size();
    for (;;) {
        if (heldLineBreak_) {
            text.push_back('\r');
            text.push_back('\n');
            heldLineBreak_ = false;
        }
        DecodeRaw(text);
        if (leadingLines_) {
            using View = std::basic_string_view<typename Text::value_type>;
            text.erase(before, LeadingEmptyLines(View(text).substr(before)));
            leadingLines_ = text.size() == before;
        }
        // The last line break of the file is dropped; one at the end of a
        // piece waits until more text follows.
        if (text.size() > before && EndsWithCrLf(text)) {
            text.resize(text.size() - 2);
            heldLineBreak_ = !atEnd_;
        }
        // The first piece waits for the first line break, which the format needs.
        if (atEnd_ || (text.size() > before && (inParts || !format_.lineBreak.empty())))
            break;
        Fill();
    }
    if (format_.lineBreak.empty() && atEnd_)
        format_.lineBreak = u"\n";
    return text.size() > before;
}

// Decodes the bytes read so far onto text. Until the end of the file, a CR
// that may begin a CR LF, or a character whose last bytes are still to come,
// waits for the next chunk.
void TextFileReader::DecodeRaw(std::u16string& text) {
    if (codePage_ == Utf16Name || decoder_)
        DecodeUnits(text);
    else
        DecodeUtf8(text);
}

void TextFileReader::DecodeRaw(std::string& text) {
    DecodeUtf8(text);
}

// The file's first line break, once the stored text shows it, tells how the
// file is written.
void TextFileReader::FindLineBreak(std::string_view stored) {
    if (!format_.lineBreak.empty())
        return;
    const size_t at = FirstCrOrLf(stored);
    // A CR needs the next byte to tell CR from CR LF.
    if (at != std::string::npos && (stored[at] == '\n' || atEnd_ || at + 1 < stored.size()))
        format_.lineBreak = FirstLineBreak(stored.substr(at));
}

template <typename Text> void TextFileReader::DecodeUtf8(Text& text) {
    FindLineBreak(raw_);
    const size_t waiting = !atEnd_ && raw_.ends_with('\r') ? 1 : 0;
    const std::string_view now = std::string_view(raw_).substr(0, raw_.size() - waiting);
    size_t used = now.size();
    size_t failed;
    if constexpr (std::is_same_v<Text, std::string>)
        failed = Utf::AppendCheckedUtf8(now, text);
    else
        failed = Utf::AppendFromUtf8(now, text, true);
    if (failed != std::string_view::npos) {
        // A UTF-8 sequence is at most four bytes long.
        if (atEnd_ || now.size() - failed >= 4)
            throw Undecodable(decoded_ + failed);
        used = failed;
    }
    decoded_ += used;
    raw_.erase(0, used);
}

// DecodeRaw for UTF-16 and the code pages iconv decodes: their units are
// made first, and their line breaks then become CR LF.
void TextFileReader::DecodeUnits(std::u16string& text) {
    if (decoder_) {
        const CodePage::Decoder::Result result = decoder_->Append(raw_, atEnd_, units_);
        if (result.failed)
            throw Undecodable(decoded_ + result.used);
        decoded_ += result.used;
        raw_.erase(0, result.used);
    } else {
        const size_t whole = raw_.size() - raw_.size() % 2;
        if (atEnd_ && whole < raw_.size())
            throw FileError(path_, "the file ends in the middle of a UTF-16 character");
        units_ += FromUtf16Le(path_, std::string_view(raw_).substr(0, whole));
        raw_.erase(0, whole);
    }
    if (format_.lineBreak.empty()) {
        const size_t at = FirstCrOrLf(std::u16string_view(units_));
        if (at != units_.npos && (units_[at] == u'\n' || atEnd_ || at + 1 < units_.size()))
            format_.lineBreak = FirstLineBreak(std::u16string_view(units_).substr(at));
    }
    const size_t ready = units_.size() - (!atEnd_ && units_.ends_with(u'\r') ? 1 : 0);
    text += Utf::WithLineBreaks(std::u16string_view(units_).substr(0, ready), u"\r\n");
    units_.erase(0, ready);
}

// The file's bytes after its signature, read again for an error message,
// which counts the lines before the undecodable byte.
std::string TextFileReader::StoredBytes() const {
    return ReadFileBytes(path_).substr(signature_);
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
      lineBreak_(format && !format->lineBreak.empty() ? format->lineBreak : u"\n"),
      lineBreak8_(Utf::ToUtf8(lineBreak_)), html_(html),
      startChecked_(encoding_ == Utf16Name || encoding_ == Utf8SignatureName) {
    if (encoding_ == Utf16Name)
        bytes_ = Utf16Signature;
    else if (encoding_ == Utf8SignatureName)
        bytes_ = Utf8Signature;
    if (encoding_ != Utf16Name)
        AppendEncoded(file_.Path(),
                      [&] { encoder_ = std::make_unique<CodePage::Encoder>(codePage_, Policy()); });
    watchEscapes_ = html_ && codePage_ == "ISO-2022-JP";
}

void TextFileWriter::Write(std::u16string_view part) {
    // The CR a UTF-8 part left open begins this part.
    if (heldCr_) {
        heldCr_ = false;
        held_ = u"\r";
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

bool TextFileWriter::WritesUtf8() const {
    return CodePage::IsUtf8(codePage_);
}

void TextFileWriter::WriteUtf8(std::string_view part) {
    if (part.empty())
        return;
    // What a UTF-16 part left open: a CR, or half a pair that nothing follows.
    if (held_ == u"\r")
        heldCr_ = true;
    else
        WritePiece(held_);
    held_.clear();
    if (heldCr_) {
        heldCr_ = false;
        // The CR held back and an LF after it are one line break.
        bytes_ += lineBreak8_;
        if (part[0] == '\n')
            part.remove_prefix(1);
    }
    if (part.ends_with('\r')) {
        heldCr_ = true;
        part.remove_suffix(1);
    }
    Utf::AppendWithLineBreaks(part, lineBreak8_, bytes_);
    if (bytes_.size() >= WriteBytes)
        WriteBytesOut();
}

void TextFileWriter::Commit() {
    if (heldCr_)
        bytes_ += lineBreak8_;
    WritePiece(held_);
    WritePiece(lineBreak_);
    if (encoder_)
        AppendEncoded(file_.Path(), [&] { encoder_->Finish(bytes_); });
    WriteBytesOut();
    file_.Commit();
}

CodePage::Unencodable TextFileWriter::Policy() const {
    return html_ ? CodePage::Unencodable::CharacterReference : CodePage::Unencodable::Error;
}

void TextFileWriter::WritePiece(std::u16string_view piece) {
    if (encoding_ == Utf16Name)
        AppendUtf16Le(Utf::WithLineBreaks(piece, lineBreak_), bytes_);
    else if (watchEscapes_)
        AppendWatchingEscapes(piece);
    else
        AppendEncoded(file_.Path(), [&] { encoder_->Append(piece, lineBreak_, bytes_); });
    // Parts may be short: the file gets the bytes in runs of a useful length.
    if (bytes_.size() >= WriteBytes)
        WriteBytesOut();
}

// A page that declares no encoding is read as ISO-2022-JP only when an
// escape into two-byte characters stands in its first SniffBytes. References
// make a page longer, so its first two-byte character may come later in the
// output than in the page, and the output would be read in the fallback code
// page. From there on, while no escape has been written, two-byte characters
// are written as references instead: the page stays plain ASCII, which reads
// alike in every encoding a browser may choose. The encoder returns to ASCII
// after every piece, so the next may be written by another.
void TextFileWriter::AppendWatchingEscapes(std::u16string_view piece) {
    const size_t before = bytes_.size();
    AppendEncoded(file_.Path(), [&] { encoder_->Append(piece, lineBreak_, bytes_); });
    const size_t escape = bytes_.find("\x1B$", before);
    if (escape == std::string::npos)
        return;
    watchEscapes_ = false;
    if (written_ + escape + 3 <= PageEncoding::SniffBytes)
        return;
    bytes_.resize(before);
    AppendEncoded(file_.Path(), [&] {
        encoder_ = std::make_unique<CodePage::Encoder>("ASCII", Policy());
        encoder_->Append(piece, lineBreak_, bytes_);
    });
}

void TextFileWriter::WriteBytesOut() {
    if (!startChecked_)
        CheckStart();
    file_.Write(bytes_);
    written_ += bytes_.size();
    bytes_.clear();
}

// A file without a signature that begins with the bytes of one would be read
// back as UTF-16 or UTF-8 (a single-byte page beginning with "\u00FF\u00FE",
// say). In a page, its first character is written as a reference instead.
void TextFileWriter::CheckStart() {
    startChecked_ = true;
    if (!bytes_.starts_with(Utf16Signature) && !bytes_.starts_with(Utf8Signature))
        return;
    if (!html_)
        throw FileError(file_.Path(), "the text would begin with the bytes of a byte-order mark");
    for (size_t length = 1; length <= 4 && length <= bytes_.size(); ++length) {
        try {
            const std::u16string first = CodePage::Decode(bytes_.substr(0, length), codePage_);
            if (first.empty())
                continue;
            const std::string reference =
                "&#" + std::to_string(static_cast<unsigned>(first[0])) + ";";
            bytes_.replace(0, length, reference);
            return;
        } catch (const CodePage::Error&) {
            // The first character has more bytes.
        }
    }
}
