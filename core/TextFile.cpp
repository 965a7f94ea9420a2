#include "core/TextFile.h"

#include "core/CodePage.h"
#include "core/FileError.h"
#include "core/Utf.h"
#include "core/mPath.h"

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
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

std::u16string Decode(const std::u16string& path, std::string_view bytes,
                      const std::string& codePage) {
    try {
        return CodePage::Decode(bytes, codePage);
    } catch (const CodePage::Error& error) {
        throw FileError(path, error.what());
    }
}

// Every line break (CR LF, CR or LF) replaced by the given one.
std::u16string WithLineBreaks(std::u16string_view text, std::u16string_view lineBreak) {
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            result += lineBreak;
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

std::u16string FirstLineBreak(std::u16string_view text) {
    const size_t at = text.find_first_of(u"\r\n");
    if (at == std::u16string_view::npos)
        return u"\n";
    return std::u16string(text.substr(at, text.substr(at, 2) == u"\r\n" ? 2 : 1));
}

struct Decoded {
    std::u16string text;
    std::string encoding;
    bool keepLeadingEmptyLines;
};

Decoded DecodeFile(const std::u16string& path, std::string_view bytes) {
    if (bytes.starts_with(Utf16Signature))
        return {FromUtf16Le(path, bytes.substr(2)), Utf16Name, true};
    if (bytes.starts_with(Utf8Signature))
        return {Decode(path, bytes.substr(3), "UTF-8"), Utf8SignatureName, false};
    const std::string codePage = CodePage::Name();
    return {Decode(path, bytes, codePage), codePage, false};
}

std::string Encode(const std::u16string& path, const std::u16string& text,
                   const std::string& encoding, bool html) {
    if (encoding == Utf16Name) {
        std::string bytes(Utf16Signature);
        for (char16_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        return bytes;
    }
    const auto policy =
        html ? CodePage::Unencodable::CharacterReference : CodePage::Unencodable::Error;
    try {
        if (encoding == Utf8SignatureName)
            return std::string(Utf8Signature) + CodePage::Encode(text, "UTF-8", policy);
        return CodePage::Encode(text, encoding, policy);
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

} // namespace

std::string ReadFileBytes(const std::u16string& path) {
    Descriptor file(::open(mPath::ToNative(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        throw FileError::FromErrno(path, errno);
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(file.Get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError::FromErrno(path, errno);
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

void ReplaceFileContents(const std::u16string& path, std::string_view bytes) {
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
    if (step(::fchmod(file.Get(), exists ? existing.st_mode & 07777 : NewFileMode()) == 0)) {
        if (exists)
            KeepOwner(file.Get(), existing);
        step(WriteAll(file.Get(), bytes)) && step(::fsync(file.Get()) == 0);
    }
    step(file.Close() == 0) && step(::rename(temporary.c_str(), target.c_str()) == 0);
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw FileError::FromErrno(path, error);
    }
}

std::u16string ReadTextFile(const std::u16string& path, TextFormat* format) {
    const Decoded decoded = DecodeFile(path, ReadFileBytes(path));
    std::u16string text = WithLineBreaks(decoded.text, u"\r\n");
    if (text.ends_with(u"\r\n"))
        text.resize(text.size() - 2);
    size_t first = 0;
    while (!decoded.keepLeadingEmptyLines && text.compare(first, 2, u"\r\n") == 0)
        first += 2;
    if (format)
        *format = {decoded.encoding, FirstLineBreak(decoded.text)};
    return text.substr(first);
}

void WriteTextFile(const std::u16string& path, const std::u16string& text, const TextFormat* format,
                   bool html) {
    const std::string encoding =
        format && !format->encoding.empty() ? format->encoding : CodePage::Name();
    const std::u16string lineBreak =
        format && !format->lineBreak.empty() ? format->lineBreak : u"\n";
    const std::u16string stored = WithLineBreaks(text, lineBreak) + lineBreak;
    ReplaceFileContents(path, Encode(path, stored, encoding, html));
}
