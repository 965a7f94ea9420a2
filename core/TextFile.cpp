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
#include <functional>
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
    // Closes now, reporting the error a delayed write may only show here.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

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

// The permissions a new file gets from the process's umask.
mode_t NewFileMode() {
    mode_t umask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &umask) == 1)
                break;
        std::fclose(status);
    }
    return 0666 & ~umask;
}

// A symbolic link is followed, so the link stays and its target is replaced.
std::string ReplacementTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Where the system allows it; a user may not give files away, and that is no failure.
void KeepOwner(int fd, const struct stat& original) {
    if (::fchown(fd, original.st_uid, original.st_gid) != 0)
        return;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// UTF-8 text goes to the file in pieces of about this many units, each
// encoded into one reused buffer, so the whole file never has to be in memory
// as bytes as well.
constexpr size_t PieceUnits = 1 << 18;

// A CR or a high surrogate at the end of a piece might be the first half of a
// CR LF or of a surrogate pair.
bool EndsOpen(std::u16string_view text) {
    return !text.empty() &&
           (text.back() == u'\r' || (text.back() >= 0xD800 && text.back() <= 0xDBFF));
}

// The pieces of a text given in consecutive parts, about size units each,
// that never end inside a CR LF or a surrogate pair, so that they encode one
// by one as the whole text would: a piece that would is made longer, and at
// the end of a part its last unit waits for the next piece.
class Pieces {
public:
    Pieces(const std::vector<std::u16string_view>& parts, size_t size)
        : parts_(parts), size_(size) {}

    // The next piece; false when the text is used up.
    bool Next(std::u16string_view& piece) {
        for (; part_ < parts_.size(); ++part_, start_ = 0) {
            const std::u16string_view part = parts_[part_];
            if (start_ == part.size())
                continue;
            size_t end = std::min(part.size(), start_ + size_);
            while (end < part.size() && EndsOpen(part.substr(0, end)))
                ++end;
            piece = part.substr(start_, end - start_);
            start_ = end;
            std::u16string_view waiting;
            if (end == part.size() && part_ + 1 < parts_.size() && EndsOpen(piece)) {
                waiting = piece.substr(piece.size() - 1);
                piece.remove_suffix(1);
            }
            const bool joined = !waiting_.empty();
            if (joined)
                joined_ = waiting_ + std::u16string(piece);
            waiting_ = waiting;
            if (joined)
                piece = joined_;
            if (!piece.empty())
                return true;
        }
        piece = joined_ = waiting_;
        waiting_.clear();
        return !piece.empty();
    }

private:
    const std::vector<std::u16string_view>& parts_;
    size_t size_;
    size_t part_ = 0;
    size_t start_ = 0;
    std::u16string waiting_;
    std::u16string joined_;
};

std::string Utf16LeBytes(std::u16string_view text, std::u16string_view lineBreak) {
    const std::u16string stored = Utf::WithLineBreaks(text, lineBreak) + std::u16string(lineBreak);
    std::string bytes(Utf16Signature);
    bytes.reserve(bytes.size() + 2 * stored.size());
    for (char16_t c : stored) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

std::u16string Joined(const std::vector<std::u16string_view>& parts) {
    std::u16string text;
    for (const std::u16string_view part : parts)
        text += part;
    return text;
}

// Appends the encoded text to bytes; throws FileError for text the encoding
// cannot hold.
template <typename Append> void AppendEncoded(const std::u16string& path, const Append& append) {
    try {
        append();
    } catch (const CodePage::Error& error) {
        throw FileError(path, error.what());
    }
}

// Writes the text, given in consecutive parts, as a file in that encoding
// stores it: every line break as lineBreak and one more after the text. False
// (errno set) when the system refuses the bytes; throws FileError for text the
// encoding cannot hold.
bool WriteEncoded(int fd, const std::u16string& path, const std::vector<std::u16string_view>& parts,
                  const std::string& encoding, std::u16string_view lineBreak, bool html) {
    const auto policy =
        html ? CodePage::Unencodable::CharacterReference : CodePage::Unencodable::Error;
    const bool signature = encoding == Utf8SignatureName;
    const std::string codePage = signature ? "UTF-8" : encoding;
    if (encoding == Utf16Name || !CodePage::IsUtf8(codePage)) {
        // Other encodings may have shift states or signatures of their own: one piece.
        const std::u16string joined = parts.size() == 1 ? std::u16string() : Joined(parts);
        const std::u16string_view text = parts.size() == 1 ? parts.front() : joined;
        if (encoding == Utf16Name)
            return WriteAll(fd, Utf16LeBytes(text, lineBreak));
        std::string bytes;
        AppendEncoded(path,
                      [&] { CodePage::AppendAsLines(text, lineBreak, codePage, policy, bytes); });
        return WriteAll(fd, bytes);
    }
    std::string bytes(signature ? Utf8Signature : "");
    Pieces pieces(parts, PieceUnits);
    for (std::u16string_view piece; pieces.Next(piece); bytes.clear()) {
        AppendEncoded(path, [&] {
            CodePage::AppendWithLineBreaks(piece, lineBreak, codePage, policy, bytes);
        });
        if (!WriteAll(fd, bytes))
            return false;
    }
    return WriteAll(fd, bytes + Utf::ToUtf8(lineBreak));
}

// Replaces the file atomically by what writeContents writes to the
// descriptor it is given; writeContents returns false (errno set) when the
// system refuses a write, and may throw.
void ReplaceFile(const std::u16string& path, const std::function<bool(int)>& writeContents) {
    const std::string target = ReplacementTarget(mPath::ToNative(path));
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    // Short enough for the system's limit on a name whatever the target's length.
    const std::string name = target.substr(folder.size()).substr(0, 200);
    std::string temporary = folder + "." + name + ".XXXXXX";
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0)
        throw FileError::FromErrno(path, errno);

    // The first step that fails decides the error; the temporary file then goes.
    int error = 0;
    const auto step = [&error](bool ok) {
        if (!ok && error == 0)
            error = errno != 0 ? errno : EIO;
        return error == 0;
    };
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    try {
        if (step(::fchmod(file.Get(), exists ? existing.st_mode & 07777 : NewFileMode()) == 0)) {
            if (exists)
                KeepOwner(file.Get(), existing);
            step(writeContents(file.Get())) && step(::fsync(file.Get()) == 0);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    step(file.Close() == 0) && step(::rename(temporary.c_str(), target.c_str()) == 0);
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw FileError::FromErrno(path, error);
    }
}

void WriteParts(const std::u16string& path, const std::vector<std::u16string_view>& parts,
                const TextFormat* format, bool html) {
    const std::string encoding =
        format && !format->encoding.empty() ? format->encoding : CodePage::Name();
    const std::u16string lineBreak =
        format && !format->lineBreak.empty() ? format->lineBreak : u"\n";
    ReplaceFile(path,
                [&](int fd) { return WriteEncoded(fd, path, parts, encoding, lineBreak, html); });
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
    ReplaceFile(path, [bytes](int fd) { return WriteAll(fd, bytes); });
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
    WriteParts(path, {text}, format, html);
}

void WriteTextFile(const std::u16string& path, const std::vector<std::u16string>& parts,
                   const TextFormat* format, bool html) {
    WriteParts(path, std::vector<std::u16string_view>(parts.begin(), parts.end()), format, html);
}
